// ns per noise4 call on the Windows build, run under Wine: Google Benchmark has no
// build for that target here, so this keeps to its method by hand. Every contender
// walks the same pre-generated points as bench_noise4; each of 9 repetitions times every
// contender once, in an order shuffled per repetition, and the median is printed.
//   noise4_timing_windows.exe   prints lines "name,median_ns"
#include "sdk/noise.h"
#include "hostapp/gradient_noise/noise_testing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "noise4_samples.h"

namespace {

constexpr int kRepetitions = 9;
constexpr int kCallsPerRepetition = 1 << 22;

struct Contender {
    const char* name;
    double (*run)(const std::vector<Sample>&);  // ns per call
    std::vector<double> times;
};

volatile float g_sink;

template <typename Fn>
double Time(const std::vector<Sample>& samples, Fn fn) {
    const auto start = std::chrono::steady_clock::now();
    float acc = 0.0f;
    std::size_t i = 0;
    for (int n = 0; n < kCallsPerRepetition; ++n) {
        const Sample& s = samples[i];
        acc += fn(s);
        i = (i + 1) % kSampleCount;
    }
    const auto stop = std::chrono::steady_clock::now();
    g_sink = acc;
    return std::chrono::duration<double, std::nano>(stop - start).count() / kCallsPerRepetition;
}

template <Noise4Kernel K>
double TimeKernel(const std::vector<Sample>& samples) {
    return Time(samples, [](const Sample& s) {
        return Noise4WithKernelForTesting(K, Point3(s.x, s.y, s.z), s.w);
    });
}

double TimeDispatched(const std::vector<Sample>& samples) {
    return Time(samples, [](const Sample& s) { return noise4(Point3(s.x, s.y, s.z), s.w); });
}

}  // namespace

int main() {
    const std::vector<Sample> samples = MakeSamples();
    std::vector<Contender> contenders = {{"noise4", TimeDispatched, {}}};
    if (Noise4KernelAvailableForTesting(Noise4Kernel::Avx2))
        contenders.push_back({"noise4_kernel/avx2", TimeKernel<Noise4Kernel::Avx2>, {}});
    if (Noise4KernelAvailableForTesting(Noise4Kernel::Sse41))
        contenders.push_back({"noise4_kernel/sse41", TimeKernel<Noise4Kernel::Sse41>, {}});
    contenders.push_back({"noise4_kernel/sse2", TimeKernel<Noise4Kernel::Sse2>, {}});
    std::vector<std::size_t> order(contenders.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::mt19937 rng(5u);
    for (Contender& c : contenders) c.run(samples);  // warm-up
    for (int r = 0; r < kRepetitions; ++r) {
        std::shuffle(order.begin(), order.end(), rng);
        for (const std::size_t i : order) contenders[i].times.push_back(contenders[i].run(samples));
    }
    for (Contender& c : contenders) {
        std::nth_element(c.times.begin(), c.times.begin() + kRepetitions / 2, c.times.end());
        std::printf("%s,%.2f\n", c.name, c.times[kRepetitions / 2]);
    }
    return 0;
}
