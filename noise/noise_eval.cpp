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
    if (levels >= 3.0f) {
        // The first three octaves certainly run (no frequency overflows this early): their
        // calls go first and their sums after, so that no call waits behind the arithmetic
        // of the one before. The same operations in the same order as the loop's.
        float n0 = noise4(q, phase);
        float n1 = noise4(Point3(q.x * 2.0f, q.y * 2.0f, q.z * 2.0f), phase);
        float n2 = noise4(Point3(q.x * 4.0f, q.y * 4.0f, q.z * 4.0f), phase);
        if constexpr (Absolute) {
            n0 = std::fabs(n0);
            n1 = std::fabs(n1);
            n2 = std::fabs(n2);
        }
        sum = sum + n0 * weight;
        sum = sum + n1 * 0.5f;
        sum = sum + n2 * 0.25f;
        L = ((L - 1.0f) - 1.0f) - 1.0f;
        freq = 8.0f;
        weight = 0.125f;
    }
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
