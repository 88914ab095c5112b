// The post-load converter of parameter blocks stored in an older layout.
#include "param_block.h"

#include <hostapp/check/check.h>
#include <hostapp/scenefile/scene_file.h>
#include <sdk/ioapi.h>

#include <cstdio>
#include <string>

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

// Whether the loaded block has the parameters a layout lists (a layout without a list
// leaves matching to the stored IDs).
bool Fits(ParamBlock* old, const ParamVersionDesc& layout) {
    if (!layout.desc) return true;
    if (old->NumParams() != layout.count) return false;
    for (int j = 0; j < layout.count; ++j) {
        if (old->GetParameterType(j) != layout.desc[j].type) return false;
    }
    return true;
}

std::string Describe(ParamBlock* old, ReferenceTarget* target, ParamVersionDesc* versions,
                     int count, const ParamVersionDesc* current) {
    MSTR text;
    target->GetClassName(text, false);
    std::string name = text.ToUTF8();
    if (name.empty()) {
        char id[40];
        std::snprintf(id, sizeof id, "class (0x%08X, 0x%08X)",
                      static_cast<unsigned>(target->ClassID().PartA()),
                      static_cast<unsigned>(target->ClassID().PartB()));
        name = id;
    }
    std::string known;
    for (int k = 0; versions && k < count; ++k) known += std::to_string(versions[k].version) + ", ";
    known += std::to_string(current->version);
    return name + ": a parameter block of version " + std::to_string(old->GetVersion()) + " with " +
           std::to_string(old->NumParams()) +
           " parameters matches none of the class's layouts (versions " + known + ")";
}

// A block no known layout describes is refused: the reason goes to the loader.
void Convert(ParamVersionDesc* versions, int count, ParamVersionDesc* current,
             ReferenceTarget* target, int refNum, ILoad* iload) {
    if (!target || !current || refNum < 0 || refNum >= target->NumRefs()) return;
    auto* old = dynamic_cast<ParamBlock*>(target->GetReference(refNum));
    if (!old) return;
    // This slot's layout is the converter's to judge, not the loader's.
    if (auto* host = dynamic_cast<MemoryLoad*>(iload)) host->MarkConverted(target, refNum);
    const ParamVersionDesc* layout = nullptr;
    if (old->GetVersion() == current->version) {
        layout = current;
    } else {
        for (int k = 0; versions && k < count; ++k) {
            if (versions[k].version == old->GetVersion()) layout = &versions[k];
        }
    }
    if (!layout || !Fits(old, *layout)) {
        if (auto* host = dynamic_cast<MemoryLoad*>(iload))
            host->Refuse(Describe(old, target, versions, count, current));
        return;
    }
    if (layout == current) return;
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
        // FindOldIndex answers indices below the loaded block's count alone.
        const ParamController* from = old->Controller(j);
        DROX_CHECK(from != nullptr);
        ParamController c = *from;
        // Nothing notifies yet: the fresh block has no owner.
        block->PutController(n, c);
    }
    if (target->ReplaceReference(refNum, block, TRUE) != REF_SUCCEED) {
        block->DeleteThis();
        return;
    }
    if (iload) iload->SetObsolete();
    return;
}

}  // namespace

void ParamBlockPLCB::proc(ILoad* iload) {
    Convert(versions_, count_, current_, target_, refNum_, iload);
    // Callbacks handed to the loader dispose of themselves once they have run.
    delete this;
}
