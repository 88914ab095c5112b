/*
 * Checks the renderer from outside: small scenes are rendered with probing materials, then the
 * test reads the picture's colours and IDs along with what the materials recorded while they were
 * updated and shaded. Shadow and transparency tests mostly work by difference, against a picture
 * of the same stage without the ball or with one object fewer. Node IDs follow the order in which
 * nodes are added, so the ground is 0 and the ball 1 wherever a test builds on BallScene. The last
 * tests leave rendering aside and cover a node's transform keys, a save and load round trip, and
 * the generated meshes.
 */
#include "test_scenes.h"

#include <gtest/gtest.h>

#include <hostapp/core/class_directory.h>
#include <hostapp/core/ref_ptr.h>
#include <hostapp/scenefile/scene_file.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace render;

namespace {

// Ground plane (pale) and a ball of the given material over it.
struct BallScene {
    Scene scene;
    // Kept as a raw pointer so that a test can read what the ground recorded after the render.
    LambertMtl* ground = new LambertMtl(Color(0.8f, 0.8f, 0.8f));
    // Leaving the ball out takes the flag, because a null material is still a valid argument for a
    // sphere that is there.
    explicit BallScene(Mtl* ball, bool withBall = true) {
        SetStage(scene);
        AddPlane(scene, _M("ground"), {}, 300.0f, ground);
        if (withBall) AddSphere(scene, _M("ball"), Point3(0, 0, 16), 15.0f, ball);
    }
};

int CountNode(const Image& img, int node) {
    int n = 0;
    for (int id : img.nodeIds) n += id == node;
    return n;
}

// Pixels where both pictures show the ground must match exactly.
void ExpectGroundIdentical(const Image& a, const Image& b) {
    // A failed ASSERT here leaves only this helper; the calling test carries on.
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    int compared = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        // ID 0 is the ground, the first node added. Pixels where either picture shows something
        // else are skipped, as the ball itself is expected to differ.
        if (a.nodeIds[i] != 0 || b.nodeIds[i] != 0) continue;
        ++compared;
        ASSERT_EQ(a.pixels[i], b.pixels[i]) << "pixel " << i;
    }
    // Keeps the check from passing on nothing: with few or no shared ground pixels among the 4800,
    // the loop above would compare next to nothing.
    EXPECT_GT(compared, 1000);
}

// Sum of ground brightness lost against the ball-less picture.
float ShadowAmount(const Image& with, const Image& without) {
    // Only the red channel is summed, and a pixel that got brighter counts against the total. Both
    // pictures must have the same size, because one index walks through both.
    float lost = 0.0f;
    for (size_t i = 0; i < with.pixels.size(); ++i)
        if (with.nodeIds[i] == 0 && without.nodeIds[i] == 0)
            lost += without.pixels[i].r - with.pixels[i].r;
    return lost;
}

}  // namespace

TEST(RendererShadows, OccludersAreShadedInShadowModeAndTheirTransparencyPassesLight) {
    BallScene none(nullptr, false);
    Image clear = RenderOrFail(none.scene, SmallSettings());
    ASSERT_EQ(clear.width, 80);

    BallScene opaque(new LambertMtl(Color(1, 0, 0)));
    Image shadowed = RenderOrFail(opaque.scene, SmallSettings());
    float full = ShadowAmount(shadowed, clear);
    // Also keeps the ratio below meaningful, since this value is its divisor.
    EXPECT_GT(full, 5.0f);

    auto* half = new LambertMtl(Color(1, 0, 0));
    // Each crossing lets half through, 0.5 x 0.5 = 0.25, so the ground loses 1 - 0.25 = 0.75 of
    // what it loses behind the opaque ball.
    half->transparency = Color(0.5f, 0.5f, 0.5f);
    BallScene glass(half);
    float partial = ShadowAmount(RenderOrFail(glass.scene, SmallSettings()), clear);
    // A shadow ray crosses the ball twice, so a quarter of the light gets through.
    EXPECT_NEAR(partial / full, 0.75f, 0.03f);

    auto* noShadow = new LambertMtl(Color(1, 0, 0));
    // This changes only the answer given to shadow rays; the camera still sees a solid red ball,
    // whose pixels the ground comparison skips.
    noShadow->shadowTransparent = true;
    BallScene transparentToShadows(noShadow);
    ExpectGroundIdentical(RenderOrFail(transparentToShadows.scene, SmallSettings()), clear);
    // The counter starts at -1 and is raised before the shadow branch returns, so 0 means that the
    // ball was shaded and that neither camera nor shadow rays came to it above level 0.
    EXPECT_EQ(noShadow->maxLevelSeen.load(), 0);
}

