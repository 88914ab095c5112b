// The reload image as committed beside the resource script: 14 x 14 pixels, 8 bits, the
// arrow in bright and dark green with a black shadow on light grey, and a mask that is
// black exactly where the image is not grey.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// A default Picture, all zeros and no pixels, also stands for a file that could not be read as a
// bitmap.
struct Picture {
    int width = 0, height = 0, bits = 0;
    std::vector<Rgb> pixels;  // row 0 at the top
};

// Builds a little-endian number from its highest byte down: 0E 00 00 00 gives 14. The index is
// unchecked, so the caller must know that all the bytes are there.
std::uint32_t Le(const std::vector<std::uint8_t>& d, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | d[at + static_cast<std::size_t>(i)];
    return v;
}

Picture Read(const std::string& name) {
    std::ifstream in(std::string(DROX_SOURCE_ROOT) + "/clipboard/" + name, std::ios::binary);
    const std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    Picture p;
    // 54 bytes are the 14-byte file header and a 40-byte info header, enough for every fixed
    // offset read below. A missing or short file returns the empty picture, which then fails the
    // size checks.
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return p;
    const std::uint32_t pixelsAt = Le(d, 10, 4);
    p.width = static_cast<int>(Le(d, 18, 4));
    p.height = static_cast<int>(Le(d, 22, 4));
    p.bits = static_cast<int>(Le(d, 28, 2));
    // The palette follows the info header, whose own size is stored at offset 14: 14 + 40 = 54.
    const std::size_t palette = 14 + Le(d, 14, 4);
    // Stored rows are padded to a multiple of four bytes: 14 pixels take (14 + 3) / 4 * 4 = 16.
    const std::size_t row = (static_cast<std::size_t>(p.width) + 3) / 4 * 4;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // Rows are stored bottom first, so for height 14 the top row, y = 0, starts 13 * 16 =
            // 208 bytes into the pixel data.
            const std::size_t at = pixelsAt + static_cast<std::size_t>(p.height - 1 - y) * row +
                                   static_cast<std::size_t>(x);
            // A palette entry is four bytes in the order blue, green, red, unused, hence the
            // reversed reads. at() throws on a truncated file instead of reading past its end.
            const std::size_t c = palette + 4u * d.at(at);
            p.pixels.push_back(Rgb{d.at(c + 2), d.at(c + 1), d.at(c)});
        }
    }
    return p;
}

TEST(ReloadBitmaps, AreFourteenSquareEightBitPicturesOfTheArrowAndItsMask) {
    const Picture image = Read("reload.bmp");
    const Picture mask = Read("reload_mask.bmp");
    for (const Picture* p : {&image, &mask}) {
        EXPECT_EQ(p->width, 14);
        EXPECT_EQ(p->height, 14);
        EXPECT_EQ(p->bits, 8);
    }
    ASSERT_EQ(image.pixels.size(), 196u);
    // 14 * 14 = 196. Both counts are fatal checks because the last loop indexes the mask by the
    // image's positions.
    ASSERT_EQ(mask.pixels.size(), 196u);
    const Rgb grey{192, 192, 192}, black{0, 0, 0}, white{255, 255, 255};
    const Rgb kinds[] = {{0, 255, 0}, {0, 128, 0}, black};
    for (const Rgb& kind : kinds) {
        int count = 0;
        for (const Rgb& p : image.pixels) count += p == kind;
        EXPECT_GT(count, 0) << int(kind.r) << "," << int(kind.g) << "," << int(kind.b);
    }
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const bool arrow = !(image.pixels[i] == grey);
        EXPECT_EQ(mask.pixels[i], arrow ? black : white) << "pixel " << i;
    }
}

}  // namespace
