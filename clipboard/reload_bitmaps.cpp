// Draws the reload buttons' image: bitmap 103, a green circular arrow on light grey, and
// bitmap 104, its mask (black where the arrow is, white elsewhere). Both are 14 x 14
// pixels, 8 bits per pixel with a five-colour table. The resource script references the
// files this writes; run it again only to change the picture:
//   swatchbin_reload_bitmaps <folder>   writes <folder>/reload.bmp and <folder>/reload_mask.bmp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int SIZE = 14;

enum Colour : std::uint8_t { BLACK, DARK_GREEN, GREEN, GREY, WHITE };
constexpr std::uint8_t PALETTE[][3] = {
    {0, 0, 0}, {0, 128, 0}, {0, 255, 0}, {192, 192, 192}, {255, 255, 255}};

constexpr float CENTRE_X = 6.5f;
constexpr float CENTRE_Y = 8.0f;
constexpr float INNER = 2.4f;
constexpr float OUTER = 5.0f;
// Angles clockwise from straight up, in radians: the ring runs from the gap's right edge
// round to its left edge; the head sits on the right-hand end and points into the gap.
constexpr float GAP_RIGHT = 1.0f;
constexpr float GAP_LEFT = -0.6f;

struct Point {
    float x, y;
};

Point OnRing(float angle, float radius) {
    return Point{CENTRE_X + radius * std::sin(angle), CENTRE_Y - radius * std::cos(angle)};
}

float Cross(Point a, Point b, Point p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

bool InTriangle(Point a, Point b, Point c, Point p) {
    const float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

bool InArrow(int x, int y) {
    const Point p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
    const float dx = p.x - CENTRE_X, dy = p.y - CENTRE_Y;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float angle = std::atan2(dx, -dy);  // 0 up, clockwise positive
    const bool inGap = angle < GAP_RIGHT && angle > GAP_LEFT;
    if (r >= INNER && r <= OUTER && !inGap) return true;
    // The head: a triangle across the ring's right-hand end, its tip in the gap.
    const Point base1 = OnRing(GAP_RIGHT, INNER - 1.2f);
    const Point base2 = OnRing(GAP_RIGHT, OUTER + 2.2f);
    const Point tip = OnRing(GAP_RIGHT - 1.1f, (INNER + OUTER) / 2.0f);
    return InTriangle(base1, base2, tip, p);
}

using Picture = std::vector<std::uint8_t>;  // row 0 at the top

Picture DrawImage() {
    Picture out(SIZE * SIZE, GREY);
    auto inside = [](int x, int y) {
        return x >= 0 && y >= 0 && x < SIZE && y < SIZE && InArrow(x, y);
    };
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            std::uint8_t& c = out[static_cast<std::size_t>(y) * SIZE + static_cast<std::size_t>(x)];
            if (inside(x, y)) {
                const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                                  !inside(x, y + 1);
                c = edge ? DARK_GREEN : GREEN;
            } else if (inside(x - 1, y - 1)) {
                c = BLACK;  // the shadow, down and to the right
            }
        }
    }
    return out;
}

Picture MaskOf(const Picture& image) {
    Picture out(image.size(), WHITE);
    for (std::size_t i = 0; i < image.size(); ++i)
        if (image[i] != GREY) out[i] = BLACK;
    return out;
}

void Put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A bottom-up 8-bit BMP file with the five-colour table.
std::string BmpFile(const Picture& picture) {
    constexpr int COLOURS = 5;
    constexpr int ROW = (SIZE + 3) / 4 * 4;
    constexpr std::uint32_t PIXELS_AT = 14 + 40 + COLOURS * 4;
    std::string s = "BM";
    Put32(s, PIXELS_AT + ROW * SIZE);
    Put32(s, 0);
    Put32(s, PIXELS_AT);
    Put32(s, 40);
    Put32(s, SIZE);
    Put32(s, SIZE);
    Put16(s, 1);
    Put16(s, 8);
    Put32(s, 0);  // uncompressed
    Put32(s, ROW * SIZE);
    Put32(s, 2835);  // 72 dots per inch
    Put32(s, 2835);
    Put32(s, COLOURS);
    Put32(s, COLOURS);
    for (const auto& c : PALETTE) {
        s += static_cast<char>(c[2]);
        s += static_cast<char>(c[1]);
        s += static_cast<char>(c[0]);
        s += '\0';
    }
    for (int y = SIZE - 1; y >= 0; --y) {
        for (int x = 0; x < ROW; ++x)
            s += static_cast<char>(
                x < SIZE ? picture[static_cast<std::size_t>(y) * SIZE + static_cast<std::size_t>(x)]
                         : 0);
    }
    return s;
}

bool Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const Picture image = DrawImage();
    const bool ok = Write(folder + "/reload.bmp", BmpFile(image)) &&
                    Write(folder + "/reload_mask.bmp", BmpFile(MaskOf(image)));
    if (!ok) std::fprintf(stderr, "cannot write the bitmaps into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
