// A utility material round trip through the host's scene-file form.
#include "null_mtl_class_desc.h"
#include "null_mtl_doubles.h"

#include <hostapp/core/ref_ptr.h>
#include <hostapp/core/class_directory.h>
#include <hostapp/scenefile/scene_file.h>
#include <sdk/stdmat.h>

#include <gtest/gtest.h>
#include <test_shade_context.h>

#include <bit>
#include <memory>

namespace {

// Checks that a material which is saved and loaded again shades exactly like its source, and that
// a stored block of a different layout makes loading fail with a readable error. Loading builds
// its objects through registered class descriptors, so the fixture registers the material's and
// the fake map's before each test and removes them afterwards in reverse order. The first test
// compares the two materials through ShadeAt and ExpectSameBits; the second puts a foreign block
// into the material and looks only at the error.
FakeMapDesc fakeMapDesc;

// The material comes back through the library's own descriptor.
struct SceneFileTest : ::testing::Test {
    void SetUp() override {
        RegisterClassDesc(GetNullMtlDesc());
        RegisterClassDesc(&fakeMapDesc);
    }
    void TearDown() override {
        UnregisterClassDesc(&fakeMapDesc);
        UnregisterClassDesc(GetNullMtlDesc());
    }
};

// Update runs first so that the material's cached values are current at time 0 when it shades. The
// geometric normal is fixed while the caller supplies a tilted shading normal, so a choice between
// the two can show in the output.
ShadeOutput ShadeAt(NullMtl& m, int rayLevel, Point3 normal) {
    Interval v = FOREVER;
    m.Update(0, v);
    TestShadeContext sc;
    sc.rayLevel = rayLevel;
    sc.normal = normal;
    sc.gNormal = Point3(0.0f, 0.0f, 1.0f);
    m.Shade(sc);
    return sc.out;
}

void ExpectSameBits(const ShadeOutput& a, const ShadeOutput& b) {
    const float av[] = {a.c.r, a.c.g, a.c.b, a.t.r, a.t.g, a.t.b, a.ior};
    const float bv[] = {b.c.r, b.c.g, b.c.b, b.t.r, b.t.g, b.t.b, b.ior};
    // Compares bit patterns because float equality would accept 0.0 for -0.0 and reject two
    // identical NaNs. The 7 has to match the length of both arrays.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(std::bit_cast<unsigned>(av[i]), std::bit_cast<unsigned>(bv[i])) << i;
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.gbufId, b.gbufId);
    EXPECT_EQ(a.nElements, b.nElements);
}

