// The values a texmap keeps outside its parameter block, set by name as the commands set
// them: through clicks on the texmap's editor panel, read back from the texmap itself.
#include "demo_scene.h"
#include "noise.h"
#include "param_names.h"
#include "render_command.h"

#include <hostapp/param_block_writes.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

class PanelSettings : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host_.Start(&error)) << error;
        grain_ = static_cast<Noise*>(host_.Create("Grainfield", TEXMAP_CLASS_ID, &error));
        ASSERT_NE(grain_, nullptr) << error;
    }
    void TearDown() override {
        if (grain_) grain_->DeleteMe();
    }

    void Apply(const Settings& settings, TimeValue t = 0, bool asKey = false) {
        ParameterSetter setter(grain_);
        std::string error;
        for (const auto& [name, value] : settings)
            ASSERT_TRUE(setter.Add(name, value, &error)) << error;
        ASSERT_TRUE(setter.Apply(t, asKey, &error)) << error;
    }

    RenderHost host_;
    Noise* grain_ = nullptr;
};

TEST_F(PanelSettings, NoiseTypeAndWorldLockEndInTheTexmapAndThePanelIsClosedAgain) {
    const struct {
        Settings settings;
        int noiseType, lockToWorld;
    } steps[] = {
        {{{"NoiseType", "1"}}, NOISE_FRACTAL, 0},
        {{{"NoiseType", "2"}, {"LockToWorld", "1"}}, NOISE_TURBULENCE, 1},
        {{{"LockToWorld", "1"}}, NOISE_TURBULENCE, 1},
        // A lock that is on is switched off again.
        {{{"LockToWorld", "0"}}, NOISE_TURBULENCE, 0},
        {{{"NoiseType", "0"}, {"LockToWorld", "on"}}, NOISE_REGULAR, 1},
    };
    for (const auto& step : steps) {
        Apply(step.settings);
        EXPECT_EQ(grain_->noiseType, step.noiseType) << step.settings[0].first;
        EXPECT_EQ(grain_->lockToWorld != 0, step.lockToWorld != 0) << step.settings[0].first;
        EXPECT_EQ(grain_->paramDlg, nullptr);
    }
}

TEST_F(PanelSettings, PanelValuesWriteNothingToTheBlock) {
    Apply({{"Levels", "0.5"}});
    const long long writes = HostParamBlockWriteCount();
    Apply({{"NoiseType", "2"}, {"LockToWorld", "1"}});
    EXPECT_EQ(HostParamBlockWriteCount(), writes);
    // The Levels the block holds, below the panel's limit, stays: no load repaired it.
    Interval valid = FOREVER;
    grain_->Update(0, valid);
    EXPECT_EQ(grain_->levels, 0.5f);
    EXPECT_EQ(grain_->noiseType, NOISE_TURBULENCE);
}

TEST_F(PanelSettings, AKeyedSettingKeysTheBlockAndSetsThePanelValueForEveryTime) {
    Apply({{"Phase", "0"}}, 0, true);
    Apply({{"Phase", "4"}, {"NoiseType", "1"}, {"LockToWorld", "1"}}, FrameToTicks(2), true);
    IParamBlock* pb = grain_->GetParamBlock();
    EXPECT_EQ(pb->NumKeys(NOISE_PB_PHASE), 2);
    EXPECT_EQ(pb->GetFloat(NOISE_PB_PHASE, FrameToTicks(2)), 4.0f);
    EXPECT_EQ(grain_->noiseType, NOISE_FRACTAL);
    EXPECT_NE(grain_->lockToWorld, 0);
    Apply({{"LockToWorld", "0"}}, FrameToTicks(1), true);
    EXPECT_EQ(grain_->lockToWorld, 0);
    EXPECT_EQ(pb->NumKeys(NOISE_PB_PHASE), 2);
}

TEST_F(PanelSettings, OnlyThePanelsChoicesAreTaken) {
    for (const char* value : {"3", "-1", "7", "one"}) {
        ParameterSetter setter(grain_);
        std::string error;
        EXPECT_FALSE(setter.Add("NoiseType", value, &error)) << value;
        EXPECT_NE(error.find("must be one of 0 Regular, 1 Fractal, 2 Turbulence"),
                  std::string::npos)
            << error;
    }
}

}  // namespace
