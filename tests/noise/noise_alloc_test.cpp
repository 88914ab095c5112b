// Evaluation allocates nothing: every global allocation of this program is counted.
#include <gtest/gtest.h>
#include <allocation_counter.h>
#include <test_shade_context.h>

#include "noise_test_support.h"

namespace {

// The sub-map sits in slot 1 with lockToWorld on, while the outer texmap is tried with it both off
// and on.
TEST(NoiseAllocations, EvaluationAllocatesNothing) {
    auto n = MakeNoise();
    auto* sub = new Noise();
    sub->lockToWorld = 1;
    n->SetSubTexmap(1, sub);
    TestShadeContext sc;
    sc.objToWorld = Matrix3::Translation(Point3(1, 2, 3));
    long before = AllocationsInProgram();
    auto probe = std::make_unique<int>(1);  // the counter sees this program's allocations
    ASSERT_GT(AllocationsInProgram(), before);

    for (int type : {NOISE_REGULAR, NOISE_FRACTAL, NOISE_TURBULENCE}) {
        for (int lock : {0, 1}) {
            n->noiseType = type;
            n->lockToWorld = lock;
            Interval valid = FOREVER;
            // Update runs before the count is taken, so only the 500 rounds of evaluation below
            // have to be free of allocations.
            n->Update(0, valid);
            float sink = 0.0f;
            long start = AllocationsInProgram();
            for (int i = 0; i < 500; ++i) {
                sc.pObj = Point3(static_cast<float>(i) * 0.3f, 1.0f, -2.0f);
                sink += n->EvalColor(sc).r + n->EvalMono(sc) + n->EvalNormalPerturb(sc).x;
            }
            EXPECT_EQ(AllocationsInProgram(), start) << "type " << type << " lock " << lock;
            // The comparison is false only for a NaN. It also gives the summed results a use, so
            // the evaluations feed something that is checked.
            EXPECT_TRUE(sink == sink);
        }
    }
}

}  // namespace
