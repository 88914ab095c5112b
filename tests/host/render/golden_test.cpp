/*
 * Renders whole scenes with the loaded plug-ins and judges the pictures. The golden tests compare
 * a render with a stored picture within a small tolerance. The end-to-end tests need no stored
 * picture: they render variants of one scene that differ in a single setting and compare pixels
 * and node ids between them. Each variant has its own stage, so a change made for one cannot leak
 * into another.
 */
#include "golden_support.h"

#include <hostapp/render/mirror_mtl.h>

#include <cstring>

using namespace render;

namespace {

// The base starts the host first, and the && skips the build if that failed. ASSERT macros cannot
// be used in a constructor, so each test has to assert built before it touches the scene.
struct Demo : PluginStage {
    Demo() {
        std::string error;
        built = started && BuildDemoScene(host, *scene, &error);
        EXPECT_TRUE(built) << error;
    }
    bool built = false;
};

// The cast is unchecked: it holds only for materials that keep their parameter block as reference
// 0.
IParamBlock* BlockOf(Mtl* m) { return static_cast<IParamBlock*>(m->GetReference(0)); }

}  // namespace

TEST(Golden, DemoScene) {
    Demo d;
    ASSERT_TRUE(d.built);
    ExpectMatchesGolden(RenderScene(*d.scene, GoldenSettings()), "demo");
}

TEST(Golden, GrainfieldPreviewPerNoiseType) {
    // The position in this list is the NoiseType value, so the order must not change.
    const char* names[] = {"preview_regular", "preview_fractal", "preview_turbulence"};
    for (int type = 0; type < 3; ++type) {
        PluginStage st;
        ASSERT_TRUE(st.started);
        std::string error;
        auto* grain = static_cast<Texmap*>(st.host.Create("Grainfield", TEXMAP_CLASS_ID, &error));
        ASSERT_NE(grain, nullptr) << error;
        StdMat* m = NewDefaultStdMat();
        m->SetSubTexmap(ID_DI, grain);
        m->EnableMap(ID_DI, TRUE);
        BuildPreviewScene(*st.scene, m);
        // The parameters are set after the map has been built into the scene, so the render has to
        // pick them up from the live map.
        ParameterSetter set(grain);
        ASSERT_TRUE(set.Add("NoiseType", std::to_string(type), &error)) << error;
        ASSERT_TRUE(set.Add("NoiseSize", "8", &error)) << error;
        ASSERT_TRUE(set.Add("Color1", "0.1,0.2,0.6", &error)) << error;
        ASSERT_TRUE(set.Apply(0, false, &error)) << error;
        ExpectMatchesGolden(RenderScene(*st.scene, GoldenSettings()), names[type]);
    }
}

TEST(EndToEnd, BallSeenFromRayLevelOneIsSeenThroughDirectlyAndShowsInTheMirror) {
    Demo a;
    ASSERT_TRUE(a.built);
    const int ball = a.scene->FindNode(_M("Reflected Ball"));
    const int mirror = a.scene->FindNode(_M("Mirror"));
    ASSERT_GE(ball, 0);
    Image shown = RenderScene(*a.scene, GoldenSettings());

    // The same ball shaded at every level marks its pixels.
    Demo direct;
    // The node index found in the first scene is used in the other two as well, which works
    // because all three are built by the same function.
    ASSERT_TRUE(direct.built);
    direct.scene->SetNodeMtl(ball, NewDefaultStdMat());
    Image footprint = RenderScene(*direct.scene, GoldenSettings());

    // Without the ball: what lies behind it.
    Demo gone;
    ASSERT_TRUE(gone.built);
    // Moved far out of view, not removed, so that every node keeps its index and the id images
    // stay comparable.
    gone.scene->Node(ball).SetTransform({{0, 0, -5000}, {}, {1, 1, 1}});
    Image behind = RenderScene(*gone.scene, GoldenSettings());

    int covered = 0, mirrorChanged = 0;
    for (size_t i = 0; i < shown.pixels.size(); ++i) {
        // The camera must not hit the ball directly at any pixel.
        ASSERT_NE(shown.nodeIds[i], ball) << "pixel " << i;
        // Where the ball would stand, the picture has to show the same node as the scene without
        // it.
        if (footprint.nodeIds[i] == ball) {
            ++covered;
            EXPECT_EQ(shown.nodeIds[i], behind.nodeIds[i]) << "pixel " << i;
        }
        // Only pixels on the mirror count. A colour that changes there when the ball goes away is
        // its reflection.
        if (shown.nodeIds[i] == mirror && !(shown.pixels[i] == behind.pixels[i])) ++mirrorChanged;
    }
    // Without a minimum the loop could pass with nothing to check, if the ball were outside the
    // view. The images have 160 x 120 = 19200 pixels.
    EXPECT_GT(covered, 50);
    EXPECT_GT(mirrorChanged, 20);
}

