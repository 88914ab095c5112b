// The test override: noise4 returns what the override decides, in call order, and
// the real noise comes back when it is reset.
#include "sdk/noise.h"
#include "hostapp/gradient_noise/noise_testing.h"
#include "noise4_test_points.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Script {
    std::vector<float> answers;
    std::vector<Noise4Sample> calls;
};

float Answer(void* user, Point3 p, float t) {
    auto* script = static_cast<Script*>(user);
    const float v = script->answers[script->calls.size() % script->answers.size()];
    script->calls.push_back({p, t});
    return v;
}

TEST(Noise4Override, ReturnsStipulatedValuesInCallOrder) {
    Script script{{0.5f, -0.25f, 0.8f, 1.75f}, {}};
    {
        ScopedNoise4Override scoped(Answer, &script);
        EXPECT_EQ(noise4(Point3(1.0f, 2.0f, 3.0f), 0.5f), 0.5f);
        EXPECT_EQ(noise4(Point3(2.0f, 4.0f, 6.0f), 0.5f), -0.25f);
        EXPECT_EQ(noise4(Point3(4.0f, 8.0f, 12.0f), 0.5f), 0.8f);
        // Passed through as stipulated: no scaling, no clamp.
        EXPECT_EQ(noise4(Point3(-1.0f, 0.0f, 1.0f), -7.0f), 1.75f);
    }
    ASSERT_EQ(script.calls.size(), 4u);
    EXPECT_EQ(script.calls[1].p, Point3(2.0f, 4.0f, 6.0f));
    EXPECT_EQ(script.calls[3].p, Point3(-1.0f, 0.0f, 1.0f));
    EXPECT_EQ(script.calls[3].t, -7.0f);
}

TEST(Noise4Override, ResetRestoresTheRealNoise) {
    const Point3 p(0.3f, 1.7f, -2.2f);
    const float real = noise4(p, 0.9f);
    Script script{{0.125f}, {}};
    SetNoise4OverrideForTesting(Answer, &script);
    EXPECT_EQ(noise4(p, 0.9f), 0.125f);
    SetNoise4OverrideForTesting(nullptr, nullptr);
    EXPECT_EQ(Bits(noise4(p, 0.9f)), Bits(real));
    EXPECT_NE(real, 0.125f);
    EXPECT_EQ(script.calls.size(), 1u);
}

// The kernels behind noise4 stay reachable while an override is set.
TEST(Noise4Override, KernelHooksIgnoreTheOverride) {
    const Point3 p(5.5f, -0.25f, 3.75f);
    const float real = noise4(p, 1.5f);
    Script script{{0.0f}, {}};
    ScopedNoise4Override scoped(Answer, &script);
    EXPECT_EQ(Bits(Noise4WithKernelForTesting(Noise4Kernel::Scalar, p, 1.5f)), Bits(real));
    EXPECT_TRUE(script.calls.empty());
}

}  // namespace
