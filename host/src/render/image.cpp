/*
 * Holds an image either as float colours with two id planes or as packed 8-bit RGB; each resize
 * drops the other form, and ToRGB8 reads whichever is present.
 */
#include <hostapp/render/image.h>

namespace render {

void Image::Resize(int w, int h) {
    width = w;
    height = h;
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    pixels.assign(n, Color());
    gbufIds.assign(n, 0);
    nodeIds.assign(n, -1);
    rgb8 = decltype(rgb8)();
}

void Image::ResizeRGB8(int w, int h) {
    width = w;
    height = h;
    // Assigning a fresh vector releases the memory, where clear() would keep the capacity.
    pixels = std::vector<Color>();
    gbufIds = std::vector<int>();
    nodeIds = std::vector<int>();
    rgb8 = decltype(rgb8)();
    rgb8.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
}

void StoreRGB8(const Color& c, std::uint8_t* out) {
    auto byte = [](float v) {
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        // NaN falls through both tests; it shows as black rather than as undefined conversion.
        if (!(v == v)) v = 0.0f;
        // The added half rounds to nearest: 0.5 gives 128, and 1.0 gives 255.5, cut to 255.
        return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
    };
    out[0] = byte(c.r);
    out[1] = byte(c.g);
    out[2] = byte(c.b);
}

std::vector<std::uint8_t> Image::ToRGB8() const {
    // Without float pixels the bytes are already final and are copied unchanged.
    if (pixels.empty()) return {rgb8.begin(), rgb8.end()};
    std::vector<std::uint8_t> out(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) StoreRGB8(pixels[i], &out[3 * i]);
    return out;
}

}  // namespace render
