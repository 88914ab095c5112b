// Internals of noise4 shared by its three kernels (scalar reference, SSE2, AVX2).
// Every kernel performs the same 32-bit float operations in the same order, so all
// three return the same bits; only the lane width differs.
#pragma once
#include <cstdint>

// Hidden so the entry point reaches the kernels without going through the PLT.
#if defined(__GNUC__) && !defined(_WIN32)
#define NOISE4_INTERNAL __attribute__((visibility("hidden")))
#else
#define NOISE4_INTERNAL
#endif

namespace noise4_detail {

// Maps the gradient sum into [-1, 1]; folded into the x/y interpolation weights.
// The largest |sum| found by 1.6e9 random samples and hill-climbing from the best of
// them is 1.3478 (0.9974 after scaling); the bound over all gradient choices is about
// 1.535, reached only in cells whose 16 gradients all point at one spot, so noise4
// still clamps.
inline constexpr float kScale = 0.74f;

// Lattice hash: each axis coordinate is multiplied by its own odd constant and
// xorshifted, the four are added, and the sum goes through multiply-xorshift-multiply.
// The per-axis xorshift breaks the linearity that would make the pattern repeat along
// some oblique lattice vector. Only the top six bits of the result are used.
inline constexpr std::uint32_t kAxisMul[4] = {0xAA902231u, 0x142FE6E1u, 0xCFFD319Fu, 0xE268610Fu};
inline constexpr std::uint32_t kCornerMulA = 0xF93AAA75u;
inline constexpr std::uint32_t kCornerMulB = 0xEFB2ACB9u;

inline constexpr std::uint32_t AxisHash(std::uint32_t cell, int axis) {
    const std::uint32_t v = cell * kAxisMul[axis];
    return v ^ (v >> 15);
}

inline constexpr std::uint32_t CornerHash(std::uint32_t hx, std::uint32_t hy, std::uint32_t hz,
                                          std::uint32_t hw) {
    std::uint32_t v = (hx + hy) + (hz + hw);
    v *= kCornerMulA;
    v ^= v >> 15;
    return v * kCornerMulB;
}

// From 2^23 up every float is an integer, so the fraction is 0 there; coordinates
// beyond the int32 range, of either sign, fall into the cell INT32_MIN.
inline constexpr float kIntegralFrom = 8388608.0f;

// Gradient selection from a corner hash: bits 31..28 are the signs of x, y, z, w and
// bits 27..26 pick the zero component. The 32 gradients are the edges of the 4-D hypercube, permutations of (0, ±1, ±1, ±1).
inline constexpr std::uint32_t kZeroSlotMask = 3u << 26;
inline constexpr int kZeroSlotShift = 26;

// Scaled noise before the clamp; 0 when any coordinate is NaN or infinite.
NOISE4_INTERNAL float UnclampedScalar(float x, float y, float z, float w);
#if defined(__SSE2__)
NOISE4_INTERNAL float UnclampedSse2(float x, float y, float z, float w);
#endif
// True when the AVX2 kernel is compiled in and the CPU and OS support it.
NOISE4_INTERNAL bool Avx2Usable();
NOISE4_INTERNAL float UnclampedAvx2(float x, float y, float z, float w);  // only call when Avx2Usable()

}  // namespace noise4_detail
