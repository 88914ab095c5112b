// noise4 continuity: no jumps and no kinks where a coordinate crosses a lattice line.
#include "sdk/noise.h"
#include "noise4_test_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// noise4 at base moved by offset along one axis (3 is the phase).
float AlongAxis(const Noise4Sample& base, int axis, float offset) {
    Point3 p = base.p;
    float t = base.t;
    if (axis == 3) {
        t += offset;
    } else {
        p[axis] += offset;
    }
    return noise4(p, t);
}

// A base point whose coordinate on axis sits exactly on a lattice line.
Noise4Sample OnLatticeLine(Noise4Sample s, int axis) {
    if (axis == 3) {
        s.t = std::round(s.t);
    } else {
        s.p[axis] = std::round(s.p[axis]);
    }
    return s;
}

class Noise4Smoothness : public ::testing::TestWithParam<int> {};

TEST_P(Noise4Smoothness, NeighbouringSamplesAcrossLatticeLinesDifferLittle) {
    const int axis = GetParam();
    const float step = 1.0e-3f;
    float worst = 0.0f;
    for (const Noise4Sample& s : UniformSamples(300, 50.0f, 3u + static_cast<unsigned>(axis))) {
        const Noise4Sample base = OnLatticeLine(s, axis);
        float previous = AlongAxis(base, axis, -0.05f);
        for (int i = 1; i <= 100; ++i) {
            const float next = AlongAxis(base, axis, -0.05f + static_cast<float>(i) * step);
            worst = std::max(worst, std::fabs(next - previous));
            previous = next;
        }
    }
    // The slope of the scaled noise stays well below 10 per unit.
    EXPECT_LT(worst, 10.0f * step);
}

// Left and right slopes at the lattice line agree as the step shrinks, as they do
// inside a cell; a linear fade would leave a jump of the order of the slope itself.
TEST_P(Noise4Smoothness, SlopeIsContinuousAcrossLatticeLines) {
    const int axis = GetParam();
    const float h = 1.0e-3f;
    float worstJump = 0.0f;
    float meanSlope = 0.0f;
    const auto samples = UniformSamples(400, 50.0f, 17u + static_cast<unsigned>(axis));
    for (const Noise4Sample& s : samples) {
        const Noise4Sample base = OnLatticeLine(s, axis);
        const float centre = AlongAxis(base, axis, 0.0f);
        const float left = (centre - AlongAxis(base, axis, -h)) / h;
        const float right = (AlongAxis(base, axis, h) - centre) / h;
        worstJump = std::max(worstJump, std::fabs(right - left));
        meanSlope += std::fabs(right) / static_cast<float>(samples.size());
    }
    EXPECT_GT(meanSlope, 0.2f);  // the slopes compared are not trivially zero
    EXPECT_LT(worstJump, 0.05f);
}

std::string AxisName(const ::testing::TestParamInfo<int>& param) {
    static const char* const kNames[] = {"X", "Y", "Z", "Phase"};
    return kNames[param.param];
}

INSTANTIATE_TEST_SUITE_P(EachAxis, Noise4Smoothness, ::testing::Values(0, 1, 2, 3), AxisName);

}  // namespace
