#include "noise_eval.h"

#include <limits>

namespace {

constexpr float MAX_FINITE = std::numeric_limits<float>::max();

// Sum of octaves at frequencies 1, 2, 4, ... weighted by their reciprocals, plus a
// remainder octave weighted by the fraction left over. freq is a power of two, so dividing
// by it rounds exactly as multiplying by its reciprocal (a power of two as well, exact
// down to 2^-149 and so for every finite freq): the same bits, without a division on the
// sum's dependency chain.
template <bool Absolute>
float Octaves(Point3 q, float levels, float phase) {
    float sum = 0.0f;
    float freq = 1.0f;
    float weight = 1.0f;  // 1 / freq
    float L = levels;
    while (L >= 1.0f) {
        // Once freq overflows, q * freq is non-finite, noise4 answers 0 and every further
        // octave adds exactly nothing; stopping here keeps the sum bit-for-bit and ends the
        // loop for Levels from 2^24 up, where L - 1 == L.
        if (freq > MAX_FINITE) return sum;
        float n = noise4(Point3(q.x * freq, q.y * freq, q.z * freq), phase);
        if constexpr (Absolute) n = std::fabs(n);
        L = L - 1.0f;
        sum = sum + n * weight;
        freq = freq + freq;
        weight = weight * 0.5f;
    }
    if (L > 0.0f && freq <= MAX_FINITE) {
        float n = noise4(Point3(q.x * freq, q.y * freq, q.z * freq), phase);
        if constexpr (Absolute) n = std::fabs(n);
        sum = sum + (n * L) * weight;
    }
    return sum;
}

}  // namespace

float OctaveSum(Point3 q, float levels, float phase, bool absolute) {
    return absolute ? Octaves<true>(q, levels, phase) : Octaves<false>(q, levels, phase);
}
