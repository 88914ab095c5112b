// Writes the font seeds for font_fuzz into a folder: the tests' smallest sound font, with
// short and with long glyph locations.
#include <cstdio>
#include <fstream>
#include <string>

#include "tiny_font.h"

namespace {

bool Write(const std::string& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

// The same font with 32-bit glyph locations: the table rewritten in place of the short one
// is twice as long, so it moves to the end of the file.
std::vector<std::uint8_t> LongLocations(TinyFont f) {
    const std::size_t loca = f.Table("loca"), record = f.Record("loca");
    const std::size_t glyphs =
        ((std::size_t{f.bytes[record + 12]} << 24 | std::size_t{f.bytes[record + 13]} << 16 |
          std::size_t{f.bytes[record + 14]} << 8 | f.bytes[record + 15]) /
         2);
    std::vector<std::uint8_t> table;
    for (std::size_t g = 0; g < glyphs; ++g) {
        const std::uint32_t half =
            static_cast<std::uint32_t>(f.bytes[loca + 2 * g] << 8 | f.bytes[loca + 2 * g + 1]);
        TinyFont::Put32(table, half * 2);
    }
    TinyFont::Set16(f.bytes, f.Table("head") + 50, 1);
    TinyFont::Set32(f.bytes, record + 8, static_cast<std::uint32_t>(f.bytes.size()));
    TinyFont::Set32(f.bytes, record + 12, static_cast<std::uint32_t>(table.size()));
    f.bytes.insert(f.bytes.end(), table.begin(), table.end());
    return f.bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_font_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const TinyFont font;
    if (!Write(dir + "/tiny.ttf", font.bytes) ||
        !Write(dir + "/tiny_long.ttf", LongLocations(font)))
        return 1;
    std::printf("2 font seeds in %s\n", argv[1]);
    return 0;
}
