// The post-load converter of parameter blocks stored in an older layout.
#include "param_block.h"

#include <sdk/ioapi.h>

ParamBlockPLCB::ParamBlockPLCB(ParamVersionDesc* oldVersions, int count, ParamVersionDesc* current,
                               ReferenceTarget* target, int refNum)
    : versions_(oldVersions), count_(count), current_(current), target_(target), refNum_(refNum) {}

namespace {

// The index in the loaded block of the parameter with ID id, or -1. An old layout from
// the version table names the IDs; failing that, the block's own stored IDs do.
int FindOldIndex(ParamBlock* old, const ParamVersionDesc* layout, DWORD id) {
    int n = old->NumParams();
    if (layout && layout->desc) {
        for (int j = 0; j < layout->count && j < n; ++j) {
            if (layout->desc[j].id == id) return j;
        }
        return -1;
    }
    for (int j = 0; j < n; ++j) {
        if (old->ParamID(j) == id) return j;
    }
    return -1;
}

void Convert(ParamVersionDesc* versions, int count, ParamVersionDesc* current,
             ReferenceTarget* target, int refNum, ILoad* iload) {
    if (!target || !current || refNum < 0 || refNum >= target->NumRefs()) return;
    auto* old = dynamic_cast<ParamBlock*>(target->GetReference(refNum));
    if (!old || old->GetVersion() == current->version) return;
    const ParamVersionDesc* layout = nullptr;
    for (int k = 0; versions && k < count; ++k) {
        if (versions[k].version == old->GetVersion()) layout = &versions[k];
    }
    IParamBlock* fresh = CreateParameterBlock(current->desc, current->count, current->version);
    auto* block = dynamic_cast<ParamBlock*>(fresh);
    if (!block) {
        if (fresh) fresh->DeleteThis();
        return;
    }
    for (int n = 0; n < current->count; ++n) {
        int j = FindOldIndex(old, layout, current->desc[n].id);
        if (j < 0 || !ParamTypesCompatible(old->GetParameterType(j), current->desc[n].type))
            continue;
        ParamController c = *old->Controller(j);
        // Nothing notifies yet: the fresh block has no owner.
        block->PutController(n, c);
    }
    if (target->ReplaceReference(refNum, block, TRUE) != REF_SUCCEED) {
        block->DeleteThis();
        return;
    }
    if (iload) iload->SetObsolete();
}

}  // namespace

void ParamBlockPLCB::proc(ILoad* iload) {
    Convert(versions_, count_, current_, target_, refNum_, iload);
    // Callbacks handed to the loader dispose of themselves once they have run.
    delete this;
}
