/*
 * Saves small graphs of SceneTestNode objects, or writes chunk streams by hand, and checks what
 * the loader makes of them: the same graph back, or a refusal with an error. The Scene fixture
 * ties the tests together through the static counter SceneTestNode::live, which must be back at
 * zero once originals and loaded roots are gone. SmallGraph supplies sound bytes for the
 * round-trip, truncation and bit-flip tests, while SceneBuilder puts chunks together directly.
 * Subclasses of SceneTestNode, registered inside their tests, cover slot kinds and post-load
 * callbacks.
 */
#include "scene_test_classes.h"

#include <hostapp/core/ref_ptr.h>
#include <hostapp/io/safe_write.h>
#include <hostapp/scenefile/scene_file.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

namespace {

class Scene : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterSceneTestClasses();
        // live is static and outlasts each test, so it is zeroed here to keep one test's leak from
        // failing the next.
        SceneTestNode::live = 0;
    }
    // Runs after the test body's locals are destroyed, so results and RefPtrs still in scope at
    // the end of a test have released their objects by now.
    void TearDown() override { EXPECT_EQ(SceneTestNode::live, 0) << "objects leaked"; }

    // top -> (left, right, block); left -> right; right -> (nothing, nothing, block).
    std::vector<std::uint8_t> SmallGraph() {
        RefPtr<SceneTestNode> top = MakeRef<SceneTestNode>();
        auto* left = new SceneTestNode();
        auto* right = new SceneTestNode();
        top->value = 1;
        top->name = _M("top");
        left->value = -2;
        right->value = 3;
        right->name = _M("\u00e9");
        top->ReplaceReference(0, left);  // top holds left and right from here
        top->ReplaceReference(1, right);
        left->ReplaceReference(0, right);
        top->Block()->SetValue(0, 0, 0.5f);
        right->Block()->SetAnimated(1);
        // Black at time 0 and white at 100 make time 50 half grey, a value the round trip can only
        // get if both keys survive.
        right->Block()->SetValue(1, 0, Color(0, 0, 0));
        right->Block()->SetValue(1, 100, Color(1, 1, 1));
        // A null root and a root also reachable from top are put in on purpose: loading must keep
        // the empty place and not make right twice.
        SceneSaveResult saved = SaveScene({top.get(), nullptr, right});
        EXPECT_TRUE(saved.ok) << saved.error;
        // The originals go before the bytes are returned, so they cannot blur later counts of
        // loaded objects.
        top.reset();
        EXPECT_EQ(SceneTestNode::live, 0);
        return saved.bytes;
    }
};

TEST_F(Scene, SmallGraphRoundTrips) {
    auto bytes = SmallGraph();
    SceneLoadResult loaded = LoadScene(bytes);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_FALSE(loaded.obsolete);
    EXPECT_EQ(loaded.skippedObjects, 0);
    ASSERT_EQ(loaded.roots.size(), 3u);
    EXPECT_EQ(loaded.roots[1], nullptr);
    auto* top = static_cast<SceneTestNode*>(loaded.roots[0]);
    auto* right = static_cast<SceneTestNode*>(loaded.roots[2]);
    ASSERT_NE(top, nullptr);
    auto* left = static_cast<SceneTestNode*>(top->refs[0]);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(top->refs[1], right);
    EXPECT_EQ(left->refs[0], right) << "a shared object loads once";
    EXPECT_EQ(right->refs[0], nullptr);
    // top, left and right; a second copy of right for its root or for left would make it more.
    EXPECT_EQ(SceneTestNode::live, 3);
    EXPECT_EQ(top->value, 1);
    EXPECT_EQ(top->name, MSTR(_M("top")));
    EXPECT_EQ(left->value, -2);
    EXPECT_EQ(right->name, MSTR(_M("\u00e9")));
    EXPECT_EQ(top->Block()->GetFloat(0), 0.5f) << "the loaded block replaced the constructor's";
    EXPECT_EQ(right->Block()->NumKeys(1), 2);
    EXPECT_EQ(right->Block()->GetColor(1, 50), Color(0.5f, 0.5f, 0.5f));
    EXPECT_NE(top->Block(), right->Block());
    loaded.roots.Clear();
    EXPECT_TRUE(loaded.roots.empty());
    EXPECT_EQ(SceneTestNode::live, 0) << "shared by two roots, freed once";
}

