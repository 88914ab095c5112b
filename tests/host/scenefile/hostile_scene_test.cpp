// Sound scenes of the real classes made hostile by one changed field: each loads to a
// one-line error naming the object and the reference, or loads and renders.
#include "scene_edit.h"

#include <hostapp/core/ref_ptr.h>
#include <hostapp/core/class_directory.h>
#include <hostapp/plugins/plugin_library.h>
#include <hostapp/render/mirror_mtl.h>
#include <hostapp/render/renderer.h>
#include <hostapp/render/shading_work.h>
#include <hostapp/scenefile/scene_file.h>
#include <sdk/bitmap.h>
#include <sdk/stdmat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

constexpr Class_ID kGrainfield(0x7C904D20, 0x05233275);
constexpr Class_ID kOvercoat(0x624D6FC7, 0x11B75EC3);
constexpr Class_ID kUnknown(0x7E57DEAD, 0x00000001);

class HostileScene : public ::testing::Test {
protected:
    // Registers the built-in classes and loads the plug-ins once for all tests of the suite.
    // LoadFolder answers with what it skipped, and each entry becomes a failure, so a plug-in that
    // does not load is reported here as well as by the tests that need its classes.
    static void SetUpTestSuite() {
        RegisterClassDesc(GetStdMtlDesc());
        RegisterClassDesc(GetBitmapTexDesc());
        RegisterClassDesc(render::GetMirrorMtlDesc());
        RegisterClassDesc(render::GetRenderSceneDesc());
        plugins = std::make_unique<PluginSet>();
        for (const std::string& skipped : plugins->LoadFolder(DefaultPluginFolder()))
            ADD_FAILURE() << skipped;
    }
    // The set is a static member; resetting it here drops it right after the last test and not at
    // program exit.
    static void TearDownTestSuite() { plugins.reset(); }
    // Answers null when the class is not registered. Create returns an untyped pointer, so it is
    // first cast to Animatable and then down to ReferenceTarget; going straight to ReferenceTarget
    // would skip any pointer adjustment between the two.
    static ReferenceTarget* Make(SClass_ID sc, Class_ID id) {
        ClassDesc* cd = FindClassDesc(sc, id);
        return cd ? static_cast<ReferenceTarget*>(static_cast<Animatable*>(cd->Create(FALSE)))
                  : nullptr;
    }

    // Node 0: Overcoat over a standard material whose diffuse map is Grainfield A, whose
    // first map is Grainfield B. Node 1: a plain standard material.
    static std::vector<std::uint8_t> SavedScene() {
        auto* a = static_cast<Texmap*>(Make(TEXMAP_CLASS_ID, kGrainfield));
        auto* b = static_cast<Texmap*>(Make(TEXMAP_CLASS_ID, kGrainfield));
        auto* over = static_cast<Mtl*>(Make(MATERIAL_CLASS_ID, kOvercoat));
        EXPECT_TRUE(a && b && over);
        // An empty result tells the caller that a plug-in class was not there; the tests check for
        // it or fail to parse it.
        if (!a || !b || !over) return {};
        a->SetSubTexmap(0, b);
        StdMat* under = NewDefaultStdMat();
        under->SetSubTexmap(ID_DI, a);
        over->SetSubMtl(0, under);
        RefPtr<render::Scene> scene = MakeRef<render::Scene>();
        scene->camera.position = Point3(0, -60, 0);
        scene->lights.push_back({});
        for (int i = 0; i < 2; ++i) {
            render::MeshRecipe r{render::MeshRecipe::Sphere, 15.0f, 0.0f, 12};
            auto node = std::make_unique<render::RenderNode>(
                i ? _M("plain") : _M("coated"), std::make_shared<render::Mesh>(r.Build()), r);
            node->SetTransform({{i ? 20.0f : -20.0f, 0, 0}, {}, {1, 1, 1}});
            scene->AddNode(std::move(node), i ? static_cast<Mtl*>(NewDefaultStdMat()) : over);
        }
        SceneSaveResult saved = SaveScene({scene.get()});
        EXPECT_TRUE(saved.ok) << saved.error;
        // The scene can go before the bytes are used, because the tests work on the saved form
        // alone.
        scene.reset();
        return saved.bytes;
    }