TEST_F(SceneFileTest, MaterialWithSubMaterialAndMapsShadesTheSameAfterLoading) {
    RefPtr<NullMtl> m = MakeRef<NullMtl>(FALSE);
    m->SetName(_M("Coat"));
    StdMat* sub = NewDefaultStdMat();
    sub->SetDiffuse(Color(0.2f, 0.4f, 0.6f), 0);
    sub->SetOpacity(0.75f, 0);
    m->SetSubMtl(0, sub);
    m->SetSubMtlAmount(0.6f, 0);
    auto* colour = new FakeMap;
    colour->color = AColor(0.9f, 0.1f, 0.3f, 1.0f);
    auto* trans = new FakeMap;
    trans->color = AColor(0.5f, 0.25f, 0.125f, 1.0f);
    m->SetSubTexmap(2, colour);
    m->SetSubTexmap(3, trans);
    m->SetColorAmount(0.7f, 0);
    m->SetTransAmount(0.4f, 0);
    m->SetFaceted(1, 0);
    // Low is set above high on purpose, so the stored pair has to come back in this order and not
    // sorted.
    m->SetRayLevelLow(3, 0);
    m->SetRayLevelHigh(1, 0);
    IParamBlock* pb = m->GetParamBlock();
    // Two keys make IOR differ over time, so a load that kept only the value at one time would be
    // noticed.
    ASSERT_TRUE(pb->SetAnimated(NULL_MTL_PB_IOR));
    pb->SetValue(NULL_MTL_PB_IOR, 0, 1.2f);
    pb->SetValue(NULL_MTL_PB_IOR, 100, 2.2f);
    m->SetIOROn(1, 0);

    SceneSaveResult saved = SaveScene({m.get()});
    ASSERT_TRUE(saved.ok) << saved.error;
    SceneLoadResult loaded = LoadScene(saved.bytes);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(loaded.roots.size(), 1u);
    ASSERT_NE(loaded.roots[0], nullptr);
    // Guards the unchecked cast on the next line.
    ASSERT_EQ(loaded.roots[0]->ClassID(), NULL_MTL_CLASS_ID);
    auto* back = static_cast<NullMtl*>(loaded.roots[0]);

    EXPECT_EQ(back->GetName(), m->GetName());
    IParamBlock* bpb = back->GetParamBlock();
    ASSERT_NE(bpb, nullptr);
    // A different pointer shows that the loaded material has a block of its own and does not share
    // the source's.
    EXPECT_NE(bpb, pb);
    EXPECT_EQ(bpb->GetVersion(), 1u);
    EXPECT_EQ(bpb->NumParams(), 27);
    EXPECT_EQ(bpb->NumKeys(NULL_MTL_PB_IOR), 2);
    ASSERT_NE(back->GetSubMtl(0), nullptr);
    EXPECT_EQ(back->GetSubMtl(0)->ClassID(), DMTL_CLASS_ID);
    EXPECT_EQ(back->GetSubTexmap(0), nullptr);
    EXPECT_EQ(back->GetSubTexmap(1), nullptr);
    ASSERT_NE(back->GetSubTexmap(2), nullptr);
    ASSERT_NE(back->GetSubTexmap(3), nullptr);

    // With low 3 and high 1, these ray levels fall below both limits, between them and above both.
    for (int level : {0, 2, 5}) {
        SCOPED_TRACE(level);
        ExpectSameBits(ShadeAt(*back, level, Point3(0.0f, 0.6f, 0.8f)),
                       ShadeAt(*m, level, Point3(0.0f, 0.6f, 0.8f)));
    }
    EXPECT_EQ(back->Requirements(0), m->Requirements(0));
    // Time 0 is on a key and 50 lies between the two, so interpolation is compared as well as the
    // stored values.
    for (TimeValue t : {0, 50}) {
        Interval a = FOREVER, b = FOREVER;
        back->Update(t, a);
        m->Update(t, b);
        EXPECT_EQ(back->GetIOR(t, a), m->GetIOR(t, b));
    }
}

// The material knows one layout of its block and converts none: a stored block of another
// is refused by name, never loaded as the defaults.
TEST_F(SceneFileTest, ABlockOfAnotherLayoutIsRefusedNamingTheClassAndTheLayout) {
    struct Case {
        const char* name;
        DWORD version;
        int count;
        const char* says;
    };
    // Both cases draw on this array; the count in the case decides how many entries the block
    // gets, so the second one uses the first two only.
    static ParamBlockDescID floats[] = {{TYPE_FLOAT, nullptr, TRUE, 0},
                                        {TYPE_FLOAT, nullptr, TRUE, 1},
                                        {TYPE_FLOAT, nullptr, TRUE, 2}};
    // The first case has a version one too high, the second the right version but only 2
    // parameters where the material's own block has 27. Each check has to refuse on its own.
    for (const Case& c :
         {Case{"a version it does not know", NULL_MTL_PB_VERSION + 1, 3, "with 3 parameters"},
          Case{"its version, another layout", NULL_MTL_PB_VERSION, 2, "with 2 parameters"}}) {
        SCOPED_TRACE(c.name);
        auto mtl = MakeRef<NullMtl>(FALSE);
        // Swaps the foreign block in before saving. Saving has to succeed, so that the refusal is
        // known to come from loading.
        mtl->ReplaceReference(NULL_MTL_REF_PBLOCK,
                              CreateParameterBlock(floats, c.count, c.version));
        const SceneSaveResult saved = SaveScene({mtl.get()});
        ASSERT_TRUE(saved.ok) << saved.error;
        SceneLoadResult loaded = LoadScene(saved.bytes);
        EXPECT_FALSE(loaded.ok);
        EXPECT_NE(loaded.error.find("Utility Material"), std::string::npos) << loaded.error;
        EXPECT_NE(loaded.error.find(c.says), std::string::npos) << loaded.error;
        // The error has to stay on a single line.
        EXPECT_EQ(loaded.error.find('\n'), std::string::npos) << loaded.error;
    }
}

}  // namespace
