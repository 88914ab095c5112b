// The scalar noise field of the Grainfield texmap: a point in texture space to a value in
// [0, 1], from the host's noise4 and the texmap's cached parameters.
//
// Pure 32-bit float functions: no state, no allocation, safe from any number of threads.
// Any input (zero, negative, NaN or infinite size, levels or thresholds) gives only what
// IEEE arithmetic gives; the octave loop ends for every Levels value.
#pragma once
#include <sdk/noise.h>
#include <sdk/point3.h>

#include <cmath>

#include "noise_cosine.h"
#include "noise_ids.h"

// p scaled by the reciprocal of size (one division, three multiplications).
inline Point3 SamplePoint(Point3 p, float size) {
    const float r = 1.0f / size;
    return {p.x * r, p.y * r, p.z * r};
}

// The sum of octaves of the fractal (Absolute false) or turbulence (true) kinds, before
// the fractal kind's mapping to [0, 1].
float OctaveSum(Point3 q, float levels, float phase, bool absolute);

// A noise4 value mapped to [0, 1]: the Regular kind.
inline float RegularFromNoise4(float n) { return (n + 1.0f) * 0.5f; }
inline float RegularNoise(Point3 q, float phase) { return RegularFromNoise4(noise4(q, phase)); }

// The unshaped value of the given noise kind at q; 0 for an unknown kind.
inline float RawNoise(Point3 q, int type, float levels, float phase) {
    switch (type) {
        case NOISE_REGULAR: return RegularNoise(q, phase);
        case NOISE_FRACTAL:
            if (levels == 1.0f || std::isnan(levels)) return RegularNoise(q, phase);
            return (OctaveSum(q, levels, phase, false) + 1.0f) * 0.5f;
        case NOISE_TURBULENCE: return OctaveSum(q, levels, phase, true);
        default: return 0.0f;
    }
}

// f remapped from [low, high] to [0, 1] through a cosine S-curve, flat outside. Always
// inlined: the bump shapes four values at once, and their cosines overlap only inline.
[[gnu::always_inline]] inline float ShapeThreshold(float f, float low, float high) {
    const float hi = high > low ? high : low;
    const float d = hi > low ? hi - low : 0.0001f;
    // f - 0 is f (or, for a low of -0, differs only in a zero's sign, which the clamp
    // below answers alike): the default low threshold keeps the subtraction off the chain.
    float t = low == 0.0f ? f : f - low;
    // x / 1 is x exactly; the default thresholds span 1, so most samples skip the division.
    if (d != 1.0f) t = t / d;
    // The clamped ends are 0 and 1 exactly either way (cos 0 = 1, cos of pi's float = -1);
    // answering them directly skips the cosine.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // Not std::cos: the C libraries round cosf differently, and the texture must match
    // on every platform.
    return 0.5f - NoiseCosine(t * 3.1415927f) * 0.5f;
}

inline float NoiseValue(Point3 q, int type, float levels, float phase, float low, float high) {
    return ShapeThreshold(RawNoise(q, type, levels, phase), low, high);
}