TEST(RendererShadows, NodeThatCastsNoShadowsIsNeverShaded) {
    BallScene none(nullptr, false);
    Image clear = RenderOrFail(none.scene, SmallSettings());
    auto* ball = new LambertMtl(Color(1, 0, 0));
    BallScene s(ball);
    // The material is opaque, so if the ball still counted as an occluder its shadow would show on
    // the ground. The last check makes sure that the camera does see the ball.
    s.scene.Node(1).castShadows = false;
    Image img = RenderOrFail(s.scene, SmallSettings());
    ExpectGroundIdentical(img, clear);
    EXPECT_GT(CountNode(img, 1), 100);
}

// A shadow ray that meets a node casting no shadows passes it, and is still dimmed by a
// node behind it that does: the ground sees the glass ball's shadow alone.
TEST(RendererShadows, ANodeThatCastsNoShadowsInFrontOfOneThatDoesBlocksNothing) {
    auto* glassOnly = new LambertMtl(Color(1, 0, 0));
    glassOnly->transparency = Color(0.5f, 0.5f, 0.5f);
    BallScene alone(glassOnly);
    const Image reference = RenderOrFail(alone.scene, SmallSettings());

    auto* glass = new LambertMtl(Color(1, 0, 0));
    glass->transparency = Color(0.5f, 0.5f, 0.5f);
    BallScene s(glass);
    // Between the glass ball and the light, on the shadow rays that cross the glass.
    const Point3 towardsLight = Point3(-70.0f, -20.0f, 80.0f) - Point3(0, 0, 16);
    // The offset is (-70, -20, 64) x 0.4 = (-28, -8, 25.6), which puts the screen about 38.8 from
    // the glass ball's centre, more than the two radii together (15 + 8), so they do not touch.
    // The screen is opaque: if it cast a shadow, the ground would be darker than in the reference.
    AddSphere(s.scene, _M("screen"), Point3(0, 0, 16) + towardsLight * 0.4f, 8.0f,
              new LambertMtl(Color(0, 0, 1)))
        .castShadows = false;
    const Image img = RenderOrFail(s.scene, SmallSettings());
    ExpectGroundIdentical(img, reference);
    BallScene none(nullptr, false);
    // Proves that the glass shadow is really there; two pictures without any shadow would also
    // have matched.
    EXPECT_GT(ShadowAmount(img, RenderOrFail(none.scene, SmallSettings())), 1.0f);
}

TEST(RendererRays, SurfaceSeenOnlyFromLevelOneShowsWhatLiesBehindAndAppearsInTheMirror) {
    auto makeScene = [](Scene& s, LambertMtl* ball) {
        SetStage(s);
        auto* mirror = new LambertMtl(Color(0, 0, 0));
        mirror->mirror = 1.0f;
        AddPlane(s, _M("mirror"), {}, 300.0f, mirror);
        if (ball) AddSphere(s, _M("ball"), Point3(0, 0, 16), 15.0f, ball);
    };
    Scene empty;
    makeScene(empty, nullptr);
    Image bare = RenderOrFail(empty, SmallSettings());

    auto* ball = new LambertMtl(Color(1, 0, 0));
    // At level 0 the material returns without writing its output, so camera rays go on to the
    // mirror, while a reflected ray arrives at level 1 and sees the ball.
    ball->visibleFromLevel = 1;
    ball->shadowTransparent = true;
    Scene s;
    makeScene(s, ball);
    Image img = RenderOrFail(s, SmallSettings());
    EXPECT_EQ(CountNode(img, 1), 0);
    EXPECT_EQ(ball->maxLevelSeen.load(), 1);
    int reflectedRed = 0, directPixelsShowingMirror = 0;
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        // The mirror's own colour is black and the ball has no green, so strong red with almost no
        // green marks the ball's reflection.
        if (img.pixels[i].r > 0.3f && img.pixels[i].g < 0.05f) ++reflectedRed;
        // Counts pixels that name the mirror only once the ball is present. There must be none, as
        // the unseen ball may not change which surface a pixel names.
        if (img.nodeIds[i] == 0 && bare.nodeIds[i] != 0) ++directPixelsShowingMirror;
    }
    EXPECT_GT(reflectedRed, 20);
    EXPECT_EQ(directPixelsShowingMirror, 0);

    // Seen at level 0 the ball hides the mirror behind it.
    ball->visibleFromLevel = 0;
    EXPECT_GT(CountNode(RenderOrFail(s, SmallSettings()), 1), 100);
}

TEST(RendererRays, MirrorsFacingEachOtherStopAtTheDepthLimit) {
    for (int limit : {0, 1, 3}) {
        Scene s;
        SetStage(s);
        auto* a = new LambertMtl(Color(0.2f, 0.2f, 0.2f));
        auto* b = new LambertMtl(Color(0.2f, 0.2f, 0.2f));
        a->mirror = b->mirror = 0.9f;
        AddPlane(s, _M("left"), {{-30, 0, 0}, {0, 1.5707964f, 0}, {1, 1, 1}}, 4000.0f, a);
        AddPlane(s, _M("right"), {{30, 0, 0}, {0, -1.5707964f, 0}, {1, 1, 1}}, 4000.0f, b);
        s.camera.position = Point3(0, -60, 0);
        s.camera.target = Point3(0, 0, 0);
        RenderSettings r = SmallSettings();
        r.maxRayLevel = limit;
        RenderOrFail(s, r);
        // A camera ray starts at level 0 and each bounce adds one, so a limit of 3 allows three
        // bounces. Bounces alternate between the mirrors and the last may land on either, hence
        // the larger of the two counters.
        EXPECT_EQ(std::max(a->maxLevelSeen.load(), b->maxLevelSeen.load()), limit)
            << "limit " << limit;
    }
}

TEST(RendererRays, FullyTransparentSurfaceLeavesThePictureUnchanged) {
    BallScene none(nullptr, false);
    Image clear = RenderOrFail(none.scene, SmallSettings());
    auto* ghost = new LambertMtl(Color(1, 0, 0));
    // Higher than any level a render can reach, since a depth of 65 is already refused, so the
    // material never writes its output.
    ghost->visibleFromLevel = 1000;
    ghost->shadowTransparent = true;
    BallScene s(ghost);
    Image img = RenderOrFail(s.scene, SmallSettings());
    ASSERT_EQ(img.pixels.size(), clear.pixels.size());
    for (size_t i = 0; i < img.pixels.size(); ++i) ASSERT_EQ(img.pixels[i], clear.pixels[i]) << i;
    // Shows that the surface was shaded and let the rays through, rather than being left out of
    // the render.
    EXPECT_TRUE(ghost->shaded);
}

TEST(RendererRays, RefractionRaisesTheRayLevelAndStraightTransparencyDoesNot) {
    for (float ior : {1.0f, 1.5f}) {
        auto* glass = new LambertMtl(Color(0, 0, 0));
        glass->transparency = Color(1, 1, 1);
        glass->ior = ior;
        glass->shadowTransparent = true;
        BallScene s(glass);
        RenderOrFail(s.scene, SmallSettings());
        // Rays through the ball enter and leave it: two refractions.
        EXPECT_EQ(s.ground->maxLevelSeen.load(), ior == 1.0f ? 0 : 2) << "ior " << ior;
    }
}

TEST(RendererPreparation, UpdatesEveryMaterialAndTexmapOnceAtTheRenderTimeOnTheCallingThread) {
    auto* ball = new LambertMtl(Color(1, 1, 1));
    auto* map = new ProbeTexmap;
    // The texmap is reachable only through the material's reference slot 0, so its update shows
    // that the renderer follows references.
    ball->ReplaceReference(0, map);
    BallScene s(ball);
    RenderSettings r = SmallSettings(4);
    r.time = 320;
    ASSERT_EQ(RenderOrFail(s.scene, r).width, 80);
    // Comparing with a one-element list checks two things at once: a second update would add an
    // entry, and a wrong time would change the value.
    EXPECT_EQ(ball->updateTimes, std::vector<TimeValue>{320});
    EXPECT_EQ(s.ground->updateTimes, std::vector<TimeValue>{320});
    EXPECT_EQ(map->updateTimes, std::vector<TimeValue>{320});
    EXPECT_EQ(ball->updateThread, std::this_thread::get_id());
    EXPECT_TRUE(ball->shaded);
    // Shade sets this flag when it runs while the list of updates is still empty, so it catches
    // shading that starts before the preparation is done.
    EXPECT_FALSE(ball->shadedBeforeUpdate);
}

TEST(RendererContext, PointConversionsRelateTheInternalWorldAndObjectFrames) {
    // The probe appends to plain vectors without a lock, so this scene must be rendered with a
    // single thread.
    auto* probe = new FrameProbeMtl;
    Scene s;
    SetStage(s);
    const Point3 centre(10, 5, 20);
    const float scale = 2.0f;
    RenderNode& n = AddSphere(s, _M("ball"), centre, 6.0f, probe);
    // Sets position, rotation and scale together, so the centre has to be given again. The unequal
    // angles keep the object and world axes apart, so mixing up the two frames would show.
    n.SetTransform({centre, {0.3f, 0.2f, 0.9f}, {scale, scale, scale}});
    ASSERT_EQ(RenderOrFail(s, SmallSettings()).width, 80);
    ASSERT_GT(probe->worldPoints.size(), 50u);
    for (size_t i = 0; i < probe->worldPoints.size(); ++i) {
        // The radius of 6 is doubled by the scale in world space and stays 6 in object space. The
        // tolerance allows for flat faces, which lie slightly inside the true sphere.
        EXPECT_NEAR((probe->worldPoints[i] - centre).Length(), 12.0f, 0.3f);
        EXPECT_NEAR(probe->objPoints[i].Length(), 6.0f, 0.15f);
        EXPECT_LT((probe->pObj[i] - probe->objPoints[i]).Length(), 1e-3f);
        EXPECT_LT(probe->back[i].Length(), 1e-3f);
        EXPECT_LT((probe->nodeTM[i] - probe->worldPoints[i]).Length(), 1e-3f);
        // The view direction runs from the eye to the surface, so a normal that faces the viewer
        // gives a product of zero or less.
        EXPECT_LE(probe->viewDots[i], 1e-3f);
        EXPECT_GE(probe->uvw[i].x, 0.0f);
        EXPECT_LE(probe->uvw[i].y, 1.0f);
    }
}

TEST(RendererOutput, GBufferRecordsTheMaterialIdOfTheFirstSurface) {
    auto* ball = new LambertMtl(Color(1, 1, 1));
    ball->gbufId = 7;
    BallScene s(ball);
    Image img = RenderOrFail(s.scene, SmallSettings());
    // Row 30, column 40: 30 x 80 + 40 = 2440, a pixel that the ball covers.
    size_t centre = static_cast<size_t>(img.height / 2) * img.width + img.width / 2;
    EXPECT_EQ(img.nodeIds[centre], 1);
    EXPECT_EQ(img.gbufIds[centre], 7);
    EXPECT_EQ(img.gbufIds[0], 0);
}

