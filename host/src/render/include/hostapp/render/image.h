// A rendered picture: linear colour per pixel, row 0 at the top, with the G-buffer
// channels of the first surface each pixel's camera ray saw.
#pragma once
#include <sdk/color.h>

#include <cstdint>
#include <string>
#include <vector>

namespace render {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Color> pixels;
    std::vector<int> gbufIds;  // the material's G-buffer ID of the first surface seen, 0 for none
    std::vector<int> nodeIds;  // index of the first node seen, -1 for the background

    void Resize(int w, int h);
    Color& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Color& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // 8-bit RGB, each channel clamped to [0, 1] and rounded, rows top first.
    std::vector<std::uint8_t> ToRGB8() const;
};

}  // namespace render
