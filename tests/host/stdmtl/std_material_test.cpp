// The host's standard material as a sub-material sees it: identity, requirements,
// shading with and without lights, and cloning.
#include <hostapp/core/class_directory.h>
#include <sdk/iparamb.h>
#include <sdk/lightdesc.h>
#include <sdk/stdmat.h>

#include <gtest/gtest.h>
#include <hostapp/core/ref_ptr.h>
#include <test_shade_context.h>

#include <cmath>
#include <memory>

namespace {

using StdPtr = RefPtr<StdMat>;

// Drives the standard material the way a renderer or a parent material would: set parameters, call
// Update, then read its requirements or shade a context and compare the output colour. The light
// and the context defined here stand in for a scene, so that the expected colours can be worked
// out by hand. Setters are followed by this helper before results are read, starting from an
// unlimited validity interval that the material may narrow.
Interval Update(Mtl& m) {
    Interval v = FOREVER;
    m.Update(0, v);
    return v;
}

// A white light straight along +Z, unshadowed.
class OverheadLight : public LightDesc {
public:
    Color color{1.0f, 1.0f, 1.0f};
    // The direction is fixed, so dotNL is simply the normal's z and the distance to LightPosition
    // plays no part. A normal of (0, 0, -1) gives dotNL -1, a diffuse coefficient of 0 and a false
    // return, although the colour is still written.
    BOOL Illuminate(ShadeContext&, Point3& n, Color& c, Point3& dir, float& dotNL,
                    float& diffuseCoef) override {
        dir = Point3(0.0f, 0.0f, 1.0f);
        dotNL = DotProd(n, dir);
        diffuseCoef = dotNL > 0.0f ? dotNL : 0.0f;
        c = color;
        return dotNL > 0.0f;
    }
    Point3 LightPosition() override { return {0.0f, 0.0f, 100.0f}; }
};

class LitContext : public TestShadeContext {
public:
    OverheadLight light;
    // The light lives inside the context, so the pointer is good as long as the context is. A test
    // must also set nLights to 1 to announce it.
    LightDesc* Light(int n) override { return n == 0 ? &light : nullptr; }
};

TEST(StdMaterial, RegisteredAsTheHostsMaterial) {
    ClassDesc* cd = FindClassDesc(MATERIAL_CLASS_ID, Class_ID(2, 0));
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd, GetStdMtlDesc());
    StdPtr m(static_cast<StdMat*>(cd->Create(FALSE)));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ClassID(), DMTL_CLASS_ID);
    EXPECT_EQ(m->SuperClassID(), MATERIAL_CLASS_ID);
    EXPECT_EQ(m->NumRefs(), 2);
    EXPECT_NE(m->GetReference(0), nullptr);
}

TEST(StdMaterial, TwoSidedAndTransparencyAreRequirementBits) {
    StdPtr m(NewDefaultStdMat());
    Update(*m);
    EXPECT_EQ(m->Requirements(0) & (MTLREQ_2SIDE | MTLREQ_TRANSP), 0u);
    m->SetTwoSided(TRUE);
    // Half opacity makes the material transparent, and the same 0.5 comes back from GetXParency
    // below.
    m->SetOpacity(0.5f, 0);
    Update(*m);
    EXPECT_EQ(m->Requirements(-1) & (MTLREQ_2SIDE | MTLREQ_TRANSP), MTLREQ_2SIDE | MTLREQ_TRANSP);
    EXPECT_EQ(m->GetXParency(0, FALSE), 0.5f);
}

TEST(StdMaterial, HeadlightWithoutLights) {
    StdPtr m(NewDefaultStdMat());
    m->SetDiffuse(Color(0.5f, 0.25f, 1.0f), 0);
    m->SetAmbient(Color(1.0f, 1.0f, 1.0f), 0);
    Update(*m);
    TestShadeContext sc;
    sc.normal = Point3(0.0f, 0.0f, 1.0f);
    sc.view = Point3(0.0f, 0.0f, -1.0f);
    // Ambient adds 0.25 to each channel and the surface faces the viewer, so diffuse counts in
    // full: 0.5 + 0.25 = 0.75, 0.25 + 0.25 = 0.5, 1 + 0.25 = 1.25. Blue stays above 1, as the
    // output is not clamped, and these fractions are exact in binary, which allows an exact
    // comparison.
    sc.ambientLight = Color(0.25f, 0.25f, 0.25f);
    m->Shade(sc);
    EXPECT_EQ(sc.out.c, Color(0.75f, 0.5f, 1.25f));
    EXPECT_EQ(sc.out.t, Color(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(sc.out.ior, 1.5f);
    // Seen edge on, only the ambient term is left.
    sc.normal = Point3(1.0f, 0.0f, 0.0f);
    m->Shade(sc);
    EXPECT_EQ(sc.out.c, Color(0.25f, 0.25f, 0.25f));
}

TEST(StdMaterial, LambertAndBlinnFromTheContextsLights) {
    StdPtr m(NewDefaultStdMat());
    m->SetAmbient(Color(0.0f, 0.0f, 0.0f), 0);
    m->SetDiffuse(Color(0.5f, 0.5f, 0.5f), 0);
    m->SetShinStr(1.0f, 0);
    m->SetGlossiness(0.0f, 0);
    Update(*m);
    LitContext sc;
    sc.nLights = 1;
    // The normal leans away from the light, so both dot products are 0.8 and red should be 0.5 *
    // 0.8 + 0.8 = 1.2. Normalizing can round, hence the tolerant float comparison.
    sc.normal = Normalize(Point3(0.0f, 0.6f, 0.8f));
    sc.view = Point3(0.0f, 0.0f, -1.0f);
    m->Shade(sc);
    const float diffuse = DotProd(sc.normal, Point3(0.0f, 0.0f, 1.0f));
    const float spec = DotProd(sc.normal, Point3(0.0f, 0.0f, 1.0f));  // H is +Z, exponent 1
    EXPECT_FLOAT_EQ(sc.out.c.r, 0.5f * diffuse + spec);
    // A light behind the surface gives nothing.
    sc.normal = Point3(0.0f, 0.0f, -1.0f);
    m->Shade(sc);
    EXPECT_EQ(sc.out.c, Color(0.0f, 0.0f, 0.0f));
}

TEST(StdMaterial, CloneCopiesTheBlockAndIsIndependent) {
    StdPtr m(NewDefaultStdMat());
    m->SetDiffuse(Color(0.1f, 0.2f, 0.3f), 0);
    m->SetTwoSided(TRUE);
    RemapDir& remap = NewRemapDir();
    StdPtr c(static_cast<StdMat*>(m->Clone(remap)));
    remap.DeleteThis();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->GetReference(0), m->GetReference(0));
    Update(*c);
    EXPECT_EQ(c->GetDiffuse(0, FALSE), Color(0.1f, 0.2f, 0.3f));
    EXPECT_TRUE(c->GetTwoSided());
    m->SetDiffuse(Color(1.0f, 1.0f, 1.0f), 0);
    // Updating the clone again makes it read its block afresh; a block shared with the original
    // would now show white.
    Update(*c);
    EXPECT_EQ(c->GetDiffuse(0, FALSE), Color(0.1f, 0.2f, 0.3f));
}

}  // namespace
