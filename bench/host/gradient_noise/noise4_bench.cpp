// ns per call of noise4 (as dispatched, and per kernel) against glm's 4-D Perlin and
// simplex noise, stb's 3-D Perlin noise and libnoise's 3-D gradient noise (when its
// package is installed). Every contender walks the same pre-generated non-integer
// points, one call per iteration: independent calls (throughput), and a dependent chain
// where each call's input waits for the previous result (latency).
#include "sdk/noise.h"
#include "hostapp/gradient_noise/noise_testing.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/noise.hpp>
#include <stb/stb_perlin.h>

#if defined(DROX_HAVE_LIBNOISE)
#include <libnoise/noise.h>
#endif

#include <cstddef>
#include <vector>

#include "noise4_samples.h"

namespace {

const std::vector<Sample>& Samples() {
    static const std::vector<Sample> samples = MakeSamples();
    return samples;
}

template <typename Fn>
void RunOverSamples(benchmark::State& state, Fn fn) {
    const std::vector<Sample>& samples = Samples();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fn(samples[i]));
        i = (i + 1) % kSampleCount;
    }
    state.SetItemsProcessed(state.iterations());
}

// Each input adds the previous result times zero: that cannot be folded away (the result
// could be infinite), so the call waits for its predecessor while the points stay the
// same as above.
template <typename Fn>
void RunChained(benchmark::State& state, Fn fn) {
    const std::vector<Sample>& samples = Samples();
    std::size_t i = 0;
    float carry = 0.0f;
    float zero = 0.0f;
    benchmark::DoNotOptimize(zero);
    for (auto _ : state) {
        const Sample& s = samples[i];
        carry = fn(Sample{s.x + carry * zero, s.y, s.z, s.w});
        i = (i + 1) % kSampleCount;
    }
    benchmark::DoNotOptimize(carry);
    state.SetItemsProcessed(state.iterations());
}

float Noise4At(const Sample& s) { return noise4(Point3(s.x, s.y, s.z), s.w); }
float StbAt(const Sample& s) { return stb_perlin_noise3(s.x, s.y, s.z, 0, 0, 0); }

void BM_noise4_chain(benchmark::State& state) { RunChained(state, Noise4At); }
void BM_stb_perlin_noise3_chain(benchmark::State& state) { RunChained(state, StbAt); }

void BM_noise4(benchmark::State& state) {
    RunOverSamples(state, [](const Sample& s) { return noise4(Point3(s.x, s.y, s.z), s.w); });
}

void BM_noise4_kernel(benchmark::State& state, Noise4Kernel kernel) {
    if (!Noise4KernelAvailableForTesting(kernel)) {
        state.SkipWithError("kernel not available on this machine");
        return;
    }
    RunOverSamples(state, [kernel](const Sample& s) {
        return Noise4WithKernelForTesting(kernel, Point3(s.x, s.y, s.z), s.w);
    });
}

void BM_glm_perlin_vec4(benchmark::State& state) {
    RunOverSamples(state,
                   [](const Sample& s) { return glm::perlin(glm::vec4(s.x, s.y, s.z, s.w)); });
}

void BM_glm_simplex_vec4(benchmark::State& state) {
    RunOverSamples(state,
                   [](const Sample& s) { return glm::simplex(glm::vec4(s.x, s.y, s.z, s.w)); });
}

void BM_stb_perlin_noise3(benchmark::State& state) { RunOverSamples(state, StbAt); }

#if defined(DROX_HAVE_LIBNOISE)
void BM_libnoise_gradient3(benchmark::State& state) {
    RunOverSamples(state, [](const Sample& s) {
        return noise::GradientCoherentNoise3D(s.x, s.y, s.z, 0, noise::QUALITY_STD);
    });
}
BENCHMARK(BM_libnoise_gradient3);
#endif

}  // namespace

BENCHMARK(BM_noise4);
BENCHMARK_CAPTURE(BM_noise4_kernel, scalar, Noise4Kernel::Scalar);
BENCHMARK_CAPTURE(BM_noise4_kernel, sse2, Noise4Kernel::Sse2);
BENCHMARK_CAPTURE(BM_noise4_kernel, sse41, Noise4Kernel::Sse41);
BENCHMARK_CAPTURE(BM_noise4_kernel, avx2, Noise4Kernel::Avx2);
BENCHMARK(BM_glm_perlin_vec4);
BENCHMARK(BM_glm_simplex_vec4);
BENCHMARK(BM_stb_perlin_noise3);
BENCHMARK(BM_noise4_chain);
BENCHMARK(BM_stb_perlin_noise3_chain);

BENCHMARK_MAIN();
