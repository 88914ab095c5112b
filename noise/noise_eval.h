// The scalar noise field of the Grainfield texmap: a point in texture space to a value in
// [0, 1], from the host's noise4 and the texmap's cached parameters.
//
// Pure 32-bit float functions: no state, no allocation, safe from any number of threads.
// Any input (zero, negative, NaN or infinite size, levels or thresholds) gives only what
// IEEE arithmetic gives; the octave loop ends for every Levels value.
#pragma once
#include <maxsdk/point3.h>

enum NoiseKind : int {
    NOISE_REGULAR = 0,
    NOISE_FRACTAL = 1,
    NOISE_TURBULENCE = 2,
};

// p scaled by the reciprocal of size (one division, three multiplications).
Point3 SamplePoint(Point3 p, float size);

// The unshaped value of the given noise kind at q; 0 for an unknown kind.
float RawNoise(Point3 q, int type, float levels, float phase);

// f remapped from [low, high] to [0, 1] through a cosine S-curve, flat outside.
float ShapeThreshold(float f, float low, float high);

inline float NoiseValue(Point3 q, int type, float levels, float phase, float low, float high) {
    return ShapeThreshold(RawNoise(q, type, levels, phase), low, high);
}
