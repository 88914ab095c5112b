// Internals of noise4 shared by its kernels (scalar reference, SSE2, AVX2).
// Every kernel performs the same 32-bit float operations in the same order, so all
// three return the same bits; only the lane width differs.
#pragma once
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Hidden so the entry point reaches the kernels without going through the PLT.
#if defined(__GNUC__) && !defined(_WIN32)
#define NOISE4_INTERNAL __attribute__((visibility("hidden")))
#else
#define NOISE4_INTERNAL
#endif

namespace noise4_detail {

// Maps the gradient sum into [-1, 1]; folded into the w interpolation weights.
// The largest |sum| found by 1.6e9 random samples and hill-climbing from the best of
// them is 1.0179 (0.9976 after scaling); the bound is about 1.0706, reached only in
// cells whose 16 gradients all point at one spot, so noise4 still clamps.
inline constexpr float kScale = 0.98f;

// Lattice hash: each axis coordinate is multiplied by its own odd constant and
// xorshifted; a corner xors its four axis hashes and multiplies once. The per-axis
// xorshift breaks the linearity that would make the pattern repeat along some oblique
// lattice vector; the multiply is not linear in xor, so no rectangle of corners has
// dependent gradients. Only the top four bits of the result are used.
inline constexpr std::uint32_t kAxisMul[4] = {0xAA902231u, 0x142FE6E1u, 0xCFFD319Fu, 0xE268610Fu};
inline constexpr std::uint32_t kCornerMul = 0xEFB2ACB9u;

inline constexpr std::uint32_t AxisHash(std::uint32_t cell, int axis) {
    const std::uint32_t v = cell * kAxisMul[axis];
    return v ^ (v >> 15);
}

inline constexpr std::uint32_t CornerHash(std::uint32_t hx, std::uint32_t hy, std::uint32_t hz,
                                          std::uint32_t hw) {
    return ((hx ^ hy) ^ (hz ^ hw)) * kCornerMul;
}

// From 2^23 up every float is an integer, so the fraction is 0 there; coordinates
// beyond the int32 range, of either sign, fall into the cell INT32_MIN.
inline constexpr float kIntegralFrom = 8388608.0f;

// The 16 gradients have one unit component among x and y and one among z and w, such
// as (0, -1, 1, 0); with the four signs they are two thirds of the 24-cell's vertices.
// Bits 31..28 of a corner hash: sign of the x/y component, y instead of x, sign of the
// z/w component, w instead of z. Signs are applied by xor on the sign bit, so choosing
// a gradient costs no compare, and the z/w term is one of four values shared by every
// corner of a (z, w) face of the cell, so it can be looked up.

// Scaled noise before the clamp; 0 when any coordinate is NaN or infinite. The SIMD
// kernels take (x, y, z, w) in one register.
NOISE4_INTERNAL float UnclampedScalar(float x, float y, float z, float w);
#if defined(__SSE2__)
NOISE4_INTERNAL float UnclampedSse2(__m128 xyzw);
// True when the AVX2 kernel is compiled in and the CPU and OS support it.
NOISE4_INTERNAL bool Avx2Usable();
NOISE4_INTERNAL float UnclampedAvx2(__m128 xyzw);  // only call when Avx2Usable()
#endif

}  // namespace noise4_detail
