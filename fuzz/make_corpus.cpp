// Writes the seed corpus: small scenes saved by our own saver, one shape each.
#include "scene_test_classes.h"

#include <hostapp/core/ref_ptr.h>
#include <hostapp/scenefile/scene_file.h>

#include <cstdio>
#include <string>

namespace {

// Builds small scenes in memory and writes each into the folder named on the command line,
// covering a lone node, a shared node, an older parameter block and no roots at all. A failed save
// is printed and the remaining scenes are still tried, because main only folds each result into
// its exit status: 0 for success, 1 for a failed save, 2 for wrong usage.
bool Write(const std::string& dir, const char* name, const std::vector<ReferenceTarget*>& roots) {
    SceneSaveResult r = SaveSceneFile(dir + "/" + name, roots);
    if (!r.ok) std::fprintf(stderr, "%s: %s\n", name, r.error.c_str());
    return r.ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus <dir>\n");
        return 2;
    }
    RegisterSceneTestClasses();
    std::string dir = argv[1];
    bool ok = true;

    RefPtr<SceneTestNode> single = MakeRef<SceneTestNode>();
    single->value = 5;
    single->name = _M("single");
    ok &= Write(dir, "single.drxs", {single.get()});
    single.reset();

    RefPtr<SceneTestNode> top = MakeRef<SceneTestNode>();
    auto* left = new SceneTestNode();
    auto* right = new SceneTestNode();
    top->ReplaceReference(0, left);
    top->ReplaceReference(1, right);
    // The second path to right closes the diamond: top reaches it directly and through left. It is
    // also listed as a root below, after a null root.
    left->ReplaceReference(0, right);
    right->Block()->SetAnimated(0);
    right->Block()->SetValue(0, 0, 1.0f);
    right->Block()->SetValue(0, 160, 2.0f);
    ok &= Write(dir, "diamond.drxs", {top.get(), nullptr, right});
    top.reset();

    RefPtr<SceneTestLegacyNode> legacy = MakeRef<SceneTestLegacyNode>();
    // This block has two parameters under version 1, and only parameter 1 is given a value here;
    // it goes into the node's usual block slot.
    ParamBlockDescID v1[] = {{TYPE_FLOAT, nullptr, TRUE, 0}, {TYPE_POINT3, nullptr, TRUE, 1}};
    IParamBlock* old = CreateParameterBlock(v1, 2, 1);
    old->SetValue(1, 0, Point3(0.25f, 0.5f, 0.75f));
    legacy->ReplaceReference(SceneTestNode::kBlockRef, old);
    ok &= Write(dir, "legacy_block.drxs", {legacy.get()});
    legacy.reset();

    ok &= Write(dir, "empty.drxs", {});
    return ok ? 0 : 1;
}
