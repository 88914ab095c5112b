// Font files checked before the rasteriser reads them: every way a file can lie about its
// tables is refused with a reason, and a sound font passes.
#include "font_file.h"
#include "panel_command.h"
#include "tiny_font.h"
#include "truetype_face.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Wraps the check so a case can hand over a vector. The reason is written through the pointer, and
// nothing here resets the string, so a caller that reuses it must clear it first.
bool Passes(const std::vector<std::uint8_t>& bytes, std::string* why) {
    return CheckFontBytes(bytes.data(), bytes.size(), why);
}

}  // namespace

// Breaks one thing at a time in a font that passes, and expects both a refusal and the right
// reason. Each change writes at a fixed offset within a table, so the offsets hold only while
// TinyFont keeps its layout: the triangle as the first outline in 'glyf', and a cmap subtable 12
// bytes into 'cmap'.
TEST(FontFile, ASoundFontPassesAndEachLieIsRefused) {
    const TinyFont sound;
    std::string why;
    // An ASSERT, because if the unchanged font failed, the refusals below would prove nothing
    // about the changes.
    ASSERT_TRUE(Passes(sound.bytes, &why)) << why;
    using Change = void (*)(TinyFont&);
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // held in each row.
    const struct {
        const char* what;
        Change change;
        // A piece of the expected reason, not the whole of it. It must be particular enough to
        // tell this refusal from the others.
        const char* says;
    } cases[] = {
        {"cut inside the directory",
         [](TinyFont& f) { f.bytes.erase(f.bytes.begin() + 40, f.bytes.end()); },
         "table directory outside the file"},
        {"cut inside the last table",
         [](TinyFont& f) { f.bytes.erase(f.bytes.end() - 8, f.bytes.end()); }, "outside the file"},
        {"CFF outlines", [](TinyFont& f) { TinyFont::Set32(f.bytes, 0, 0x4F54544F); }, "CFF"},
        {"no font at all", [](TinyFont& f) { TinyFont::Set32(f.bytes, 0, 0x12345678); },
         "no TrueType font"},
        {"a table past the end",
         [](TinyFont& f) { TinyFont::Set32(f.bytes, f.Record("glyf") + 12, 0xFFFFFF00); },
         "outside the file"},
        {"zero units per em",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("head") + 18, 0); }, "units per em"},
        {"descent above ascent",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("hhea") + 6, 900); }, "ascent"},
        {"more glyphs than locations",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("maxp") + 4, 40); },
         "shorter than the glyphs"},
        {"a location past the glyph table",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("loca") + 4, 0x7000); },
         "outside the 'glyf' table"},
        {"locations going backwards",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("loca"), 14); }, "go backwards"},
        {"a table listed twice",
         [](TinyFont& f) {
             // A directory record begins with its four-byte tag, so this renames 'maxp' to a
             // second 'head'. The record's place is asked for on each pass, while the tag is half
             // rewritten, and must stay the same throughout.
             for (int k = 0; k < 4; ++k) f.bytes[f.Record("maxp") + k] = "head"[k];
         },
         "'head' listed twice"},
        {"metrics for fewer glyphs",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("hhea") + 34, 4); },
         "hmtx: horizontal metrics shorter"},
        {"a character map past its table",
         [](TinyFont& f) { TinyFont::Set32(f.bytes, f.Table("cmap") + 8, 0x10000); },
         "character map outside"},
        {"segments past the character map",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("cmap") + 12 + 6, 400); },
         "reads outside its map"},
        {"a search range past the segments",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("cmap") + 12 + 12, 0x400); },
         "reads outside its map"},
        {"a character mapped past the glyphs",
         [](TinyFont& f) {
             // With two segments, the deltas of a format 4 map start 24 bytes in. The glyph is the
             // character plus the delta modulo 65536, so 5 - 65 = -60, stored as 65476, sends 'A'
             // to glyph 5.
             TinyFont::Set16(f.bytes, f.Table("cmap") + 12 + 24,
                             static_cast<std::uint16_t>(5 - 'A'));
         },
         "a glyph the font lacks"},
        {"a character map the rasteriser cannot read",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("cmap") + 12, 2); }, "format 2"},
        {"no Unicode character map",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("cmap") + 4, 1); },
         "no Unicode character map"},
        {"an inverted glyph box",
         [](TinyFont& f) {
             // Offset 8 of a glyph header is yMax. At -100 it falls below yMin, which is left
             // alone.
             TinyFont::Set16(f.bytes, f.Table("glyf") + 8, static_cast<std::uint16_t>(-100));
         },
         "glyf: glyph 1's box is inverted"},
        {"a box far larger than the line",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("glyf") + 6, 30000); },
         "box reaches beyond 16000 units"},
        {"points far outside the line",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("glyf") + 17, 20000); },
         "points lie beyond"},
        {"contour ends going backwards",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("glyf"), 2); },
         "contour end points do not increase"},
        {"instructions past the glyph",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("glyf") + 12, 0x1000); },
         "instructions outside"},
        {"more flags than the glyph holds",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("glyf") + 10, 2000); },
         "flags outside"},
        {"more coordinates than the glyph holds",
         [](TinyFont& f) { TinyFont::Set16(f.bytes, f.Table("glyf") + 10, 4); },
         "coordinates outside"},
        {"a contour of one off-curve point",
         [](TinyFont& f) {
             // The entry at offset 10 is the index of the contour's last point, so 0 leaves a
             // contour of a single point.
             TinyFont::Set16(f.bytes, f.Table("glyf") + 10, 0);
             // Flags start at offset 14, since the glyph has no instructions. Bit 0 marks a point
             // as on the curve, so clearing the byte makes the only point an off-curve one.
             f.bytes[f.Table("glyf") + 14] = 0;
         },
         "one off-curve point"},
        {"a composite made of itself",
         [](TinyFont& f) {
             // In a composite, the bytes that held the triangle's contour end, instruction length
             // and first flags are read as a component record: flags at 10, glyph index at 12,
             // offsets from 14.
             const std::size_t g = f.Table("glyf");
             TinyFont::Set16(f.bytes, g, 0xFFFF);       // composite
             TinyFont::Set16(f.bytes, g + 10, 0x0003);  // word offsets, no more parts
             TinyFont::Set16(f.bytes, g + 12, 1);       // glyph 1: itself
         },
         "refer to themselves"},
        {"a composite naming no glyph",
         [](TinyFont& f) {
             const std::size_t g = f.Table("glyf");
             TinyFont::Set16(f.bytes, g, 0xFFFF);
             TinyFont::Set16(f.bytes, g + 10, 0x0003);
             // Index 9 is past the font's last glyph. The flags are those of a valid component, so
             // the index alone is at fault.
             TinyFont::Set16(f.bytes, g + 12, 9);
         },
         "names no glyph"},
        {"a composite placed by matching points",
         [](TinyFont& f) {
             const std::size_t g = f.Table("glyf");
             TinyFont::Set16(f.bytes, g, 0xFFFF);
             // The word-size bit without the 0x0002 bit: the two arguments are then point numbers
             // to match, not x and y offsets.
             TinyFont::Set16(f.bytes, g + 10, 0x0001);
             // Glyph 0 exists and is not the glyph being changed, so neither the missing-glyph nor
             // the self-reference refusal can come first.
             TinyFont::Set16(f.bytes, g + 12, 0);
         },
         "matching points"},
        {"a component moved far outside the line",
         [](TinyFont& f) {
             const std::size_t g = f.Table("glyf");
             TinyFont::Set16(f.bytes, g, 0xFFFF);
             TinyFont::Set16(f.bytes, g + 10, 0x0003);
             TinyFont::Set16(f.bytes, g + 12, 0);
             // The x offset of the component. 30000 still fits a signed 16-bit value, so it is
             // read as a large move to the right and not as a negative one.
             TinyFont::Set16(f.bytes, g + 14, 30000);
         },
         "components reach beyond"},
    };
    for (const auto& c : cases) {
        // A fresh font for each case, so that changes do not pile up and a refusal belongs to one
        // change.
        TinyFont f;
        c.change(f);
        // Without this, a refusal that gave no reason could be matched against the text left by
        // the case before.
        why.clear();
        EXPECT_FALSE(Passes(f.bytes, &why)) << c.what;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    }
}

// The limits on composites, at them and one past: how deep they nest, how many vertices
// they add up to (the triangle makes 5).
TEST(FontFile, CompositesUpToTheLimitsPassAndPastThemAreRefused) {
    // Each limit is tried on both sides. 13107 copies of 5 vertices make 65535, which is within
    // 65536, and 13108 make 65540. The last row combines nesting with the largest passing number
    // of copies, and must still pass.
    const struct {
        int chain, copies;
        const char* says;  // empty: passes
    } cases[] = {
        {15, 1, ""},    {16, 1, "nest deeper than 16"},
        {0, 13107, ""}, {0, 13108, "glyf: glyph 2 has more than 65536 vertices"},
        {3, 13107, ""},
    };
    for (const auto& c : cases) {
        const TinyFont f(c.chain, c.copies);
        std::string why;
        // An empty expected text stands for a pass, so the result is compared with whether the
        // text is empty.
        EXPECT_EQ(Passes(f.bytes, &why), c.says[0] == 0) << c.chain << " " << c.copies << why;
        // Searching for an empty text finds it at position 0, so this line asks nothing of the
        // rows that pass.
        EXPECT_NE(why.find(c.says), std::string::npos) << c.chain << " " << c.copies << why;
    }
}

#if PANEL_TRUETYPE
// What passes the check the rasteriser draws: the triangle, the composite of it, and nothing
// for a character the map lacks.
TEST(FontFile, TheRasteriserDrawsWhatPasses) {
    const TinyFont font;
    TrueTypeFace face;
    std::string why;
    ASSERT_TRUE(face.Load(font.bytes, 11.0f, &why)) << why;
    // Half of the 11 given to Load, so an advance left in font units or scaled for another size
    // would fail.
    EXPECT_FLOAT_EQ(face.Advance(U'A'), 5.5f);
    for (char32_t ch : {U'A', U'B'}) {
        const GlyphBitmap g = face.Draw(ch);
        // The bounds are loose on purpose of the test's scope: they ask for a glyph of visible
        // size with some nearly solid pixel, not for exact antialiasing.
        EXPECT_GT(g.width, 3) << static_cast<int>(ch);
        EXPECT_GT(g.height, 5) << static_cast<int>(ch);
        EXPECT_GT(*std::max_element(g.coverage.begin(), g.coverage.end()), 200);
    }
    // The composite places the triangle further right, so equal left edges would mean that the
    // component's offset was lost.
    EXPECT_GT(face.Draw(U'B').left, face.Draw(U'A').left);
    EXPECT_TRUE(face.Draw(U'C').coverage.empty());
}
#endif