    // A node under a standard material whose diffuse map is the first of `levels` Grainfield
    // maps, each holding the next in both its map slots: 2^levels evaluations per sample.
    static RefPtr<render::Scene> DiamondScene(int levels) {
        std::vector<Texmap*> maps;
        for (int i = 0; i < levels; ++i)
            maps.push_back(static_cast<Texmap*>(Make(TEXMAP_CLASS_ID, kGrainfield)));
        // Links each map to the next, so the last one holds nothing. With three levels the maps
        // are evaluated 1 + 2 + 4 times, and the material adds one, giving 8. The number of
        // objects grows by one per level while the work doubles.
        for (int i = 0; i + 1 < levels; ++i) {
            maps[static_cast<size_t>(i)]->SetSubTexmap(0, maps[static_cast<size_t>(i) + 1]);
            maps[static_cast<size_t>(i)]->SetSubTexmap(1, maps[static_cast<size_t>(i) + 1]);
        }
        StdMat* mtl = NewDefaultStdMat();
        mtl->SetSubTexmap(ID_DI, maps.front());
        auto scene = MakeRef<render::Scene>();
        scene->camera.position = Point3(0, -60, 0);
        render::MeshRecipe r{render::MeshRecipe::Sphere, 15.0f, 0.0f, 12};
        scene->AddNode(std::make_unique<render::RenderNode>(
                           _M("ball"), std::make_shared<render::Mesh>(r.Build()), r),
                       mtl);
        return scene;
    }

    // Shared by the tests of the suite, as loading the plug-ins is done once.
    static std::unique_ptr<PluginSet> plugins;
};

std::unique_ptr<PluginSet> HostileScene::plugins;

// Positions in SceneEdit::objects. The ones found through Held are -1 when the reference is not
// there.
struct Indices {
    int scene, over, under, plain, a, b;
};

// The object that the first reference of `of` to a `superClass` refers to, or -1.
int Held(const SceneEdit& e, int of, SClass_ID superClass) {
    // Passes a failed lookup on, so calls can be nested without a check between them.
    if (of < 0) return -1;
    int slot = e.SlotHolding(of, superClass);
    return slot < 0 ? -1 : e.objects[static_cast<size_t>(of)].refs[static_cast<size_t>(slot)];
}

// Walks from the root scene down to both Grainfields. It relies on the scene's references starting
// with the two node materials in the order the nodes were added: the Overcoat first, then the
// plain material.
Indices Locate(const SceneEdit& e) {
    Indices ix{};
    ix.scene = e.roots.at(0);
    const auto& nodes = e.objects[static_cast<size_t>(ix.scene)].refs;
    ix.over = nodes.at(0);
    ix.plain = nodes.at(1);
    ix.under = Held(e, ix.over, MATERIAL_CLASS_ID);
    ix.a = Held(e, ix.under, TEXMAP_CLASS_ID);
    ix.b = Held(e, ix.a, TEXMAP_CLASS_ID);
    return ix;
}

