// noise4 from many threads at once gives the bits a single thread gets.
#include "sdk/noise.h"
#include "noise4_test_points.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

TEST(Noise4Threads, EightThreadsGiveIdenticalBits) {
    const auto samples = UniformSamples(50000, 200.0f, 23u);
    std::vector<std::uint32_t> reference;
    reference.reserve(samples.size());
    for (const Noise4Sample& s : samples) {
        reference.push_back(Bits(noise4(s.p, s.t)));
    }
    constexpr int kThreads = 8;
    std::vector<std::vector<std::uint32_t>> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&samples, &out = results[i], i] {
            out.resize(samples.size());
            // Each thread walks the points from a different start, so they interleave.
            const std::size_t start = samples.size() / kThreads * static_cast<std::size_t>(i);
            for (std::size_t k = 0; k < samples.size(); ++k) {
                const std::size_t j = (start + k) % samples.size();
                out[j] = Bits(noise4(samples[j].p, samples[j].t));
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(results[i], reference) << "thread " << i;
    }
}

}  // namespace
