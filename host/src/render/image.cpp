#include <hostapp/render/image.h>

namespace render {

void Image::Resize(int w, int h) {
    width = w;
    height = h;
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    pixels.assign(n, Color());
    gbufIds.assign(n, 0);
    nodeIds.assign(n, -1);
}

std::vector<std::uint8_t> Image::ToRGB8() const {
    std::vector<std::uint8_t> out;
    out.reserve(pixels.size() * 3);
    auto byte = [](float v) {
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        // NaN falls through both tests; it shows as black rather than as undefined conversion.
        if (!(v == v)) v = 0.0f;
        return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
    };
    for (const Color& c : pixels) {
        out.push_back(byte(c.r));
        out.push_back(byte(c.g));
        out.push_back(byte(c.b));
    }
    return out;
}

}  // namespace render