TEST_F(HostileScene, EachWrongReferenceIsRefusedOrRendersAsDocumented) {
    const std::vector<std::uint8_t> saved = SavedScene();
    ASSERT_FALSE(saved.empty());
    struct Case {
        const char* name;
        // Changes one field; answers the object and reference named by the error (-1: none).
        std::function<std::pair<int, int>(SceneEdit&, const Indices&)> edit;
        bool loads;
    };
    // Redirects the first reference of an object that holds the given super class; -1 empties it.
    // It answers the object and slot, which is what the loader's error must name. When there is no
    // such reference it records a failure and changes nothing.
    auto setRef = [](SceneEdit& e, int of, SClass_ID holding, std::int32_t to) {
        int slot = e.SlotHolding(of, holding);
        EXPECT_GE(slot, 0);
        if (slot >= 0) e.objects[static_cast<size_t>(of)].refs[static_cast<size_t>(slot)] = to;
        return std::pair{of, slot};
    };
    const Case cases[] = {
        {"Grainfield without its block",
         [&](SceneEdit& e, const Indices& x) {
             return setRef(e, x.a, PARAMETER_BLOCK_CLASS_ID, -1);
         },
         false},
        {"Grainfield without its coordinates stage",
         [&](SceneEdit& e, const Indices& x) { return setRef(e, x.a, XYZGEN_CLASS_ID, -1); },
         false},
        {"Grainfield without its output stage",
         [&](SceneEdit& e, const Indices& x) { return setRef(e, x.a, TEXOUTPUT_CLASS_ID, -1); },
         false},
        {"Grainfield's block of a class the host does not know",
         [&](SceneEdit& e, const Indices& x) {
             int block = Held(e, x.a, PARAMETER_BLOCK_CLASS_ID);
             // The error has to name the Grainfield and its slot, not the block, because the
             // holder is what cannot do without it. The pair is taken before the block's class is
             // changed.
             auto named = std::pair{x.a, e.SlotHolding(x.a, PARAMETER_BLOCK_CLASS_ID)};
             e.objects[static_cast<size_t>(block)].classID = kUnknown;
             return named;
         },
         false},
        {"coordinates stage without its block",
         [&](SceneEdit& e, const Indices& x) {
             // The stage is the object edited here, so the error must name the stage and not the
             // Grainfield above it.
             return setRef(e, Held(e, x.a, XYZGEN_CLASS_ID), PARAMETER_BLOCK_CLASS_ID, -1);
         },
         false},
        {"coordinates stage whose block is an output stage",
         [&](SceneEdit& e, const Indices& x) {
             // The new target is a real object of the file, taken from the other Grainfield, so
             // the index is valid and just its kind is wrong.
             return setRef(e, Held(e, x.a, XYZGEN_CLASS_ID), PARAMETER_BLOCK_CLASS_ID,
                           Held(e, x.b, TEXOUTPUT_CLASS_ID));
         },
         false},
        {"output stage whose block is a coordinates stage",
         [&](SceneEdit& e, const Indices& x) {
             return setRef(e, Held(e, x.a, TEXOUTPUT_CLASS_ID), PARAMETER_BLOCK_CLASS_ID,
                           Held(e, x.b, XYZGEN_CLASS_ID));
         },
         false},
        {"Overcoat's block is a Grainfield",
         [&](SceneEdit& e, const Indices& x) {
             return setRef(e, x.over, PARAMETER_BLOCK_CLASS_ID, x.b);
         },
         false},
        {"standard material's block is a Grainfield",
         [&](SceneEdit& e, const Indices& x) {
             return setRef(e, x.plain, PARAMETER_BLOCK_CLASS_ID, x.b);
         },
         false},
        {"Grainfield's block is a material",
         [&](SceneEdit& e, const Indices& x) {
             return setRef(e, x.a, PARAMETER_BLOCK_CLASS_ID, x.plain);
         },
         false},
        {"Grainfield's map is a material",
         [&](SceneEdit& e, const Indices& x) { return setRef(e, x.a, TEXMAP_CLASS_ID, x.plain); },
         false},
        {"Overcoat's sub-material is a texmap",
         [&](SceneEdit& e, const Indices& x) { return setRef(e, x.over, MATERIAL_CLASS_ID, x.b); },
         false},
        {"a node's material is a texmap",
         [&](SceneEdit& e, const Indices& x) { return setRef(e, x.scene, MATERIAL_CLASS_ID, x.b); },
         false},
        {"Overcoat without its sub-material renders without that step",
         [&](SceneEdit& e, const Indices& x) { return setRef(e, x.over, MATERIAL_CLASS_ID, -1); },
         true},
        {"Grainfield's map of a class the host does not know renders without it",
         [&](SceneEdit& e, const Indices& x) {
             // Only the map's class changes; the reference to it stays in place. A map is optional
             // where a block is not, so the scene is expected to load without it.
             e.objects[static_cast<size_t>(x.b)].classID = kUnknown;
             // No error is expected, so this pair is not looked at when the load succeeds.
             return std::pair{-1, -1};
         },
         true},
        {"the unchanged scene",
         [&](SceneEdit&, const Indices&) {
             return std::pair{-1, -1};
         },
         true},
    };
    for (const Case& c : cases) {
        // Parsed afresh for each case, so one case's change does not carry over into the next.
        std::optional<SceneEdit> edit = SceneEdit::Parse(saved);
        ASSERT_TRUE(edit);
        const Indices x = Locate(*edit);
        // The edits index objects by these positions, so a scene of another shape must stop the
        // test before any of them runs.
        ASSERT_TRUE(x.over >= 0 && x.a >= 0 && x.b >= 0 && x.under >= 0 && x.plain >= 0);
        const auto [object, slot] = c.edit(*edit, x);
        SceneLoadResult r = LoadScene(edit->Bytes());
        EXPECT_EQ(r.ok, c.loads) << c.name << ": " << r.error;
        if (!r.ok) {
            EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.name;
            const std::string named = "object " + std::to_string(object);
            EXPECT_NE(r.error.find(named), std::string::npos) << c.name << ": " << r.error;
            // The colon closes the number: without it, reference 1 would also be found in
            // reference 12.
            EXPECT_NE(r.error.find("reference " + std::to_string(slot) + ":"), std::string::npos)
                << c.name << ": " << r.error;
            continue;
        }
        // The root is cast and rendered below, so there must be exactly one.
        ASSERT_EQ(r.roots.size(), 1u) << c.name;
        auto* scene = static_cast<render::Scene*>(r.roots[0]);
        render::RenderSettings settings;
        settings.width = settings.height = 16;
        // Two threads, so the altered scene is also shaded in parallel.
        settings.threads = 2;
        render::Image image;
        std::string error;
        EXPECT_TRUE(render::Render(*scene, settings, image, nullptr, &error)) << c.name << error;
    }
}

// A chain of `length` Grainfields from A on: B's first map is a copy of B, and so on.
void ChainGrainfields(SceneEdit& e, int length) {
    const Indices x = Locate(e);
    // The slot is looked up on A, because B's own map slot is still empty and a search by super
    // class would not find it. Both are Grainfields, so the slot number is the same.
    const int mapSlot = e.SlotHolding(x.a, TEXMAP_CLASS_ID);
    // A already points to B and stays as it is, so the list starts at B. For a length of 4, two
    // copies are appended, and A, B and the copies make the four.
    std::vector<int> chain{x.b};
    // Copied while B still maps nothing, then linked.
    for (int k = 2; k < length; ++k) chain.push_back(e.AppendCopyOf(x.b));
    for (size_t k = 0; k + 1 < chain.size(); ++k)
        e.objects[static_cast<size_t>(chain[k])].refs[static_cast<size_t>(mapSlot)] = chain[k + 1];
}

// Appends copies of the scene's first node until it has `count` nodes, with `segments`.
void ManyNodes(SceneEdit& e, int count, std::int32_t segments) {
    auto& data = e.objects[static_cast<size_t>(e.roots.at(0))].data;
    // Sets the segment count in the recipe of both existing nodes, as it stands after three 4-byte
    // fields, 12 bytes into the chunk's content. This happens before the first node is copied, so
    // the copies carry the new count. The size of the data does not change, so the offsets stay
    // valid.
    for (size_t recipe : SceneEdit::ChunksAt(data, {0x0140, 0x0142}))
        WriteLE32(static_cast<std::uint32_t>(segments), data.data() + recipe + 12);
    // ChunksAt answers where a chunk's content begins; its header of a 2-byte id and a 4-byte
    // length lies 6 bytes before.
    const size_t node = SceneEdit::ChunksAt(data, {0x0140}).at(0) - 6;
    // The node's chunk is copied out whole, header included, with the length read from offset 2 of
    // that header. A separate copy is needed because appending to data may move its storage.
    const std::vector<std::uint8_t> chunk(
        data.begin() + static_cast<std::ptrdiff_t>(node),
        data.begin() + static_cast<std::ptrdiff_t>(node + 6 + ReadLE32(data.data() + node + 2)));
    // Starts at 2 because the saved scene has two nodes already.
    for (int i = 2; i < count; ++i) data.insert(data.end(), chunk.begin(), chunk.end());
}

