/*
 * Tests how a parameter block saved with an older layout is turned into the current one after
 * loading. A test node registers the conversion in its Load, and the fixture saves such a node
 * with a chosen layout and loads it back. The tests then look at the resulting block, the obsolete
 * flag and the error text. The fixture registers the node's class before each test, as loading has
 * to recreate the node from its class ID. The last test runs the conversion by hand, without a
 * scene.
 */
#include "scene_test_classes.h"

#include <hostapp/core/ref_ptr.h>
#include <hostapp/scenefile/scene_file.h>

#include <gtest/gtest.h>

namespace {

ParamBlockDescID kV1[] = {{TYPE_FLOAT, nullptr, TRUE, 0},
                          {TYPE_POINT3, nullptr, TRUE, 1},
                          {TYPE_POINT3, nullptr, TRUE, 2}};
// Shuffled against the index to show that matching goes by ID.
ParamBlockDescID kV2[] = {{TYPE_POINT3, nullptr, TRUE, 2},
                          {TYPE_FLOAT, nullptr, TRUE, 0},
                          {TYPE_POINT3, nullptr, TRUE, 1},
                          {TYPE_FLOAT, nullptr, TRUE, 3}};
// IDs 1 and 2 change from point to colour, so conversion has to carry values across types. IDs 4
// to 6 exist in neither older layout and ID 3 is missing from version 1.
ParamBlockDescID kV3[] = {
    {TYPE_FLOAT, nullptr, TRUE, 0}, {TYPE_RGBA, nullptr, TRUE, 1},  {TYPE_RGBA, nullptr, TRUE, 2},
    {TYPE_FLOAT, nullptr, TRUE, 3}, {TYPE_FLOAT, nullptr, TRUE, 4}, {TYPE_FLOAT, nullptr, TRUE, 5},
    {TYPE_FLOAT, nullptr, TRUE, 6},
};
// Each description pairs a layout with its parameter count and version; a saved block must match
// all of these to be recognised.
ParamVersionDesc kOld[] = {ParamVersionDesc(kV1, 3, 1), ParamVersionDesc(kV2, 4, 2)};
ParamVersionDesc kCurrent(kV3, 7, 3);

// Converts its block on load, as a texmap with an evolving layout does.
class ConvertingNode : public SceneTestNode {
public:
    static constexpr Class_ID kID{0x7E570004u, 0};
    Class_ID ClassID() override { return kID; }
    IOResult Load(ILoad* iload) override {
        // The callback is given the node and a reference index, not the block, because at this
        // point the node has not been read yet.
        iload->RegisterPostLoadCallback(new ParamBlockPLCB(kOld, 2, &kCurrent, this, kBlockRef));
        return SceneTestNode::Load(iload);
    }
};

// The ID must equal the one the node reports, so that a saved node comes back as the class whose
// Load registers the conversion.
class ConvertingNodeDesc : public SceneTestNodeDesc {
public:
    void* Create(BOOL) override { return new ConvertingNode(); }
    Class_ID ClassID() override { return ConvertingNode::kID; }
};

class Convert : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterSceneTestClasses();
        RegisterClassDesc(&desc_);
    }
    void TearDown() override {
        // The descriptor is a member of the fixture and dies with it, so it must leave the
        // directory first.
        UnregisterClassDesc(&desc_);
        // Locals of the test body are gone by now, so a node still counted here was leaked, also
        // on the refused loads.
        EXPECT_EQ(SceneTestNode::live, 0);
    }
    // Saves a node holding a block of the given layout, with values put in by ID.
    SceneLoadResult RoundTrip(ParamBlockDescID* layout, int count, DWORD version) {
        RefPtr<ConvertingNode> node = MakeRef<ConvertingNode>();
        IParamBlock* pb = CreateParameterBlock(layout, count, version);
        node->ReplaceReference(SceneTestNode::kBlockRef, pb);
        for (int i = 0; i < count; ++i) {
            // Choosing by ID puts the same value under the same ID wherever a layout places it.
            // IDs from 3 up get 9 plus the ID, so ID 3 holds 12 and ID 6 holds 15.
            switch (layout[i].id) {
                case 0:
                    pb->SetAnimated(i);
                    pb->SetValue(i, 0, 2.0f);
                    pb->SetValue(i, 100, 4.0f);
                    break;
                case 1: pb->SetValue(i, 0, Point3(0.1f, 0.2f, 0.3f)); break;
                case 2: pb->SetValue(i, 0, Point3(0.7f, 0.8f, 0.9f)); break;
                default: pb->SetValue(i, 0, 9.0f + static_cast<float>(layout[i].id)); break;
            }
        }
        SceneSaveResult saved = SaveScene({node.get()});
        // The saved node is released before loading, so what the caller inspects comes from the
        // bytes.
        node.reset();
        EXPECT_TRUE(saved.ok);
        return LoadScene(saved.bytes);
    }
    ConvertingNodeDesc desc_;
};

