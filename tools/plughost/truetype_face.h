// A TrueType font's glyphs measured and drawn at one pixel height (stb_truetype's
// rasteriser), from bytes that passed the font check. Lengths are pixels; a glyph bitmap's
// place is relative to the pen on the baseline, y down. Built where PANEL_TRUETYPE is.
// Threads: one face per thread.
#pragma once
#include <memory>
#include <string>
#include <vector>

// A glyph's coverage, 0 to 255, row by row from the top.
struct GlyphBitmap {
    int width = 0, height = 0, left = 0, top = 0;
    std::vector<unsigned char> coverage;
};

class TrueTypeFace {
public:
    TrueTypeFace();
    ~TrueTypeFace();
    TrueTypeFace(const TrueTypeFace&) = delete;
    TrueTypeFace& operator=(const TrueTypeFace&) = delete;

    // Takes the file's bytes (checked with CheckFontBytes first); false with a reason.
    bool Load(std::vector<unsigned char> bytes, float pixelHeight, std::string* why);
    float Ascent() const;
    float Advance(char32_t ch) const;
    // The glyph's bitmap; empty for a blank glyph or one far larger than the line.
    GlyphBitmap Draw(char32_t ch) const;

private:
    struct State;
    std::unique_ptr<State> s_;
};