// Of a pixel's 3 x 3 samples the middle one names its surface: the G-buffer and node IDs
// are those of one centred sample, also where the ball's edge crosses the pixel.
TEST(RendererOutput, TheCentreSampleNamesThePixelsSurface) {
    auto* ball = new LambertMtl(Color(1, 1, 1));
    ball->gbufId = 7;
    BallScene s(ball);
    const Image one = RenderOrFail(s.scene, SmallSettings());
    RenderSettings r = SmallSettings();
    // An odd number per side is needed for one sample to fall in the middle of the pixel, where
    // the single sample of the other picture lies.
    r.samplesPerSide = 3;
    const Image nine = RenderOrFail(s.scene, r);
    ASSERT_EQ(nine.pixels.size(), one.pixels.size());
    EXPECT_EQ(nine.nodeIds, one.nodeIds);
    EXPECT_EQ(nine.gbufIds, one.gbufIds);
    int blended = 0;  // edge pixels, where the samples see both the ball and the ground
    for (size_t i = 0; i < one.pixels.size(); ++i) blended += !(nine.pixels[i] == one.pixels[i]);
    // Without blended edge pixels the ID checks above would prove little, as all nine samples of a
    // pixel would have met the same surface.
    EXPECT_GT(blended, 20);
}

TEST(RendererSettings, OutOfRangeSettingsAreRefusedWithAReason) {
    struct Case {
        const char* what;
        void (*change)(RenderSettings&, Scene&);
    } cases[] = {
        {"zero width", [](RenderSettings& r, Scene&) { r.width = 0; }},
        {"negative height", [](RenderSettings& r, Scene&) { r.height = -3; }},
        {"negative threads", [](RenderSettings& r, Scene&) { r.threads = -1; }},
        {"depth beyond limit", [](RenderSettings& r, Scene&) { r.maxRayLevel = 65; }},
        {"no samples", [](RenderSettings& r, Scene&) { r.samplesPerSide = 0; }},
        {"flat camera", [](RenderSettings&, Scene& s) { s.camera.fovDegrees = 0.0f; }},
        {"broken mesh",
         [](RenderSettings&, Scene& s) {
             auto m = std::make_shared<Mesh>(MakeSphere(1.0f, 8));
             // The index 100000 lies far beyond the vertices of so coarse a sphere. The face is
             // added after the mesh is built, so nothing else in it is wrong.
             m->faces.push_back({0, 1, 100000});
             s.AddNode(std::make_unique<RenderNode>(_M("bad"), m), nullptr);
         }},
    };
    for (const Case& c : cases) {
        Scene s;
        SetStage(s);
        RenderSettings r = SmallSettings();
        // Each case spoils one thing in a scene and settings that are otherwise valid, so the
        // refusal can come only from that change.
        c.change(r, s);
        Image img;
        std::string error;
        EXPECT_FALSE(Render(s, r, img, nullptr, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(img.pixels.empty()) << c.what;
    }
}

TEST(RenderNodeKeys, TransformsInterpolateBetweenKeysAndHoldOutside) {
    RenderNode n(_M("n"), std::make_shared<Mesh>(MakeSphere(1.0f, 8)));
    n.SetTransform({{0, 0, 0}, {}, {1, 1, 1}}, 0);
    n.SetTransform({{10, 0, 0}, {}, {1, 1, 1}}, 100);
    EXPECT_EQ(n.GetObjectTM(50).GetTrans(), Point3(5, 0, 0));
    EXPECT_EQ(n.GetObjectTM(-20).GetTrans(), Point3(0, 0, 0));
    EXPECT_EQ(n.GetObjectTM(300).GetTrans(), Point3(10, 0, 0));
    // GetObjectTM narrows the interval it is given, so it has to start at FOREVER and be reset
    // before the second query. Between keys the result holds for that instant only; past the last
    // key it holds from 100 onwards.
    Interval v = FOREVER;
    n.GetObjectTM(50, &v);
    EXPECT_EQ(v, Interval(50, 50));
    v = FOREVER;
    n.GetObjectTM(300, &v);
    EXPECT_EQ(v, Interval(100, TIME_PosInfinity));
}

TEST(RenderNodeKeys, KeysAtBothEndsOfTheTimeRangeInterpolateWithoutOverflow) {
    RenderNode n(_M("n"), std::make_shared<Mesh>(MakeSphere(1.0f, 8)));
    // The distance between these two keys is larger than a TimeValue can hold, so a plain
    // subtraction would overflow.
    n.SetTransform({{-10, 0, 0}, {}, {1, 1, 1}}, std::numeric_limits<TimeValue>::min());
    n.SetTransform({{10, 0, 0}, {}, {1, 1, 1}}, std::numeric_limits<TimeValue>::max());
    // Time 0 is practically halfway, where -10 and 10 average to 0; 160 ticks to either side move
    // the position by less than a millionth.
    for (TimeValue t : {-160, 0, 160}) EXPECT_NEAR(n.TransformAt(t).position.x, 0.0f, 1e-4f) << t;
    EXPECT_EQ(n.TransformAt(std::numeric_limits<TimeValue>::min()).position.x, -10.0f);
    EXPECT_EQ(n.TransformAt(std::numeric_limits<TimeValue>::max()).position.x, 10.0f);
}

TEST(RenderNodeKeys, ASavedNodeLoadsAndSavesBackWithExactlyItsKeys) {
    // The class has to be registered before LoadScene, which needs its descriptor to create the
    // Scene again.
    RegisterClassDesc(GetRenderSceneDesc());
    auto scene = MakeRef<Scene>();
    MeshRecipe r{MeshRecipe::Sphere, 1.0f, 0.0f, 8};
    auto node = std::make_unique<RenderNode>(_M("n"), std::make_shared<Mesh>(r.Build()), r);
    node->SetTransform({{1, 0, 0}, {}, {1, 1, 1}}, 1600);
    node->SetTransform({{2, 0, 0}, {}, {1, 1, 1}}, 3200);
    scene->AddNode(std::move(node), nullptr);
    const SceneSaveResult first = SaveScene({scene.get()});
    // The original is released before loading, so the second scene is built from the saved bytes
    // alone.
    scene.reset();
    ASSERT_TRUE(first.ok) << first.error;
    SceneLoadResult loaded = LoadScene(first.bytes);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    // The cast is unchecked and relies on the one root saved above being the Scene.
    auto* again = static_cast<Scene*>(loaded.roots[0]);
    ASSERT_EQ(again->NumNodes(), 1);
    std::vector<TimeValue> times;
    for (const auto& key : again->Node(0).Keys()) times.push_back(key.first);
    EXPECT_EQ(times, (std::vector<TimeValue>{1600, 3200}));
    const SceneSaveResult second = SaveScene({again});
    ASSERT_TRUE(second.ok) << second.error;
    // Equal bytes cover what the list of times does not, such as the transform stored with each
    // key.
    EXPECT_EQ(second.bytes, first.bytes);
}

TEST(Meshes, SphereAndPlaneFaceOutwardWithUnitNormals) {
    Mesh sphere = MakeSphere(3.0f, 16);
    ASSERT_TRUE(sphere.IsValid());
    for (int f = 0; f < static_cast<int>(sphere.faces.size()); ++f) {
        const auto& fc = sphere.faces[f];
        // The sphere is centred on the origin, so a face's centre is also its outward direction,
        // and a positive product means that the winding is right.
        Point3 centre = (sphere.verts[fc[0]] + sphere.verts[fc[1]] + sphere.verts[fc[2]]) / 3.0f;
        EXPECT_GT(DotProd(sphere.FaceNormal(f), centre), 0.0f) << f;
    }
    for (size_t i = 0; i < sphere.verts.size(); ++i) {
        EXPECT_NEAR(sphere.normals[i].Length(), 1.0f, 1e-5f);
        EXPECT_GT(DotProd(sphere.normals[i], sphere.verts[i]), 0.0f);
    }
    Mesh plane = MakePlane(4.0f, 2.0f, 2);
    ASSERT_TRUE(plane.IsValid());
    for (int f = 0; f < static_cast<int>(plane.faces.size()); ++f)
        EXPECT_EQ(plane.FaceNormal(f), Point3(0, 0, 1));
    Box3 b = plane.Bounds();
    // The plane is centred too, so the sizes 4 and 2 give half extents of 2 and 1.
    EXPECT_EQ(b.pmin, Point3(-2, -1, 0));
    EXPECT_EQ(b.pmax, Point3(2, 1, 0));
    // A negative radius or zero segments yields an empty mesh, which callers have to check for
    // themselves.
    EXPECT_TRUE(MakeSphere(-1.0f, 16).verts.empty());
    EXPECT_TRUE(MakePlane(1.0f, 1.0f, 0).verts.empty());
}
