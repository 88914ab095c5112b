// Reproducible sample points for the noise4 tests.
#pragma once
#include "sdk/point3.h"

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

struct Noise4Sample {
    Point3 p;
    float t;
};

// Uniform points in [-range, range]^4 from a fixed seed.
inline std::vector<Noise4Sample> UniformSamples(std::size_t count, float range, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> coord(-range, range);
    std::vector<Noise4Sample> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float x = coord(rng), y = coord(rng), z = coord(rng), t = coord(rng);
        out.push_back({Point3(x, y, z), t});
    }
    return out;
}

inline std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }
