/*
 * Measures and draws the glyphs of one font at one pixel height through stb_truetype, which is
 * compiled into this source with static linkage. Load must succeed before the other calls: it
 * keeps the font's bytes and works out the scale that turns font units into pixels, which
 * measuring and drawing then share.
 */
#include "truetype_face.h"

#include "panel_command.h"

#if PANEL_TRUETYPE
#include <algorithm>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#endif
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// font holds pointers into bytes, so bytes must not change or be freed while the face is in use.
// ascent is in font units, before scaling.
struct TrueTypeFace::State {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo font{};
    float scale = 1.0f, pixels = 1.0f;
    int ascent = 0;
};

TrueTypeFace::TrueTypeFace() : s_(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State to delete it.
TrueTypeFace::~TrueTypeFace() = default;

bool TrueTypeFace::Load(std::vector<unsigned char> bytes, float pixelHeight, std::string* why) {
    s_->bytes = std::move(bytes);
    // Taken after the move, so that the font points at the stored bytes. Index 0 picks the first
    // font of a collection; a negative offset means there is none.
    const int offset = stbtt_GetFontOffsetForIndex(s_->bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&s_->font, s_->bytes.data(), offset)) {
        if (why) *why = "not a TrueType font the rasteriser can read";
        return false;
    }
    s_->pixels = pixelHeight;
    s_->scale = stbtt_ScaleForPixelHeight(&s_->font, pixelHeight);
    int descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&s_->font, &s_->ascent, &descent, &gap);
    return true;
}

float TrueTypeFace::Ascent() const { return static_cast<float>(s_->ascent) * s_->scale; }

float TrueTypeFace::Advance(char32_t ch) const {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&s_->font, static_cast<int>(ch), &advance, &bearing);
    return static_cast<float>(advance) * s_->scale;
}

GlyphBitmap TrueTypeFace::Draw(char32_t ch) const {
    GlyphBitmap out;
    // A glyph far larger than the line is drawn as nothing, never allocated.
    const int limit = static_cast<int>(16.0f * s_->pixels);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const int cp = static_cast<int>(ch);
    // Measures the box without drawing. At 20 pixels the limit is 320 in each direction; a blank
    // glyph has an empty box and also returns here.
    stbtt_GetCodepointBitmapBox(&s_->font, cp, s_->scale, s_->scale, &x0, &y0, &x1, &y1);
    if (x1 - x0 > limit || y1 - y0 > limit || x1 <= x0 || y1 <= y0) return out;
    unsigned char* glyph = stbtt_GetCodepointBitmap(&s_->font, s_->scale, s_->scale, cp, &out.width,
                                                    &out.height, &out.left, &out.top);
    if (glyph && out.width > 0 && out.height > 0)
        out.coverage.assign(glyph, glyph + static_cast<std::ptrdiff_t>(out.width) * out.height);
    else
        out = GlyphBitmap{};
    // The bitmap belongs to the library's allocator and was copied above; freeing null does
    // nothing.
    stbtt_FreeBitmap(glyph, nullptr);
    return out;
}
#endif
