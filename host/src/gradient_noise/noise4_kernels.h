// Internals of noise4 shared by its kernels (scalar reference, SSE2, SSE4.1, AVX2).
// Every kernel performs the same 32-bit float operations in the same order, so all
// return the same bits; only the lane width and the instructions differ.
#pragma once
#include "hostapp/gradient_noise/noise_testing.h"
#include "sdk/point3.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// On Windows only when optimising: the compiler there keeps the stack 16-byte aligned,
// and an unoptimised kernel would spill ymm registers to it (see noise4_avx2.cpp).
#if defined(__SSE2__) && defined(__x86_64__) && (!defined(_WIN32) || defined(__OPTIMIZE__))
#define NOISE4_HAVE_AVX2 1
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

// Test-only override (see noise_testing.h); user is published before fn.
NOISE4_INTERNAL extern std::atomic<Noise4Override> g_override;
NOISE4_INTERNAL extern std::atomic<void*> g_overrideUser;
// The override's answer, or the real noise when it was reset meanwhile.
NOISE4_INTERNAL float CallOverride(Point3 p, float t);
#if defined(__SSE2__)
NOISE4_INTERNAL float CallOverride(__m128 xyzw);  // the same from the packed (x, y, z, t)
#endif

// Scaled noise before the clamp; 0 when any coordinate is NaN or infinite. The SIMD
// kernels take (x, y, z, w) in one register.
NOISE4_INTERNAL float UnclampedScalar(float x, float y, float z, float w);
#if defined(__SSE2__)
NOISE4_INTERNAL float UnclampedSse2(__m128 xyzw);
// True when the CPU (and for AVX2 the OS) supports the kernel and it is compiled in.
NOISE4_INTERNAL bool Sse41Usable();
NOISE4_INTERNAL bool Avx2Usable();
NOISE4_INTERNAL float UnclampedSse41(__m128 xyzw);  // only call when Sse41Usable()
NOISE4_INTERNAL float UnclampedAvx2(__m128 xyzw);   // only call when Avx2Usable()

// (x, y, z, t) in one register. x and y are copied as one 64-bit piece: System V
// passes them so, in one register, where reading the fields one by one would make GCC
// store the point and load it back.
inline __m128 Pack(const Point3& p, float t) {
    static_assert(offsetof(Point3, y) == offsetof(Point3, x) + sizeof(float));
    double xy;
    std::memcpy(&xy, &p.x, sizeof xy);
    const __m128 zt = _mm_unpacklo_ps(_mm_set1_ps(p.z), _mm_set1_ps(t));
    return _mm_movelh_ps(_mm_castpd_ps(_mm_set_sd(xy)), zt);
}

// noise4's argument as the kernels' entries take it, chosen so it reaches them without
// a trip through memory. System V passes the point in registers: packed once by the
// exported function, it travels on in one register (a Point3 parameter would be given
// a stack home, kept alive by the override's atomic load). Windows passes the point by
// address already (and an __m128 would go by address too): the address travels on.
#if defined(_WIN32)
using Noise4Arg = const Point3*;
inline Noise4Arg ArgOf(const Point3& p, float) { return &p; }
inline __m128 Packed(Noise4Arg a, float t) { return Pack(*a, t); }
#else
using Noise4Arg = __m128;
inline Noise4Arg ArgOf(const Point3& p, float t) { return Pack(p, t); }
inline __m128 Packed(Noise4Arg a, float) { return a; }
#endif

// The whole of noise4 (override check, kernel, clamp) per kernel, so the exported
// function reaches any one of them with a single jump.
NOISE4_INTERNAL float Noise4Sse2(Noise4Arg a, float t);
NOISE4_INTERNAL float Noise4Sse41(Noise4Arg a, float t);
NOISE4_INTERNAL float Noise4Avx2(Noise4Arg a, float t);
#endif

// Only cells whose gradients nearly all point at one spot pass 1 (see kScale). The
// kernels never return NaN, so min and max clamp exactly as the comparisons would.
inline float Clamp(float v) {
#if defined(__SSE2__)
    const __m128 c = _mm_min_ss(_mm_set_ss(v), _mm_set_ss(1.0f));
    return _mm_cvtss_f32(_mm_max_ss(c, _mm_set_ss(-1.0f)));
#else
    v = v > 1.0f ? 1.0f : v;
    v = v < -1.0f ? -1.0f : v;
    return v;
#endif
}

}  // namespace noise4_detail
