// Scalar reference kernel of noise4: the definition the SIMD kernels must match bit for bit.
#include "noise4_kernels.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace noise4_detail {
namespace {

struct AxisCell {
    std::uint32_t cell;  // lattice coordinate of the lower line, two's complement
    float frac;          // position inside the cell, in [0, 1]
};

// The range is checked before converting; out of range (either sign) gives INT32_MIN,
// as the SIMD conversion does.
AxisCell SplitAxis(float v) {
    const float limit = 2147483648.0f;
    const float clamped = v < -limit ? -limit : v;
    std::uint32_t cell = 0x80000000u;
    if (std::fabs(clamped) < limit) {
        cell = static_cast<std::uint32_t>(static_cast<std::int32_t>(clamped));
    }
    float floor = static_cast<float>(static_cast<std::int32_t>(cell));
    if (floor > clamped) {
        cell -= 1u;
        floor = floor - 1.0f;
    }
    float frac = std::fabs(v) >= kIntegralFrom ? 0.0f : v - floor;
    frac = frac > 0.0f ? frac : 0.0f;  // -0.0 becomes +0.0
    return {cell, frac};
}

float Fade(float f) { return ((f * f) * f) * (f * ((f * 6.0f) - 15.0f) + 10.0f); }

// Sign of the gradient component taken from bit 31 of bits, applied by xor as the SIMD
// kernels do.
float Flip(float d, std::uint32_t bits) {
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(d) ^ (bits & 0x80000000u));
}

bool Bit31(std::uint32_t bits) { return (bits & 0x80000000u) != 0; }

bool IsFinite(float v) { return (std::bit_cast<std::uint32_t>(v) & 0x7F800000u) != 0x7F800000u; }

}  // namespace

float UnclampedScalar(float x, float y, float z, float w) {
    if (!(IsFinite(x) && IsFinite(y) && IsFinite(z) && IsFinite(w))) {
        return 0.0f;
    }
    const AxisCell axis[4] = {SplitAxis(x), SplitAxis(y), SplitAxis(z), SplitAxis(w)};

    // Per axis, for the lower (0) and upper (1) lattice line of the cell: its hash,
    // the distance to it, and the interpolation weight of its corners.
    std::uint32_t hash[4][2];
    float d[4][2];
    float weight[4][2];
    for (int k = 0; k < 4; ++k) {
        hash[k][0] = AxisHash(axis[k].cell, k);
        hash[k][1] = AxisHash(axis[k].cell + 1u, k);
        d[k][0] = axis[k].frac;
        d[k][1] = axis[k].frac - 1.0f;
        const float fade = Fade(axis[k].frac);
        weight[k][0] = 1.0f - fade;
        weight[k][1] = fade;
    }
    // Weighted corner terms in the AVX2 kernel's layout: lane bx + 2 by + 4 bz of the
    // vector for bw; the lanes are then summed as that kernel reduces them.
    float lane[2][8];
    for (int bw = 0; bw < 2; ++bw) {
        for (int bz = 0; bz < 2; ++bz) {
            for (int by = 0; by < 2; ++by) {
                for (int bx = 0; bx < 2; ++bx) {
                    const std::uint32_t h =
                        CornerHash(hash[0][bx], hash[1][by], hash[2][bz], hash[3][bw]);
                    const float xy = Flip(Bit31(h << 1) ? d[1][by] : d[0][bx], h);
                    const float zw = Flip(Bit31(h << 3) ? d[3][bw] : d[2][bz], h << 2);
                    const float wt = ((weight[0][bx] * weight[1][by]) * weight[2][bz]) *
                                     (weight[3][bw] * kScale);
                    lane[bw][bx + 2 * by + 4 * bz] = (xy + zw) * wt;
                }
            }
        }
    }
    float quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i] = (lane[0][i] + lane[1][i]) + (lane[0][i + 4] + lane[1][i + 4]);
    }
    return (quad[0] + quad[2]) + (quad[1] + quad[3]);
}

}  // namespace noise4_detail
