// The values a texmap keeps outside its parameter block, set by name as the commands set
// them: through clicks on the texmap's editor panel, read back from what the texmap itself
// saves (the plug-in is loaded as a library, so its class is known to it alone).
#include "demo_scene.h"
#include "noise_ids.h"
#include "param_names.h"
#include "render_command.h"

#include <hostapp/core/ref_ptr.h>
#include <hostapp/paramblock/param_block_writes.h>
#include <hostapp/scenefile/scene_file.h>
#include <sdk/iparamb.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

// Sets values on a live texmap by name through a ParameterSetter and checks where they end up.
// Apply queues the names and commits them in one go; values outside the parameter block are then
// read back with StoredBy, which saves the texmap to memory and picks out two chunks, while block
// values and keys are read from the block itself. The fixture starts a host and creates a new
// texmap for each test, so settings carry over only within a test. In a Stored, noiseType stays -1
// when no type chunk was found.
struct Stored {
    int noiseType = -1;
    bool lockToWorld = false;
};

// NoiseType and LockToWorld as the texmap writes them into a scene file.
Stored StoredBy(ReferenceTarget* texmap) {
    MemorySave save;
    // EXPECT rather than ASSERT, as googletest's ASSERT macros need a function that returns void.
    EXPECT_EQ(texmap->Save(&save), IO_OK);
    MemoryLoad load(save.Bytes().data(), save.Bytes().size());
    Stored s;
    // Chunks with other ids are opened and closed unread. The loop ends at the first result other
    // than IO_OK, be it the end of the data or an error.
    while (load.OpenChunk() == IO_OK) {
        if (load.CurChunkID() == NOISE_TYPE_CHUNK) {
            std::uint8_t word[4] = {};
            ULONG n = 0;
            EXPECT_EQ(load.Read(word, 4, &n), IO_OK);
            s.noiseType = static_cast<int>(ReadLE32(word));
        }
        // The lock is stored by the chunk's presence alone: its content is not read, and no chunk
        // means unlocked.
        if (load.CurChunkID() == NOISE_WORLD_LOCK_CHUNK) s.lockToWorld = true;
        load.CloseChunk();
    }
    return s;
}

class PanelSettings : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host_.Start(&error)) << error;
        grain_.reset(host_.Create("Grainfield", TEXMAP_CLASS_ID, &error));
        ASSERT_NE(grain_, nullptr) << error;
    }

    void Apply(const Settings& settings, TimeValue t = 0, bool asKey = false) {
        ParameterSetter setter(grain_.get());
        std::string error;
        for (const auto& [name, value] : settings)
            ASSERT_TRUE(setter.Add(name, value, &error)) << error;
        ASSERT_TRUE(setter.Apply(t, asKey, &error)) << error;
    }

    IParamBlock* Block() {
        return static_cast<IParamBlock*>(grain_->GetReference(NOISE_REF_PBLOCK));
    }

    // Declared before grain_ so that it is destroyed after it: members go in reverse order, and
    // the texmap's reference is dropped while the host still exists.
    RenderHost host_;
    RefPtr<ReferenceTarget> grain_;
};

TEST_F(PanelSettings, NoiseTypeAndWorldLockEndInTheTexmap) {
    // The rows run in order on one texmap, so a row that names one setting also checks that the
    // other is kept: the third sets only the lock and still expects the second row's turbulence.
    // It also sets a lock that is already on, which must stay on and not toggle.
    const struct {
        Settings settings;
        int noiseType;
        bool lockToWorld;
    } steps[] = {
        {{{"NoiseType", "1"}}, NOISE_FRACTAL, false},
        {{{"NoiseType", "2"}, {"LockToWorld", "1"}}, NOISE_TURBULENCE, true},
        {{{"LockToWorld", "1"}}, NOISE_TURBULENCE, true},
        // A lock that is on is switched off again.
        {{{"LockToWorld", "0"}}, NOISE_TURBULENCE, false},
        {{{"NoiseType", "0"}, {"LockToWorld", "on"}}, NOISE_REGULAR, true},
    };
    for (const auto& step : steps) {
        Apply(step.settings);
        const Stored s = StoredBy(grain_.get());
        EXPECT_EQ(s.noiseType, step.noiseType) << step.settings[0].first;
        EXPECT_EQ(s.lockToWorld, step.lockToWorld) << step.settings[0].first;
    }
}

TEST_F(PanelSettings, PanelValuesWriteNothingToTheBlock) {
    ASSERT_TRUE(Block()->SetValue(NOISE_PB_LEVELS, 0, 0.5f));
    // Counted after the direct SetValue above, so that write is not part of the comparison.
    const long long writes = HostParamBlockWriteCount();
    Apply({{"NoiseType", "2"}, {"LockToWorld", "1"}});
    EXPECT_EQ(HostParamBlockWriteCount(), writes);
    // The Levels the block holds, below the panel's limit, stays: no load repaired it.
    EXPECT_EQ(Block()->GetFloat(NOISE_PB_LEVELS, 0), 0.5f);
    EXPECT_EQ(StoredBy(grain_.get()).noiseType, NOISE_TURBULENCE);
}

TEST_F(PanelSettings, AKeyedSettingKeysTheBlockAndAPanelValueIsRefusedBeforeAnythingIsSet) {
    Apply({{"Phase", "0"}}, 0, true);
    Apply({{"Phase", "4"}}, FrameToTicks(2), true);
    IParamBlock* pb = Block();
    EXPECT_EQ(pb->NumKeys(NOISE_PB_PHASE), 2);
    EXPECT_EQ(pb->GetFloat(NOISE_PB_PHASE, FrameToTicks(2)), 4.0f);
    for (const char* name : {"NoiseType", "LockToWorld"}) {
        ParameterSetter setter(grain_.get());
        std::string error;
        // Phase goes first, so a valid key is already queued when the refused name follows. Add
        // accepts both, as only Apply is told that keys are wanted; had Apply set values as it
        // went, Phase would gain a third key at frame 3.
        ASSERT_TRUE(setter.Add("Phase", "9", &error)) << error;
        ASSERT_TRUE(setter.Add(name, "1", &error)) << error;
        EXPECT_FALSE(setter.Apply(FrameToTicks(3), true, &error));
        EXPECT_EQ(error, std::string(name) +
                             " cannot be animated: it holds one value for every "
                             "frame (set it with --set)");
    }
    EXPECT_EQ(pb->NumKeys(NOISE_PB_PHASE), 2) << "nothing of a refused key is set";
    EXPECT_EQ(StoredBy(grain_.get()).noiseType, NOISE_REGULAR);
    EXPECT_FALSE(StoredBy(grain_.get()).lockToWorld);
}

TEST_F(PanelSettings, OnlyThePanelsChoicesAreTaken) {
    // 3 and -1 lie just outside the choices 0 to 2, and "one" is no number; Add itself refuses
    // them, before any Apply.
    for (const char* value : {"3", "-1", "7", "one"}) {
        ParameterSetter setter(grain_.get());
        std::string error;
        EXPECT_FALSE(setter.Add("NoiseType", value, &error)) << value;
        EXPECT_NE(error.find("must be one of 0 Regular, 1 Fractal, 2 Turbulence"),
                  std::string::npos)
            << error;
    }
}

}  // namespace
