// Fixtures for the Noise texmap's tests: a fresh texmap, float bits, and a scripted noise4.
#pragma once
#include <sdk/imtl.h>
#include <hostapp/noise_testing.h>
#include <fake_map.h>
#include <hostapp/ref_ptr.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "noise.h"

inline RefPtr<Noise> MakeNoise() { return RefPtr<Noise>(new Noise()); }

inline std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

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