TEST_F(Scene, RootsOwnerSharesARootHandedOn) {
    SceneLoadResult loaded = LoadScene(SmallGraph());
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ReferenceTarget* right = loaded.roots[2];
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(loaded.roots[3], nullptr) << "past the end";
    RefPtr<SceneTestNode> keeper = MakeRef<SceneTestNode>();
    ASSERT_EQ(keeper->ReplaceReference(0, right), REF_SUCCEED);
    loaded.roots.Clear();
    // keeper and right remain; top goes with its root, and left with top, its one holder.
    EXPECT_EQ(SceneTestNode::live, 2) << "the root another maker holds stays";
    EXPECT_EQ(keeper->refs[0], right);
    keeper.reset();
    EXPECT_EQ(SceneTestNode::live, 0);

    // A root deleted while owned reads as null, and is not deleted again.
    SceneLoadResult again = LoadScene(SmallGraph());
    ASSERT_TRUE(again.ok) << again.error;
    // left goes with top, while right is still held by its own root entry, which leaves one object
    // alive.
    again.roots[0]->DeleteMe();
    EXPECT_EQ(again.roots[0], nullptr);
    EXPECT_EQ(SceneTestNode::live, 1) << "right stays a root";
}

// A block of the class's version and size whose types changed: the refusal names each
// parameter that differs, with the file's type and the class's.
TEST_F(Scene, ABlockWhoseTypesChangedIsRefusedNamingTheParameterAndBothTypes) {
    RefPtr<SceneTestNode> node = MakeRef<SceneTestNode>();
    static ParamBlockDescID changed[] = {{TYPE_INT, nullptr, TRUE, 0},
                                         {TYPE_POINT3, nullptr, TRUE, 1}};
    // Takes the place of the block the constructor made. Version and count match the class, so
    // only the comparison of types can refuse it.
    node->ReplaceReference(SceneTestNode::kBlockRef, CreateParameterBlock(changed, 2, 1));
    const SceneSaveResult saved = SaveScene({node.get()});
    node.reset();
    ASSERT_TRUE(saved.ok) << saved.error;
    SceneLoadResult loaded = LoadScene(saved.bytes);
    EXPECT_FALSE(loaded.ok);
    EXPECT_NE(loaded.error.find("(version 1 with 2 parameters): parameter 0 is an integer in the "
                                "file, a float in the class, parameter 1 is a point in the file, "
                                "a colour in the class"),
              std::string::npos)
        << loaded.error;
    loaded.roots.Clear();
}

