// The host's own coordinates stage (XYZGen) and output stage (TextureOutput): their class
// identities in scene files and the layout of their parameter blocks (reference 0 of each),
// for tools and tests that drive or inspect them.
//
// Coordinates stage: p = (source point + Offset) * Tiling per component, dp = source dp * Tiling.
// Output stage: colour and intensity become ((invert ? 1 - x : x) * RGBLevel + RGBOffset) *
// OutputAmount per channel (alpha untouched); a bump vector becomes v * OutputAmount, negated
// when inverted. Both read only their caches while shading, filled by their Update.
#pragma once
#include <sdk/classid.h>

constexpr Class_ID STD_XYZGEN_CLASS_ID(0x7a3e0c31, 0x19d24b60);
constexpr Class_ID STD_TEXOUT_CLASS_ID(0x5c1f8e42, 0x2b6a7d13);

// Coordinates-stage block: two points.
enum StdXYZGenParam : int { XYZGEN_PB_OFFSET = 0, XYZGEN_PB_TILING = 1 };
// Output-stage block: three floats.
enum StdTexOutParam : int {
    TEXOUT_PB_OUTPUT_AMOUNT = 0,
    TEXOUT_PB_RGB_LEVEL = 1,
    TEXOUT_PB_RGB_OFFSET = 2
};
