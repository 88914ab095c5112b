// The panel pictures' font path on any bytes: the font check, and for what passes, the
// rasteriser measuring and drawing the glyphs of a few characters. The bytes are copied
// to a buffer of their own size, so a read past them is the sanitizer's to see.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "font_file.h"
#include "truetype_face.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!CheckFontBytes(data, size, nullptr)) return 0;
    TrueTypeFace face;
    if (!face.Load(std::vector<unsigned char>(data, data + size), 11.0f, nullptr)) return 0;
    for (char32_t ch : {U'A', U'B', U'g', U' ', U'\u00e9', U'\u20ac', U'\U0001F600'}) {
        const GlyphBitmap g = face.Draw(ch);
        if (g.coverage.size() != static_cast<std::size_t>(g.width) * g.height) __builtin_trap();
        (void)face.Advance(ch);
    }
    return 0;
}