TEST_F(Scene, FileFormRoundTrips) {
    RefPtr<SceneTestNode> node = MakeRef<SceneTestNode>();
    node->value = 77;
    auto path = std::filesystem::temp_directory_path() /
                ("scene_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 ".drxs");
    SceneSaveResult saved = SaveSceneFile(path, {node.get()});
    node.reset();
    ASSERT_TRUE(saved.ok) << saved.error;
    SceneLoadResult loaded = LoadSceneFile(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(static_cast<SceneTestNode*>(loaded.roots[0])->value, 77);
    EXPECT_FALSE(LoadSceneFile(path).ok);
}

TEST_F(Scene, AFailedSaveKeepsThePreviousFile) {
#if defined(_WIN32)
    GTEST_SKIP() << "a file size limit for the process is a POSIX facility";
#else
    // The process ID keeps test processes running side by side off each other's file and out of
    // the directory scan below.
    const auto path = std::filesystem::temp_directory_path() /
                      ("scene_failed_save_" + std::to_string(getpid()) + ".drxs");
    auto node = MakeRef<SceneTestNode>();
    node->value = 5;
    ASSERT_TRUE(SaveSceneFile(path, {node.get()}).ok);
    const auto oldSize = std::filesystem::file_size(path);
    // The new scene is larger than the file size limit set for the save.
    node->value = 6;
    // 4000 characters take at least 4000 bytes, far beyond the 64 the limit below allows on top of
    // the old size.
    node->name = MSTR(std::basic_string<MCHAR>(4000, MCHAR{0x78}).c_str());
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Only the soft limit is lowered; an unprivileged process may raise it again as far as the
    // untouched hard limit.
    rlimit small = before;
    small.rlim_cur = static_cast<rlim_t>(oldSize + 64);
    // By default SIGXFSZ ends the process. Ignored, it lets the oversized write return an error
    // that the save can report.
    auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const SceneSaveResult saved = SaveSceneFile(path, {node.get()});
    // The limit covers every file the process writes, so it is lifted straight after the save,
    // with no ASSERT in between that could return early and leave it in force.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    node.reset();
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find(path.string()), std::string::npos) << saved.error;
    EXPECT_EQ(std::filesystem::file_size(path), oldSize);
    SceneLoadResult loaded = LoadSceneFile(path);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(static_cast<SceneTestNode*>(loaded.roots[0])->value, 5);
    for (const auto& e : std::filesystem::directory_iterator(path.parent_path()))
        EXPECT_FALSE(io::IsTemporaryNameOf(e.path().filename().string(), path.filename().string()))
            << "the partial file is left: " << e.path();
    std::filesystem::remove(path);
#endif
}

TEST_F(Scene, EveryTruncationFailsCleanly) {
    auto bytes = SmallGraph();
    // Stops short of the full size, as the whole file would load. n = 0 covers empty input.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SceneLoadResult r = LoadScene(bytes.data(), n);
        EXPECT_FALSE(r.ok) << n << " of " << bytes.size() << " bytes";
        EXPECT_FALSE(r.error.empty());
        EXPECT_TRUE(r.roots.empty());
        ASSERT_EQ(SceneTestNode::live, 0) << "freed after failing at " << n;
    }
}

TEST_F(Scene, DamagedBytesNeverCrashOrLeak) {
    auto bytes = SmallGraph();
    for (size_t i = 0; i < bytes.size(); ++i) {
        // 0xFF inverts the byte, 0x01 changes its lowest bit and 0x80 its highest: 0x06 becomes
        // 0xF9, 0x07 and 0x86. Lengths and indices thus turn slightly or wildly wrong.
        for (std::uint8_t flip : {std::uint8_t{0xFF}, std::uint8_t{0x01}, std::uint8_t{0x80}}) {
            auto damaged = bytes;
            damaged[i] ^= flip;
            // r.ok is left unchecked, because a flip inside a stored value can still give a valid
            // file.
            SceneLoadResult r = LoadScene(damaged);
            r.roots.Clear();
            ASSERT_EQ(SceneTestNode::live, 0) << "byte " << i;
        }
    }
}

// Builds scene files by hand, for the shapes our own saver never writes.
struct SceneBuilder {
    // The caller opens and closes the outer SCENE_CHUNK around the calls, which append in the
    // order made; the first Object call thus gets index 0, the second index 1.
    MemorySave out;
    void U32s(USHORT_ID id, std::initializer_list<std::uint32_t> words) {
        std::vector<std::uint8_t> b;
        for (std::uint32_t w : words) {
            for (int s = 0; s < 32; s += 8) b.push_back(static_cast<std::uint8_t>(w >> s));
        }
        ULONG n;
        out.BeginChunk(id);
        out.Write(b.data(), static_cast<ULONG>(b.size()), &n);
        out.EndChunk();
    }
    void Header(std::uint32_t magic = SCENE_MAGIC, std::uint32_t version = SCENE_FORMAT_VERSION) {
        U32s(SCENE_HEADER_CHUNK, {magic, version});
    }
    void Object(Class_ID cid, std::initializer_list<std::uint32_t> refs,
                SClass_ID sclass = REF_TARGET_CLASS_ID) {
        out.BeginChunk(SCENE_OBJECT_CHUNK);
        U32s(SCENE_OBJECT_CLASS_CHUNK, {sclass, cid.PartA(), cid.PartB()});
        // The count always agrees with the list here; a false count has to be written through
        // U32s. No data chunk is written for the object.
        std::vector<std::uint32_t> list{static_cast<std::uint32_t>(refs.size())};
        list.insert(list.end(), refs.begin(), refs.end());
        out.BeginChunk(SCENE_OBJECT_REFS_CHUNK);
        for (std::uint32_t w : list) {
            ULONG n;
            out.Write(&w, 4, &n);
        }
        out.EndChunk();
        out.EndChunk();
    }
};

