// Values no scene may hold: a NaN or an infinity in a float, colour or point parameter is
// refused at load, the error naming the object and the parameter; finite values however
// large load as they are.
#include "scene_test_classes.h"

#include <hostapp/core/ref_ptr.h>
#include <hostapp/scenefile/scene_file.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Builds small scenes in memory, puts a chosen number into a parameter block, saves the scene and
// loads the bytes back. Saving is expected to succeed even with a NaN or an infinity inside, so
// the refusal has to come from the loader, with an error text that is compared word for word. The
// fixture registers the test classes and zeroes the count of live nodes before a test, then
// demands zero afterwards, so a refused load may not leave nodes behind.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class UnfitValues : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterSceneTestClasses();
        SceneTestNode::live = 0;
    }
    void TearDown() override { EXPECT_EQ(SceneTestNode::live, 0) << "objects leaked"; }
};

}  // namespace

TEST_F(UnfitValues, ANonFiniteParameterIsRefusedNamingObjectAndParameter) {
    using Change = std::function<void(SceneTestNode & top, SceneTestNode & child)>;
    const struct {
        const char* what;
        Change change;
        const char* error;  // empty: the scene loads
    } cases[] = {
        {"a float", [](SceneTestNode& top, SceneTestNode&) { top.Block()->SetValue(0, 0, kNaN); },
         "object 0, reference target (SceneTestNode): Size holds NaN"},
        {"a colour's green",
         [](SceneTestNode&, SceneTestNode& child) {
             child.Block()->SetValue(1, 0, Color(0.5f, kInf, 0.0f));
         },
         "object 1, reference target (SceneTestNode): Tint holds infinity"},
        {"a key",
         [](SceneTestNode& top, SceneTestNode&) {
             // Once the parameter is animated, the second value becomes a key at tick 160, so the
             // error names the tick too. The finite key at tick 0 must not be blamed.
             top.Block()->SetAnimated(0);
             top.Block()->SetValue(0, 0, 1.0f);
             top.Block()->SetValue(0, 160, -kInf);
         },
         "object 0, reference target (SceneTestNode): Size holds -infinity in its key at tick 160"},
        {"the largest finite values",
         [](SceneTestNode& top, SceneTestNode& child) {
             // The float maximum is the edge of the finite range and 1e-45f rounds to the smallest
             // subnormal, so a check that took extreme magnitudes for unfit values would fail
             // here.
             top.Block()->SetValue(0, 0, std::numeric_limits<float>::max());
             child.Block()->SetValue(1, 0, Color(-3e38f, 0.0f, 1e-45f));
         },
         ""},
    };
    for (const auto& c : cases) {
        RefPtr<SceneTestNode> top = MakeRef<SceneTestNode>();
        auto* child = new SceneTestNode();
        // The parent's reference keeps the child alive, so resetting top lets go of both. In the
        // file the parent is object 0 and the child object 1.
        top->ReplaceReference(0, child);
        c.change(*top, *child);
        const SceneSaveResult saved = SaveScene({top.get()});
        ASSERT_TRUE(saved.ok) << saved.error;
        top.reset();
        SceneLoadResult loaded = LoadScene(saved.bytes);
        EXPECT_EQ(loaded.ok, c.error[0] == 0) << c.what;
        EXPECT_EQ(loaded.error, c.error) << c.what;
        if (!loaded.ok) continue;
        auto* back = static_cast<SceneTestNode*>(loaded.roots[0]);
        float size = 0.0f;
        Interval valid = FOREVER;
        ASSERT_TRUE(back->Block()->GetValue(0, 0, size, valid));
        EXPECT_EQ(size, std::numeric_limits<float>::max()) << "kept as it was";
    }
}

// A block no object holds is named by its own place in the file.
TEST_F(UnfitValues, ABlockHeldByNoneIsNamedByItsPlace) {
    static ParamBlockDescID layout[] = {{TYPE_POINT3, nullptr, FALSE, 0}};
    RefPtr<ReferenceTarget> block(CreateParameterBlock(layout, 1, 1));
    // One bad component, here z, is enough to refuse the whole point. With no owner to give the
    // parameter a name, the error uses its index, 0.
    static_cast<IParamBlock*>(block.get())->SetValue(0, 0, Point3(0.0f, 0.0f, kNaN));
    const SceneSaveResult saved = SaveScene({block.get()});
    ASSERT_TRUE(saved.ok) << saved.error;
    const SceneLoadResult loaded = LoadScene(saved.bytes);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.error, "object 0, parameter block (ParamBlock): value 0 holds NaN");
}
