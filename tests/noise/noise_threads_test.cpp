// The three evaluations on one texmap from many threads give the bits of one thread.
#include <gtest/gtest.h>
#include <test_shade_context.h>

#include <thread>

#include "noise_test_support.h"

namespace {

struct Sample {
    AColor color;
    float mono;
    Point3 bump;
    // Compares bits rather than values, so 0 and -0 count as different and a NaN equals one with
    // the same bits.
    bool operator==(const Sample& o) const {
        return Bits(color) == Bits(o.color) && Bits(mono) == Bits(o.mono) &&
               Bits(bump) == Bits(o.bump);
    }
};

// Each call makes its own context, because evaluation writes to it, so concurrent callers share
// just the texmap and the points. The object is turned and moved so that world lock has an effect.
std::vector<Sample> EvaluateAll(Noise& n, const std::vector<Point3>& points) {
    TestShadeContext sc;
    sc.objToWorld = Matrix3::RotateY(0.4f) * Matrix3::Translation(Point3(2, 5, -1));
    std::vector<Sample> out(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        sc.pObj = points[i];
        out[i] = {n.EvalColor(sc), n.EvalMono(sc), n.EvalNormalPerturb(sc)};
    }
    return out;
}

struct Config {
    int type;
    int lock;
    bool subMap;
};

TEST(NoiseThreads, EightThreadsMatchOne) {
    std::vector<Point3> points;
    for (int i = 0; i < 2000; ++i) {
        float f = static_cast<float>(i);
        points.emplace_back(f * 0.173f - 100.0f, f * -0.051f + 7.0f, f * 0.029f);
    }
    for (Config cfg : {Config{NOISE_REGULAR, 0, false}, Config{NOISE_FRACTAL, 1, true},
                       Config{NOISE_TURBULENCE, 0, true}}) {
        auto n = MakeNoise();
        n->noiseType = cfg.type;
        n->lockToWorld = cfg.lock;
        n->SetSize(4.0f, 0);
        n->GetParamBlock()->SetValue(NOISE_PB_LOW_THRESHOLD, 0, 0.3f);
        if (cfg.subMap) {
            auto* sub = new Noise();
            sub->noiseType = NOISE_TURBULENCE;
            n->SetSubTexmap(0, sub);
        }
        n->SetGBufID(9);
        Interval valid = FOREVER;
        // Update runs once, before any thread starts, so that the threads only evaluate.
        n->Update(0, valid);

        const std::vector<Sample> expected = EvaluateAll(*n, points);
        // Sized in advance so that the references captured by the threads stay valid and each
        // thread writes to its own element.
        std::vector<std::vector<Sample>> results(8);
        std::vector<std::thread> threads;
        for (auto& r : results)
            threads.emplace_back([&n, &points, &r] { r = EvaluateAll(*n, points); });
        // All threads are joined before the results are read, since until then a thread may still
        // be writing its vector.
        for (auto& t : threads) t.join();
        for (const auto& r : results) EXPECT_TRUE(r == expected) << "type " << cfg.type;
    }
}

}  // namespace