// -1 when read as a signed index, which stands for no object.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

TEST_F(Scene, HostileStructuresAreRefused) {
    const Class_ID node = SceneTestNode::kClassID;
    const Class_ID unknown(0x7E57DEADu, 0);
    struct Case {
        const char* name;
        std::function<void(SceneBuilder&)> build;
        bool ok;
        // Compared only for loads that succeed; a refused one must report 0.
        int skipped;
        const char* error = nullptr;  // part of the one-line error, when given
    };
    const SClass_ID blockClass = PARAMETER_BLOCK_CLASS_ID;
    const Case cases[] = {
        {"valid pair",
         [&](SceneBuilder& b) {
             b.Header();
             // Refers forward to object 1. The list ends before the block's slot, which leaves the
             // constructor's block in place.
             b.Object(node, {1});
             b.Object(node, {});
             b.U32s(SCENE_ROOTS_CHUNK, {1, 0});
         },
         true, 0},
        {"wrong magic", [&](SceneBuilder& b) { b.Header(0x1234); }, false, 0},
        {"newer format", [&](SceneBuilder& b) { b.Header(SCENE_MAGIC, SCENE_FORMAT_VERSION + 1); },
         false, 0},
        {"object before header",
         [&](SceneBuilder& b) {
             b.Object(node, {});
             b.Header();
         },
         false, 0},
        {"root index past the table",
         [&](SceneBuilder& b) {
             b.Header();
             b.Object(node, {});
             b.U32s(SCENE_ROOTS_CHUNK, {1, 1});
         },
         false, 0},
        {"negative root index",
         [&](SceneBuilder& b) {
             b.Header();
             b.Object(node, {});
             // -2 as a signed index; -1 alone means none.
             b.U32s(SCENE_ROOTS_CHUNK, {1, 0xFFFFFFFEu});
         },
         false, 0},
        {"reference index past the table",
         [&](SceneBuilder& b) {
             b.Header();
             b.Object(node, {5});
             b.U32s(SCENE_ROOTS_CHUNK, {1, 0});
         },
         false, 0},
        {"self reference",
         [&](SceneBuilder& b) {
             b.Header();
             b.Object(node, {0});
             b.U32s(SCENE_ROOTS_CHUNK, {1, 0});
         },
         false, 0},
        {"two-object cycle",
         [&](SceneBuilder& b) {
             b.Header();
             b.Object(node, {1});
             // The way back sits in the second slot, so the search for cycles has to look past an
             // empty first one.
             b.Object(node, {kNone, 0});
             b.U32s(SCENE_ROOTS_CHUNK, {1, 0});
         },
         false, 0},
        {"root count beyond the chunk",
         [&](SceneBuilder& b) {
             b.Header();
             b.Object(node, {});
             // 0x40000000 entries of 4 bytes are 2^32 bytes, which wraps to 0 in 32-bit
             // arithmetic, so a size check done that way would let the count through.
             b.U32s(SCENE_ROOTS_CHUNK, {0x40000000u, 0});
         },
         false, 0},
        {"unknown class is skipped",
         [&](SceneBuilder& b) {
             b.Header();
             b.Object(node, {1});
             b.Object(unknown, {kNone});
             // The skipped object keeps its number: root index 1 still names it and loads as null,
             // as does the reference from object 0.
             b.U32s(SCENE_ROOTS_CHUNK, {2, 0, 1});
         },
         true, 1},
        {"cycle through an unknown class",
         [&](SceneBuilder& b) {
             b.Header();
             b.Object(node, {1});
             // Object 1 could not be created, yet the loop from 0 to 1 to 0 is refused, not
             // skipped.
             b.Object(unknown, {0});
         },
         false, 0},
        {"utility classes are never created",
         [&](SceneBuilder& b) {
             b.Header();
             // The class ID is a known one; the superclass alone gets the object skipped.
             b.Object(node, {}, UTILITY_CLASS_ID);
         },
         true, 1},
        // The extra references alone would load; the empty block no layout of the class
        // describes is refused rather than read as no values.
        {"more references than slots, and a block the class cannot read",
         [&](SceneBuilder& b) {
             b.Header();
             b.Object(node, {kNone, kNone, 1, kNone, kNone});
             // With no data chunk the block has version 0 and no parameters, the numbers the
             // expected error quotes.
             b.Object(PARAMBLOCK_CLASS_ID, {}, blockClass);
             b.U32s(SCENE_ROOTS_CHUNK, {1, 0});
         },
         false, 0,
         "SceneTestNode): a parameter block of version 0 with 0 parameters matches none of the "
         "class's layouts (version 1 with 2 parameters)"},
        {"none where the constructor made a block",
         [&](SceneBuilder& b) {
             b.Header();
             // An explicit none in slot 2 is refused, whereas a list that ends earlier, as in the
             // valid pair, is accepted.
             b.Object(node, {kNone, kNone, kNone});
             b.U32s(SCENE_ROOTS_CHUNK, {1, 0});
         },
         false, 0,
         "object 0, reference target (SceneTestNode), reference 2: needs a parameter "
         "block (ParamBlock), holds none"},
        {"another node where the block belongs",
         [&](SceneBuilder& b) {
             b.Header();
             b.Object(node, {kNone, kNone, 1});
             b.Object(node, {});
             b.U32s(SCENE_ROOTS_CHUNK, {1, 0});
         },
         false, 0, "reference 2: needs a parameter block (ParamBlock), holds a reference target"},
        {"the block slot names an object of an unknown class",
         [&](SceneBuilder& b) {
             b.Header();
             b.Object(node, {kNone, kNone, 1});
             b.Object(unknown, {});
             b.U32s(SCENE_ROOTS_CHUNK, {1, 0});
         },
         false, 0, "a class this host does not know"},
    };
    for (const Case& c : cases) {
        SceneBuilder b;
        b.out.BeginChunk(SCENE_CHUNK);
        c.build(b);
        b.out.EndChunk();
        SceneLoadResult r = LoadScene(b.out.Bytes());
        EXPECT_EQ(r.ok, c.ok) << c.name << ": " << r.error;
        EXPECT_EQ(r.skippedObjects, c.ok ? c.skipped : 0) << c.name;
        if (c.error) {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
            EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.name;
        }
        // Tied to the case by its name, so renaming that case drops these checks without a
        // failure.
        if (c.ok && std::string(c.name) == "unknown class is skipped") {
            ASSERT_EQ(r.roots.size(), 2u);
            EXPECT_EQ(static_cast<SceneTestNode*>(r.roots[0])->refs[0], nullptr)
                << "a reference to a skipped object is none";
            EXPECT_EQ(r.roots[1], nullptr);
        }
        r.roots.Clear();
        ASSERT_EQ(SceneTestNode::live, 0) << c.name;
    }
}

