// The points every noise4 timing walks: 1024 of them, each coordinate in [-100, 100] and
// none a whole number, from a fixed seed, so the native and the Windows timings compare
// the same work. Enough points to defeat branch-history learning, few enough to stay in L1.
#pragma once
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

struct Sample {
    float x, y, z, w;
};

constexpr std::size_t kSampleCount = 1024;

inline std::vector<Sample> MakeSamples() {
    std::mt19937 rng(20240611u);
    std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
    std::vector<Sample> out;
    while (out.size() < kSampleCount) {
        const Sample s{coord(rng), coord(rng), coord(rng), coord(rng)};
        if (s.x != std::floor(s.x) && s.y != std::floor(s.y) && s.z != std::floor(s.z) &&
            s.w != std::floor(s.w)) {
            out.push_back(s);
        }
    }
    return out;
}