TEST(EndToEnd, RTShadowsOffRemovesExactlyThatBallsShadow) {
    Demo off;
    ASSERT_TRUE(off.built);
    const int ball = off.scene->FindNode(_M("No Shadow Ball"));
    ASSERT_GE(ball, 0);
    Image withParamOff = RenderScene(*off.scene, GoldenSettings());

    Demo noCast;
    ASSERT_TRUE(noCast.built);
    // The same effect reached another way: the node itself is told not to cast, with the material
    // left alone.
    noCast.scene->Node(ball).castShadows = false;
    Image notCasting = RenderScene(*noCast.scene, GoldenSettings());

    Demo on;
    ASSERT_TRUE(on.built);
    BlockOf(on.scene->Node(ball).GetMtl())->SetValue(6, 0, 1);  // RTShadows
    Image withShadow = RenderScene(*on.scene, GoldenSettings());

    // No tolerance here: both ways of dropping the shadow must give the same bytes over the whole
    // picture.
    ASSERT_EQ(std::memcmp(withParamOff.pixels.data(), notCasting.pixels.data(),
                          withParamOff.pixels.size() * sizeof(Color)),
              0);
    int darker = 0;
    // Counts only pixels on node 0 whose red falls once the shadow is switched on, which proves
    // that the setting has a visible effect.
    for (size_t i = 0; i < withShadow.pixels.size(); ++i)
        if (withShadow.nodeIds[i] == 0 && withShadow.pixels[i].r < withParamOff.pixels[i].r)
            ++darker;
    EXPECT_GT(darker, 20);
}

TEST(EndToEnd, WorldLockKeepsThePatternInPlaceWhenTheObjectMoves) {
    // Both settings run through the same scene. The unlocked run shows that the move is large
    // enough to be seen, without which the locked result would prove nothing.
    for (int lock : {0, 1}) {
        PluginStage st;
        ASSERT_TRUE(st.started);
        std::string error;
        auto* grain = static_cast<Texmap*>(st.host.Create("Grainfield", TEXMAP_CLASS_ID, &error));
        ASSERT_NE(grain, nullptr) << error;
        ParameterSetter set(grain);
        ASSERT_TRUE(set.Add("LockToWorld", std::to_string(lock), &error));
        ASSERT_TRUE(set.Add("NoiseSize", "6", &error));
        ASSERT_TRUE(set.Apply(0, false, &error)) << error;
        StdMat* m = NewDefaultStdMat();
        m->SetSubTexmap(ID_DI, grain);
        m->EnableMap(ID_DI, TRUE);
        // A plane far wider than the view slides along itself between frames 0 and 1.
        Scene& s = *st.scene;
        // The camera looks straight down the z axis, so up has to be another axis, here y.
        s.camera.position = Point3(0, 0, 100);
        s.camera.target = Point3(0, 0, 0);
        s.camera.up = Point3(0, 1, 0);
        s.lights.push_back({Point3(0, 0, 200), Color(1, 1, 1), 1.0f, false});
        MeshRecipe r{MeshRecipe::Plane, 1000, 1000, 2};
        auto node = std::make_unique<RenderNode>(_M("floor"), std::make_shared<Mesh>(r.Build()), r);
        node->SetTransform({}, 0);
        // Time 160 is frame 1. The shift has no z part, so the plane stays at the same distance
        // and only the pattern can change.
        node->SetTransform({{7.3f, 2.1f, 0}, {}, {1, 1, 1}}, 160);
        s.AddNode(std::move(node), m);
        RenderSettings at0 = GoldenSettings(), at1 = GoldenSettings();
        at1.time = 160;
        std::vector<std::uint8_t> a = RenderScene(s, at0).ToRGB8(),
                                  b = RenderScene(s, at1).ToRGB8();
        int worst = 0;
        double total = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            // The bytes are promoted to int before the subtraction, so a negative difference does
            // not wrap.
            int d = std::abs(a[i] - b[i]);
            worst = std::max(worst, d);
            total += d;
        }
        // Locked, each channel must stay within 2 steps. Unlocked, the mean is tested instead, as
        // single pixels may happen to match.
        if (lock)
            EXPECT_LE(worst, 2) << "locked pattern moved";
        else
            EXPECT_GT(total / static_cast<double>(a.size()), 4.0) << "unlocked pattern stayed";
    }
}