// Declares nothing: its first two references are neither made by its constructor nor
// sub-map slots, so the loader restores them as none only.
class UndeclaredNode : public SceneTestNode {
public:
    static constexpr Class_ID kID{0x7E570004u, 0};
    Class_ID ClassID() override { return kID; }
    // FALSE for every slot is what leaves the loader without a kind to check a target against.
    BOOL GetRefSlotKind(int, RefSlotKind&) override { return FALSE; }
};

class UndeclaredNodeDesc : public SceneTestNodeDesc {
public:
    void* Create(BOOL) override { return new UndeclaredNode(); }
    Class_ID ClassID() override { return UndeclaredNode::kID; }
};

TEST_F(Scene, ASlotOfNoKindHoldsNone) {
    // Static, so the pointer given to the registrar stays valid after the test returns.
    static UndeclaredNodeDesc desc;
    HostClassRegistrar registrar(&desc);
    // Both passes write the same two objects and differ in the first reference alone: none loads,
    // and index 1, an ordinary node, is refused.
    for (bool withTarget : {false, true}) {
        SceneBuilder b;
        b.out.BeginChunk(SCENE_CHUNK);
        b.Header();
        b.Object(UndeclaredNode::kID, {withTarget ? 1u : kNone});
        b.Object(SceneTestNode::kClassID, {});
        b.U32s(SCENE_ROOTS_CHUNK, {1, 0});
        b.out.EndChunk();
        SceneLoadResult r = LoadScene(b.out.Bytes());
        EXPECT_EQ(r.ok, !withTarget) << r.error;
        if (withTarget) {
            EXPECT_NE(r.error.find("reference 0: needs none, holds a reference target"),
                      std::string::npos)
                << r.error;
        }
    }
}

// Registers a callback from Load that checks the references are in place when it runs.
class LateChecker : public SceneTestNode {
public:
    static constexpr Class_ID kID{0x7E570003u, 0};
    // Shared by all instances and filled in the order the callbacks run, so it must be cleared
    // before each load under test.
    static inline std::vector<int> seen;
    Class_ID ClassID() override { return kID; }
    IOResult Load(ILoad* iload) override {
        struct Check : PostLoadCallback {
            explicit Check(LateChecker* o, int p) : owner(o), priority(p) {}
            void proc(ILoad* il) override {
                // -1 marks a callback that ran before its owner's first reference was restored.
                seen.push_back(owner->refs[0] ? owner->value : -1);
                il->SetObsolete();
                // The callback frees itself, so nothing may use its members after this line.
                delete this;
            }
            int Priority() override { return priority; }
            LateChecker* owner;
            int priority;
        };
        // The base goes first because the priority below is worked out from the value it reads.
        // Value 1 gives 9 and value 7 gives 3, and lower numbers run first.
        IOResult r = SceneTestNode::Load(iload);
        iload->RegisterPostLoadCallback(new Check(this, 10 - value));
        return r;
    }
};

class LateCheckerDesc : public SceneTestNodeDesc {
public:
    void* Create(BOOL) override { return new LateChecker(); }
    Class_ID ClassID() override { return LateChecker::kID; }
};

TEST_F(Scene, PostLoadCallbacksRunAfterReferencesByPriority) {
    static LateCheckerDesc desc;
    HostClassRegistrar registrar(&desc);
    RefPtr<LateChecker> a = MakeRef<LateChecker>();
    RefPtr<LateChecker> b = MakeRef<LateChecker>();
    auto* shared = new SceneTestNode();  // a and b hold it
    a->value = 1;
    b->value = 7;
    a->ReplaceReference(0, shared);
    b->ReplaceReference(0, shared);
    SceneSaveResult saved = SaveScene({a.get(), b.get()});
    a.reset();
    b.reset();
    ASSERT_TRUE(saved.ok);
    LateChecker::seen.clear();
    SceneLoadResult r = LoadScene(saved.bytes);
    ASSERT_TRUE(r.ok) << r.error;
    // b comes after a in the saved roots but its callback runs first, so the result cannot come
    // from following the order of the roots.
    EXPECT_EQ(LateChecker::seen, (std::vector<int>{7, 1}))
        << "priority 3 before 9, both with references restored";
    EXPECT_TRUE(r.obsolete);
    r.roots.Clear();

    // A failed load runs none of the callbacks it collected.
    LateChecker::seen.clear();
    EXPECT_FALSE(LoadScene(saved.bytes.data(), saved.bytes.size() - 1).ok);
    EXPECT_TRUE(LateChecker::seen.empty());
}

}  // namespace