TEST_F(Convert, OlderLayoutsBecomeTheCurrentOneById) {
    struct Case {
        const char* name;
        ParamBlockDescID* layout;
        int count;
        DWORD version;
        float phase;  // ID 3 in the converted block
    };
    // Version 1 has no ID 3, so the converted parameter starts at 0; version 2 stored 12 there.
    const Case cases[] = {{"version 1", kV1, 3, 1, 0.0f}, {"version 2", kV2, 4, 2, 12.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneLoadResult r = RoundTrip(c.layout, c.count, c.version);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.obsolete) << "a converted block is obsolete data";
        IParamBlock* pb = static_cast<SceneTestNode*>(r.roots[0])->Block();
        ASSERT_NE(pb, nullptr);
        EXPECT_EQ(pb->GetVersion(), 3u);
        ASSERT_EQ(pb->NumParams(), 7);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(pb->GetParameterType(i), kV3[i].type) << i;
        EXPECT_TRUE(pb->IsAnimated(0)) << "animation comes along";
        // Halfway between the keys 2 at time 0 and 4 at time 100, which shows that both keys
        // survived.
        EXPECT_EQ(pb->GetFloat(0, 50), 3.0f);
        EXPECT_EQ(pb->GetColor(1), Color(0.1f, 0.2f, 0.3f));
        EXPECT_EQ(pb->GetColor(2), Color(0.7f, 0.8f, 0.9f));
        EXPECT_EQ(pb->GetFloat(3), c.phase);
        for (int i = 4; i < 7; ++i)
            EXPECT_EQ(pb->GetFloat(i), 0.0f) << "new parameters start at zero";
    }
}

TEST_F(Convert, CurrentLayoutIsLeftAlone) {
    SceneLoadResult r = RoundTrip(kV3, 7, 3);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.obsolete);
    IParamBlock* pb = static_cast<SceneTestNode*>(r.roots[0])->Block();
    EXPECT_EQ(pb->GetVersion(), 3u);
    EXPECT_EQ(pb->GetColor(1), Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(pb->GetFloat(6), 15.0f);
}

TEST_F(Convert, ABlockNoKnownLayoutDescribesIsRefusedInOneLine) {
    struct Case {
        const char* name;
        ParamBlockDescID* layout;
        int count;
        DWORD version;
        const char* says;
    };
    // Neither half of a match is enough: the first two rows have a known version with the wrong
    // parameters, the last has version 1's layout under an unknown number.
    const Case cases[] = {
        {"the current version, another layout", kV2, 4, 3, "version 3 with 4 parameters"},
        {"an older version, another layout", kV2, 4, 1, "version 1 with 4 parameters"},
        {"an unknown version", kV1, 3, 9, "version 9 with 3 parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneLoadResult r = RoundTrip(c.layout, c.count, c.version);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.roots.empty());
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        // The message must list the versions that could be read, the older ones and the current
        // one.
        EXPECT_NE(r.error.find("(versions 1, 2, 3)"), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}

TEST_F(Convert, RunsOutsideASceneAndWithoutABlock) {
    RefPtr<ConvertingNode> node = MakeRef<ConvertingNode>();
    node->ReplaceReference(SceneTestNode::kBlockRef, CreateParameterBlock(kV1, 3, 1));
    // An empty stream is enough here, as the loader serves just to hold and run the callbacks.
    MemoryLoad in(nullptr, 0);
    in.RegisterPostLoadCallback(
        new ParamBlockPLCB(kOld, 2, &kCurrent, node.get(), SceneTestNode::kBlockRef));
    in.RegisterPostLoadCallback(
        new ParamBlockPLCB(kOld, 2, &kCurrent, node.get(), 99));  // no such reference
    in.RunPostLoadCallbacks();
    EXPECT_EQ(node->Block()->GetVersion(), 3u);
    EXPECT_TRUE(in.Obsolete());
    node->DeleteReference(SceneTestNode::kBlockRef);
    // A second loader is needed because the first is already marked obsolete. With the reference
    // empty, the callback must do nothing and leave the mark unset.
    MemoryLoad empty(nullptr, 0);
    empty.RegisterPostLoadCallback(
        new ParamBlockPLCB(kOld, 2, &kCurrent, node.get(), SceneTestNode::kBlockRef));
    empty.RunPostLoadCallbacks();
    EXPECT_EQ(node->Block(), nullptr);
    EXPECT_FALSE(empty.Obsolete());
}

}  // namespace