// Runs body in a child process allowed `extra` bytes of address space beyond what this
// process has mapped, and expects it to answer true. Under AddressSanitizer (whose shadow
// memory cannot live under such a limit) and on Windows, body runs here, unlimited.
void ExpectWithinAddressSpace(std::size_t extra, const std::function<bool()>& body) {
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__)
    (void)extra;
    EXPECT_TRUE(body());
#else
    // The first number in statm is the size of the process in pages. RLIMIT_AS covers the whole
    // address space and not just growth, so what is mapped already has to be part of the limit.
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    // Zero means the size could not be read, and a limit computed from it would be far too low.
    ASSERT_GT(pages, 0);
    // With 50000 pages of 4096 bytes and 512 MiB extra, the limit is 204800000 + 536870912 =
    // 741670912 bytes.
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                         static_cast<rlim_t>(extra);
    // Empties the output buffers before the fork, so that text still waiting in them is not
    // printed by both processes.
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code alone: 0 for true, 1 for false, 3 if the limit could
    // not be set. Failures recorded by test macros in body would not reach the parent. Ending with
    // _exit keeps the child from running the test program's own shutdown.
    if (child == 0) {
        rlimit rl{limit, limit};
        if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(3);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A crash under the limit ends the child by signal and has no exit code, so it is told apart
    // before the code is read.
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

TEST_F(HostileScene, SmallFilesAskingForTooMuchAreRefusedInOneLine) {
    const std::vector<std::uint8_t> saved = SavedScene();
    ASSERT_FALSE(saved.empty());
    struct Case {
        const char* name;
        std::function<void(SceneEdit&)> edit;
        const char* error;
    };
    // The counts in the errors show that checking stops at the first value past the limit: 6000
    // nodes are reported as 4097, and 10013696 triangles is not a multiple of 5000, so it is a
    // running total. The last chain is one map longer than the one
    // TheDeepestChainAllowedLoadsRendersAndFrees accepts.
    const Case cases[] = {
        {"a mesh of 1024 segments", [](SceneEdit& e) { ManyNodes(e, 2, 1024); },
         "Render Scene): scene: 1024 segments in a mesh, the limit is 256"},
        {"5000 nodes of the largest mesh", [](SceneEdit& e) { ManyNodes(e, 5000, 256); },
         "Render Scene): scene: 10013696 triangles, the limit is 10000000"},
        {"6000 nodes of a small mesh", [](SceneEdit& e) { ManyNodes(e, 6000, 3); },
         "Render Scene): scene: 4097 nodes, the limit is 4096"},
        {"a chain of 3500 Grainfields", [](SceneEdit& e) { ChainGrainfields(e, 3500); },
         "too many objects"},
        {"a chain of Grainfields one too deep",
         [](SceneEdit& e) { ChainGrainfields(e, SCENE_MAX_REFERENCE_DEPTH - 4); },
         "references nested too deep"},
    };
    for (const Case& c : cases) {
        std::optional<SceneEdit> edit = SceneEdit::Parse(saved);
        ASSERT_TRUE(edit);
        c.edit(*edit);
        // Built before the limit is measured, so the memory of the file itself is not taken from
        // the allowance for loading it.
        const std::vector<std::uint8_t> bytes = edit->Bytes();
        ExpectWithinAddressSpace(std::size_t{512} << 20, [&] {
            SceneLoadResult r = LoadScene(bytes);
            // Failing to load is not enough: the expected reason must be given, and on a single
            // line.
            const bool refused = !r.ok && r.error.find(c.error) != std::string::npos &&
                                 r.error.find('\n') == std::string::npos;
            // The child's exit code cannot carry the text, so the actual error goes to stderr for
            // whoever reads the log.
            if (!refused) std::fprintf(stderr, "%s: %s\n", c.name, r.error.c_str());
            return refused;
        });
    }
}

TEST_F(HostileScene, MapsHoldingTheNextTwiceArePastTheShadingWorkLimit) {
    struct Case {
        int levels;
        // The limit of 4096 is 2 to the power 12, so 12 levels just pass and 13, with 8192
        // evaluations, do not. At 95 levels the count is beyond a 64-bit integer, and working it
        // out by visiting each path would not end.
        bool allowed;
    } cases[] = {{5, true}, {12, true}, {13, false}, {95, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        RefPtr<render::Scene> scene = DiamondScene(c.levels);
        // A power of two is exact in a double even at 95 levels, so plain equality is right here.
        EXPECT_EQ(render::ShadeEvaluationsPerSample(*scene), std::ldexp(1.0, c.levels));
        render::RenderSettings settings;
        settings.width = 8;
        settings.height = 6;
        render::Image image;
        std::string error;
        EXPECT_EQ(render::Render(*scene, settings, image, nullptr, &error), c.allowed) << error;
        // Saving is expected to succeed for the refused scenes too, so that the same scene can
        // test the limit in the loader after it has tested the one in the renderer.
        const SceneSaveResult saved = SaveScene({scene.get()});
        scene.reset();
        ASSERT_TRUE(saved.ok) << saved.error;
        SceneLoadResult loaded = LoadScene(saved.bytes);
        EXPECT_EQ(loaded.ok, c.allowed) << loaded.error;
        // Lets go of the loaded roots; the error text is still needed below.
        loaded.roots.Clear();
        // The renderer and the loader must refuse with the same reason. Allowed scenes leave
        // nothing to compare and are passed over.
        for (const std::string& refusal : {error, loaded.error}) {
            if (c.allowed) continue;
            EXPECT_NE(refusal.find("map and material evaluations; the limit is 4096"),
                      std::string::npos)
                << refusal;
            EXPECT_EQ(refusal.find('\n'), std::string::npos);
        }
    }
}

TEST_F(HostileScene, TheDeepestChainAllowedLoadsRendersAndFrees) {
    std::optional<SceneEdit> edit = SceneEdit::Parse(SavedScene());
    ASSERT_TRUE(edit);
    // Scene, Overcoat and standard material above the chain; a stage and its block below.
    ChainGrainfields(*edit, SCENE_MAX_REFERENCE_DEPTH - 5);
    // The chain takes all but 5 of the allowed depth, and the three objects above it and two below
    // use up the rest, so one more map would be refused.
    SceneLoadResult r = LoadScene(edit->Bytes());
    ASSERT_TRUE(r.ok) << r.error;
    render::RenderSettings settings;
    settings.width = settings.height = 16;
    render::Image image;
    std::string error;
    // Rendering has to follow the chain to its end. The loaded result goes out of scope after this
    // check, so trouble in freeing so deep a chain would show as a crash and not as a failed
    // expectation.
    EXPECT_TRUE(
        render::Render(*static_cast<render::Scene*>(r.roots[0]), settings, image, nullptr, &error))
        << error;
}

}  // namespace
