/*
 * Checks what a noise texmap writes when it is saved and what it rebuilds when it is loaded. The
 * save tests capture chunks in a recording sink, so order and raw bytes can be compared. The chunk
 * tests hand-build a stream, load it into a fresh texmap and then run the post-load callbacks,
 * because repairs happen there and not in Load itself. The remaining tests send whole scenes
 * through SaveScene and LoadScene, with old or current parameter block layouts, and compare stored
 * values or rendered colours.
 */
#include <gtest/gtest.h>
#include <hostapp/core/class_directory.h>
#include <hostapp/scenefile/scene_file.h>
#include <test_shade_context.h>

#include <functional>
#include <limits>

#include "noise_class_desc.h"
#include "noise_test_support.h"

namespace {

// The scene loader recreates Noise objects through the library's own descriptor.
HostClassRegistrar noiseClassRegistrar(GetNoiseDesc());

// Records the top-level chunks a Save writes: their IDs, in order, with their raw content.
class RecordingSave : public ISave {
public:
    struct Chunk {
        USHORT_ID id;
        std::vector<unsigned char> bytes;
        // Direct sub-chunks only. Content written inside them is not kept in bytes, so a chunk can
        // have empty bytes and still hold data.
        int children = 0;
    };
    std::vector<Chunk> chunks;
    bool failWrites = false;

