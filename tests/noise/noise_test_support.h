// Fixtures for the Noise texmap's tests: a fresh texmap, the bits of results, and a scripted
// noise4.
#pragma once
#include <sdk/imtl.h>
#include <hostapp/gradient_noise/noise_testing.h>
#include <fake_map.h>
#include <hostapp/core/ref_ptr.h>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "noise.h"

inline RefPtr<Noise> MakeNoise() { return MakeRef<Noise>(); }

// Bits of floats and of each component, for comparing results bit for bit.
inline std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }
inline std::array<std::uint32_t, 4> Bits(const AColor& c) {
    return {Bits(c.r), Bits(c.g), Bits(c.b), Bits(c.a)};
}
inline std::array<std::uint32_t, 3> Bits(const Point3& p) {
    return {Bits(p.x), Bits(p.y), Bits(p.z)};
}

// Answers noise4 from a script, in call order (the last answer repeats), and records each call.
class ScriptedNoise4 {
public:
    explicit ScriptedNoise4(std::vector<float> script)
        : answers(std::move(script)), scope(&Call, this) {}

    std::vector<Point3> points;
    std::vector<float> phases;

private:
    static float Call(void* user, Point3 p, float t) {
        auto* self = static_cast<ScriptedNoise4*>(user);
        self->points.push_back(p);
        self->phases.push_back(t);
        if (self->answers.empty()) return 0.0f;
        size_t i = self->points.size() - 1;
        return self->answers[i < self->answers.size() ? i : self->answers.size() - 1];
    }
    std::vector<float> answers;
    ScopedNoise4Override scope;
};
