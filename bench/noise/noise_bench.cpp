// ns per evaluation of a Noise texmap (EvalColor with Regular, Fractal 3 and Turbulence 3
// noise, EvalNormalPerturb with Regular) beside one raw noise4 call; every case walks the
// same pre-generated non-integer points. Goals: EvalColor with Regular noise at most 2.5x
// one noise4 call; Fractal 3, Turbulence 3 and the bump each at most their noise4 calls
// plus Regular's overhead over its one call. The octave sum's three calls alone show how
// far they overlap without the texmap around them. Also the threshold curve's cosine
// beside the C library's float and double cosines (goal: no slower than std::cos(float)).
#include <benchmark/benchmark.h>
#include <hostapp/core/ref_ptr.h>
#include <sdk/noise.h>
#include <test_shade_context.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "noise.h"
#include "noise_cosine.h"

namespace {

constexpr std::size_t SAMPLE_COUNT = 1024;

const std::vector<Point3>& Points() {
    static const std::vector<Point3> points = [] {
        std::mt19937 rng(20240611u);
        std::uniform_real_distribution<float> coord(-2500.0f, 2500.0f);
        std::vector<Point3> out;
        while (out.size() < SAMPLE_COUNT) {
            Point3 p(coord(rng), coord(rng), coord(rng));
            float r = 1.0f / 25.0f;
            if (p.x * r != std::floor(p.x * r) && p.y * r != std::floor(p.y * r) &&
                p.z * r != std::floor(p.z * r))
                out.push_back(p);
        }
        return out;
    }();
    return points;
}

void BM_noise4(benchmark::State& state) {
    const auto& pts = Points();
    const float r = 1.0f / 25.0f;
    std::size_t i = 0;
    for (auto _ : state) {
        const Point3& p = pts[i++ & (SAMPLE_COUNT - 1)];
        benchmark::DoNotOptimize(noise4(Point3(p.x * r, p.y * r, p.z * r), 0.0f));
    }
}
BENCHMARK(BM_noise4);

// The octave sum's three calls and additions alone, without the texmap around them.
void BM_noise4_octaves3(benchmark::State& state) {
    const auto& pts = Points();
    const float r = 1.0f / 25.0f;
    std::size_t i = 0;
    for (auto _ : state) {
        const Point3& p = pts[i++ & (SAMPLE_COUNT - 1)];
        const Point3 q(p.x * r, p.y * r, p.z * r);
        const float n0 = noise4(q, 0.0f);
        const float n1 = noise4(Point3(q.x * 2.0f, q.y * 2.0f, q.z * 2.0f), 0.0f);
        const float n2 = noise4(Point3(q.x * 4.0f, q.y * 4.0f, q.z * 4.0f), 0.0f);
        benchmark::DoNotOptimize(((0.0f + n0) + n1 * 0.5f) + n2 * 0.25f);
    }
}
BENCHMARK(BM_noise4_octaves3);

struct NoiseFixture {
    explicit NoiseFixture(int type) : noise(MakeRef<Noise>()) {
        noise->noiseType = type;
        Interval valid = FOREVER;
        noise->Update(0, valid);
    }
    RefPtr<Noise> noise;
    TestShadeContext sc;
};

void BM_EvalColor(benchmark::State& state) {
    NoiseFixture f(static_cast<int>(state.range(0)));
    const auto& pts = Points();
    std::size_t i = 0;
    for (auto _ : state) {
        f.sc.pObj = pts[i++ & (SAMPLE_COUNT - 1)];
        benchmark::DoNotOptimize(f.noise->EvalColor(f.sc));
    }
}
BENCHMARK(BM_EvalColor)
    ->Arg(NOISE_REGULAR)
    ->Arg(NOISE_FRACTAL)
    ->Arg(NOISE_TURBULENCE)
    ->ArgName("type");

void BM_EvalNormalPerturb(benchmark::State& state) {
    NoiseFixture f(NOISE_REGULAR);
    const auto& pts = Points();
    std::size_t i = 0;
    for (auto _ : state) {
        f.sc.pObj = pts[i++ & (SAMPLE_COUNT - 1)];
        benchmark::DoNotOptimize(f.noise->EvalNormalPerturb(f.sc));
    }
}
BENCHMARK(BM_EvalNormalPerturb);

// Arguments the curve passes: t * 3.1415927f for t spread over (0, 1).
const std::vector<float>& CosineArguments() {
    static const std::vector<float> xs = [] {
        std::mt19937 rng(20240611u);
        std::uniform_real_distribution<float> t(0.0f, 1.0f);
        std::vector<float> out(SAMPLE_COUNT);
        for (float& x : out) x = t(rng) * 3.1415927f;
        return out;
    }();
    return xs;
}

template <float (*Cosine)(float)>
void BM_Cosine(benchmark::State& state) {
    const auto& xs = CosineArguments();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Cosine(xs[i++ & (SAMPLE_COUNT - 1)]));
}
float LibraryCosf(float x) { return std::cos(x); }
float LibraryCosViaDouble(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
BENCHMARK(BM_Cosine<NoiseCosine>)->Name("BM_NoiseCosine");
BENCHMARK(BM_Cosine<LibraryCosf>)->Name("BM_StdCosFloat");
BENCHMARK(BM_Cosine<LibraryCosViaDouble>)->Name("BM_StdCosDouble");

}  // namespace

BENCHMARK_MAIN();