    void BeginChunk(USHORT_ID id) override {
        // The increment happens inside this test, so the second branch already sees the new depth:
        // 2 means a direct child of a top-level chunk, while a chunk opened at depth 3 changes
        // nothing here.
        if (openChunks++ == 0)
            chunks.push_back({id, {}, 0});
        else if (openChunks == 2)
            ++chunks.back().children;
    }
    void EndChunk() override { --openChunks; }
    IOResult Write(const void* buf, ULONG nbytes, ULONG* nwritten) override {
        // Fails before touching nwritten or the recorded bytes, so a failed write leaves only the
        // opened chunk behind.
        if (failWrites) return IO_ERROR;
        if (openChunks == 1) {
            auto* b = static_cast<const unsigned char*>(buf);
            chunks.back().bytes.insert(chunks.back().bytes.end(), b, b + nbytes);
        }
        // Nested writes also report full success though their bytes are dropped; otherwise the
        // base data would look like a failed save.
        if (nwritten) *nwritten = nbytes;
        return IO_OK;
    }
    IOResult WriteWString(const MCHAR*) override { return failWrites ? IO_ERROR : IO_OK; }
    int Depth() const { return openChunks; }

private:
    int openChunks = 0;
};

std::vector<USHORT_ID> Ids(const RecordingSave& s) {
    std::vector<USHORT_ID> ids;
    for (const auto& c : s.chunks) ids.push_back(c.id);
    return ids;
}

TEST(NoiseSave, WritesTheTabledChunksInOrder) {
    auto n = MakeNoise();
    n->noiseType = NOISE_TURBULENCE;
    RecordingSave off;
    EXPECT_EQ(n->Save(&off), IO_OK);
    EXPECT_EQ(Ids(off), (std::vector<USHORT_ID>{0x4000, 0x1010, 0x2001}));
    EXPECT_GT(off.chunks[0].children, 0) << "the base data goes inside 0x4000";
    // The type is stored as a four-byte little-endian integer, so turbulence, which is 2, becomes
    // 2, 0, 0, 0.
    EXPECT_EQ(off.chunks[1].bytes, (std::vector<unsigned char>{2, 0, 0, 0}));
    EXPECT_TRUE(off.chunks[2].bytes.empty());
    EXPECT_EQ(off.Depth(), 0);

    n->lockToWorld = 1;
    // A negative value outside the named types shows that the integer is written unchanged: -2 is
    // 0xFFFFFFFE, stored low byte first as FE FF FF FF.
    n->noiseType = -2;
    RecordingSave on;
    EXPECT_EQ(n->Save(&on), IO_OK);
    // The lock is expressed by the presence of 0x3001, which has no content; 0x2001 is written
    // whether the lock is on or off.
    EXPECT_EQ(Ids(on), (std::vector<USHORT_ID>{0x4000, 0x1010, 0x2001, 0x3001}));
    EXPECT_EQ(on.chunks[1].bytes, (std::vector<unsigned char>{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(on.chunks[3].bytes.empty());
}

TEST(NoiseSave, FailingBaseDataStopsTheSave) {
    auto n = MakeNoise();
    n->SetName(_M("Dust"));
    RecordingSave s;
    s.failWrites = true;
    EXPECT_NE(n->Save(&s), IO_OK);
    // 0x4000 is listed because its ID is recorded on opening, before any write fails. The absence
    // of 0x1010 shows that Save gave up there.
    EXPECT_EQ(Ids(s), (std::vector<USHORT_ID>{0x4000}));
}

// A chunk stream built with the host's writer, read back through the host's reader.
struct ChunkStream {
    MemorySave save;
    ChunkStream& Chunk(USHORT_ID id, std::vector<unsigned char> content = {}) {
        save.BeginChunk(id);
        ULONG written = 0;
        // Empty content skips the write, which leaves a chunk that is a bare flag.
        if (!content.empty())
            save.Write(content.data(), static_cast<ULONG>(content.size()), &written);
        save.EndChunk();
        return *this;
    }
    // The name sits one level down, inside 0x4000, so loading it requires the reader to enter and
    // leave a nested chunk.
    ChunkStream& Base(const MCHAR* name) {
        save.BeginChunk(0x4000);
        save.BeginChunk(MTLBASE_NAME_CHUNK);
        save.WriteWString(name);
        save.EndChunk();
        save.EndChunk();
        return *this;
    }
};

struct LoadCase {
    const char* what;
    std::function<void(ChunkStream&)> build;
    int type;
    int lock;
};

TEST(NoiseLoad, ReadsTypeAndWorldLockFromTheChunks) {
    const LoadCase cases[] = {
        {"turbulence flag", [](ChunkStream& s) { s.Base(_M("a")).Chunk(0x1000); }, NOISE_TURBULENCE,
         0},
        {"no type chunk", [](ChunkStream& s) { s.Base(_M("a")).Chunk(0x2001); }, NOISE_REGULAR, 0},
        {"stored type",
         [](ChunkStream& s) {
             // The bytes 1, 0, 0, 0 read back as the integer 1, which is NOISE_FRACTAL.
             s.Chunk(0x1010, {1, 0, 0, 0}).Chunk(0x2001);
         },
         NOISE_FRACTAL, 0},
        {"unvalidated type",
         [](ChunkStream& s) {
             s.Chunk(0x1010, {7, 0, 0, 0});
         },
         7, 0},
        {"flag then type",
         [](ChunkStream& s) {
             // This case and the next hold the same two chunks in opposite order: whichever comes
             // last decides the type.
             s.Chunk(0x1000).Chunk(0x1010, {1, 0, 0, 0});
         },
         NOISE_FRACTAL, 0},
        {"type then flag",
         [](ChunkStream& s) {
             s.Chunk(0x1010, {1, 0, 0, 0}).Chunk(0x1000);
         },
         NOISE_TURBULENCE, 0},
        {"world lock",
         [](ChunkStream& s) {
             s.Chunk(0x1010, {0, 0, 0, 0}).Chunk(0x2001).Chunk(0x3001);
         },
         NOISE_REGULAR, 1},
        {"unknown and padded chunks",
         [](ChunkStream& s) {
             // The unknown ID is skipped, and flag chunks count by presence alone: the 5 inside
             // 0x3001 still gives a lock of 1, and the four bytes in 0x1000 are not taken as a
             // type.
             s.Chunk(0x7777, {1, 2, 3})
                 .Chunk(0x2001, {9, 9})
                 .Chunk(0x3001, {5})
                 .Chunk(0x1000, {1, 1, 1, 1});
         },
         NOISE_TURBULENCE, 1},
    };
    for (const auto& c : cases) {
        ChunkStream stream;
        c.build(stream);
        auto n = MakeNoise();
        MemoryLoad load(stream.save.Bytes().data(), stream.save.Bytes().size());
        EXPECT_EQ(n->Load(&load), IO_OK) << c.what;
        // Both callbacks are registered whatever chunks the stream holds.
        EXPECT_EQ(load.NumPendingCallbacks(), 2) << c.what;
        load.RunPostLoadCallbacks();
        EXPECT_EQ(n->noiseType, c.type) << c.what;
        EXPECT_EQ(n->lockToWorld, c.lock) << c.what;
        EXPECT_FALSE(load.Obsolete()) << c.what;
    }
}

TEST(NoiseLoad, BaseDataIsReadInsideItsChunk) {
    ChunkStream stream;
    // The type chunk follows the base data on purpose: it is found only if the reader has come
    // fully out of 0x4000.
    stream.Base(_M("Gravel")).Chunk(0x1010, {2, 0, 0, 0});
    auto n = MakeNoise();
    MemoryLoad load(stream.save.Bytes().data(), stream.save.Bytes().size());
    EXPECT_EQ(n->Load(&load), IO_OK);
    EXPECT_EQ(n->GetName(), _M("Gravel"));
    EXPECT_EQ(n->noiseType, NOISE_TURBULENCE);
}

TEST(NoiseLoad, ShortTypeChunkFailsAfterRegisteringTheCallbacks) {
    ChunkStream stream;
    // Only two of the four type bytes are present. The lock chunk behind them acts as a marker:
    // lockToWorld staying 0 shows that loading stopped at the error.
    stream.Chunk(0x1010, {1, 0}).Chunk(0x3001);
    auto n = MakeNoise();
    MemoryLoad load(stream.save.Bytes().data(), stream.save.Bytes().size());
    EXPECT_NE(n->Load(&load), IO_OK);
    EXPECT_EQ(load.NumPendingCallbacks(), 2);
    EXPECT_EQ(n->lockToWorld, 0);
}

struct RepairCase {
    float levels;
    float expected;
    bool obsolete;
};

// Levels is set on the block before Load, and the stream carries no block, so the callbacks find
// exactly this value. The boundary 1.0 is left alone and does not mark the scene obsolete. NaN
// must be repaired too, although a plain "less than 1" test is false for it.
TEST(NoiseLoad, LevelsBelowOneAreRepairedAtTimeZero) {
    const RepairCase cases[] = {
        {0.5f, 1.0f, true},
        {3.0f, 3.0f, false},
        {1.0f, 1.0f, false},
        {-2.0f, 1.0f, true},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, true},
    };
    for (const auto& c : cases) {
        auto n = MakeNoise();
        n->GetParamBlock()->SetValue(NOISE_PB_LEVELS, 0, c.levels);
        ChunkStream stream;
        stream.Chunk(0x1010, {0, 0, 0, 0}).Chunk(0x2001);
        MemoryLoad load(stream.save.Bytes().data(), stream.save.Bytes().size());
        ASSERT_EQ(n->Load(&load), IO_OK);
        load.RunPostLoadCallbacks();
        EXPECT_EQ(n->GetParamBlock()->GetFloat(NOISE_PB_LEVELS, 0), c.expected) << c.levels;
        EXPECT_EQ(load.Obsolete(), c.obsolete) << c.levels;
        EXPECT_EQ(n->GetParamBlock()->NumParams(), 7);
    }
}

// The last field is the parameter ID by which values are carried into the current layout. Version
// 2 adds one float, the phase, with ID 3.
ParamBlockDescID layoutV1[] = {
    {TYPE_FLOAT, nullptr, TRUE, 0},
    {TYPE_POINT3, nullptr, TRUE, 1},
    {TYPE_POINT3, nullptr, TRUE, 2},
};
ParamBlockDescID layoutV2[] = {
    {TYPE_FLOAT, nullptr, TRUE, 0},
    {TYPE_POINT3, nullptr, TRUE, 1},
    {TYPE_POINT3, nullptr, TRUE, 2},
    {TYPE_FLOAT, nullptr, TRUE, 3},
};

struct OldLayout {
    // The pointer carries no length, so count has to match the array it points to.
    ParamBlockDescID* desc;
    int count;
    DWORD version;
};
const OldLayout OLD_LAYOUTS[] = {{layoutV1, 3, 1}, {layoutV2, 4, 2}};

constexpr float OLD_SIZE = 12.0f;
constexpr float OLD_PHASE = 0.625f;
// Red rises from 0.1 here to 0.7 in the second colour, which lets the render test recognise a
// blend by a red value strictly between them.
const Color OLD_COLOR1(0.1f, 0.2f, 0.3f);
const Color OLD_COLOR2(0.7f, 0.8f, 0.9f);

// A scene saved by an older release: one texmap whose block has the old layout.
std::vector<std::uint8_t> SavedWithOldBlock(const OldLayout& layout) {
    auto n = MakeNoise();
    IParamBlock* old = CreateParameterBlock(layout.desc, layout.count, layout.version);
    if (!old) return {};
    // Plain indices address the old layout, where colours are stored as Point3 and index 3 exists
    // only in version 2.
    old->SetValue(0, 0, OLD_SIZE);
    old->SetValue(1, 0, Point3(OLD_COLOR1.r, OLD_COLOR1.g, OLD_COLOR1.b));
    old->SetValue(2, 0, Point3(OLD_COLOR2.r, OLD_COLOR2.g, OLD_COLOR2.b));
    if (layout.count > 3) old->SetValue(3, 0, OLD_PHASE);
    // Swapping the block in before saving makes the scene carry the old version number and
    // parameter count.
    n->ReplaceReference(NOISE_REF_PBLOCK, old);
    SceneSaveResult saved = SaveScene({n.get()});
    return saved.ok ? saved.bytes : std::vector<std::uint8_t>{};
}

TEST(NoiseLoad, OlderBlockLayoutsCarrySizeAndColoursOverById) {
    for (const OldLayout& layout : OLD_LAYOUTS) {
        std::vector<std::uint8_t> bytes = SavedWithOldBlock(layout);
        ASSERT_FALSE(bytes.empty()) << layout.version;
        SceneLoadResult loaded = LoadScene(bytes);
        ASSERT_TRUE(loaded.ok) << loaded.error;
        ASSERT_EQ(loaded.roots.size(), 1u);
        auto* back = static_cast<Noise*>(loaded.roots[0]);
        IParamBlock* pb = back->GetParamBlock();
        ASSERT_EQ(pb->GetVersion(), 3u) << layout.version;
        ASSERT_EQ(pb->NumParams(), 7);
        EXPECT_EQ(pb->GetFloat(NOISE_PB_SIZE), OLD_SIZE);
        EXPECT_EQ(pb->GetColor(NOISE_PB_COLOR1), OLD_COLOR1);
        EXPECT_EQ(pb->GetColor(NOISE_PB_COLOR2), OLD_COLOR2);
        // Version 1 had no phase to carry over, so 0 is expected there.
        EXPECT_EQ(pb->GetFloat(NOISE_PB_PHASE), layout.count > 3 ? OLD_PHASE : 0.0f);
        EXPECT_GE(pb->GetFloat(NOISE_PB_LEVELS), 1.0f);
        EXPECT_EQ(pb->GetFloat(NOISE_PB_LOW_THRESHOLD), 0.0f) << layout.version;
        EXPECT_EQ(pb->GetFloat(NOISE_PB_HIGH_THRESHOLD), 1.0f) << layout.version;
        EXPECT_TRUE(loaded.obsolete);
    }
}

TEST(NoiseLoad, OlderBlockLayoutsRenderTheirPattern) {
    for (const OldLayout& layout : OLD_LAYOUTS) {
        SceneLoadResult loaded = LoadScene(SavedWithOldBlock(layout));
        ASSERT_TRUE(loaded.ok) << loaded.error;
        auto* back = static_cast<Noise*>(loaded.roots[0]);
        // What a current texmap with the same values and default thresholds shows.
        auto expected = MakeNoise();
        expected->SetSize(OLD_SIZE, 0);
        expected->SetColor(0, OLD_COLOR1, 0);
        expected->SetColor(1, OLD_COLOR2, 0);
        expected->SetPhase(layout.count > 3 ? OLD_PHASE : 0.0f, 0);
        // Levels is absent from the old layouts, so the reference copies whatever the load settled
        // on.
        expected->SetLevels(back->GetParamBlock()->GetFloat(NOISE_PB_LEVELS), 0);
        Interval v1 = FOREVER, v2 = FOREVER;
        back->Update(0, v1);
        expected->Update(0, v2);

        TestShadeContext sc;
        int between = 0, differing = 0;
        for (int i = 0; i < 200; ++i) {
            float f = static_cast<float>(i);
            sc.pObj = Point3(f * 1.37f - 90.0f, f * 0.71f, 40.0f - f * 0.53f);
            AColor a = back->EvalColor(sc), b = expected->EvalColor(sc);
            if (Bits(a) != Bits(b)) ++differing;
            // The comparison is strict, so points showing either pure colour do not count. Without
            // this check, two texmaps that were both flat would match and pass.
            if (a.r > OLD_COLOR1.r && a.r < OLD_COLOR2.r) ++between;
        }
        EXPECT_GT(between, 100) << "a graded blend, not flat Color 2, version " << layout.version;
        EXPECT_EQ(differing, 0) << layout.version;
    }
}

TEST(NoiseLoad, CurrentBlocksKeepTheirThresholds) {
    // A stored high threshold of 0 is a legitimate current value and must not be mistaken for a
    // missing one and replaced by 1.
    const float highs[] = {0.0f, 0.4f, 1.0f};
    for (float high : highs) {
        auto n = MakeNoise();
        IParamBlock* pb = n->GetParamBlock();
        pb->SetValue(NOISE_PB_LOW_THRESHOLD, 0, 0.0f);
        pb->SetValue(NOISE_PB_HIGH_THRESHOLD, 0, high);
        SceneSaveResult saved = SaveScene({n.get()});
        ASSERT_TRUE(saved.ok) << saved.error;
        SceneLoadResult loaded = LoadScene(saved.bytes);
        ASSERT_TRUE(loaded.ok) << loaded.error;
        IParamBlock* back = static_cast<Noise*>(loaded.roots[0])->GetParamBlock();
        EXPECT_EQ(back->GetFloat(NOISE_PB_HIGH_THRESHOLD), high);
        EXPECT_EQ(back->GetFloat(NOISE_PB_LOW_THRESHOLD), 0.0f);
        EXPECT_FALSE(loaded.obsolete) << high;
    }
}

TEST(NoiseLoad, SceneRoundTripEvaluatesIdentically) {
    auto n = MakeNoise();
    n->noiseType = NOISE_FRACTAL;
    n->lockToWorld = 1;
    n->SetName(_M("Granite"));
    n->SetGBufID(5);
    n->SetSize(6.5f, 0);
    n->SetLevels(4.5f, 0);
    n->SetColor(0, Color(0.9f, 0.3f, 0.1f), 0);
    IParamBlock* pb = n->GetParamBlock();
    pb->SetValue(NOISE_PB_LOW_THRESHOLD, 0, 0.2f);
    pb->SetValue(NOISE_PB_HIGH_THRESHOLD, 0, 0.85f);
    // Animation is switched on before the values are set, so that times 0 and 480 can hold
    // different phases.
    ASSERT_TRUE(pb->SetAnimated(NOISE_PB_PHASE));
    pb->SetValue(NOISE_PB_PHASE, 0, 0.0f);
    pb->SetValue(NOISE_PB_PHASE, 480, 2.0f);
    n->GetXYZGen()->SetCoordSystem(XYZ_WORLD);
    n->GetTexOut()->SetOutputLevel(0, 0.75f);
    Noise* sub = new Noise();
    sub->noiseType = NOISE_TURBULENCE;
    // Only slot 1 is filled, so the load must restore the slot position as well as the map; slot 0
    // is checked to be empty.
    n->SetSubTexmap(1, sub);

    SceneSaveResult saved = SaveScene({n.get()});
    ASSERT_TRUE(saved.ok) << saved.error;
    SceneLoadResult loaded = LoadScene(saved.bytes);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(loaded.roots.size(), 1u);
    auto* back = static_cast<Noise*>(loaded.roots[0]);
    EXPECT_FALSE(loaded.obsolete);
    EXPECT_EQ(back->GetName(), _M("Granite"));
    EXPECT_EQ(back->GetGBufID(), 5);
    EXPECT_EQ(back->noiseType, NOISE_FRACTAL);
    EXPECT_EQ(back->lockToWorld, 1);
    ASSERT_NE(back->GetSubTexmap(1), nullptr);
    EXPECT_EQ(back->GetSubTexmap(0), nullptr);

    TestShadeContext sc;
    // A transform other than identity separates object space from world space, so losing the world
    // setting would move the sampled points.
    sc.objToWorld = Matrix3::RotateZ(0.5f) * Matrix3::Translation(Point3(3, -2, 1));
    // Samples both phase keys and the midpoint, so the animation between the keys has to survive
    // as well.
    for (TimeValue t : {0, 240, 480}) {
        Interval v1 = FOREVER, v2 = FOREVER;
        n->Update(t, v1);
        back->Update(t, v2);
        EXPECT_EQ(v1, v2);
        for (int i = 0; i < 200; ++i) {
            float f = static_cast<float>(i);
            sc.pObj = Point3(f * 0.37f - 30.0f, f * 0.11f, 20.0f - f * 0.23f);
            AColor a = n->EvalColor(sc), b = back->EvalColor(sc);
            ASSERT_EQ(Bits(a), Bits(b)) << i;
            ASSERT_EQ(Bits(n->EvalMono(sc)), Bits(back->EvalMono(sc))) << i;
            Point3 pa = n->EvalNormalPerturb(sc), pb2 = back->EvalNormalPerturb(sc);
            ASSERT_EQ(Bits(pa), Bits(pb2)) << i;
        }
    }
}

}  // namespace
