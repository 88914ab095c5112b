/*
 * Decides whether a TrueType font can be handed to the rasteriser, loads such a font from disk,
 * and finds its family name. ReadFontFile runs CheckFontFile on the path, reads the bytes under
 * the size limit and passes them to CheckFontBytes, which builds a FontCheck over them. FontCheck
 * records the table directory and then runs its stages in a fixed order, because the glyph count,
 * location format, reach and glyph offsets stored by one stage are what later ones test against.
 * Failures come back as false, with a text that Fail writes through the caller's pointer.
 * FontFamilyName stands apart: it does its own bounds checks and answers with an empty string
 * instead of an error.
 */
#include "font_file.h"

#include <hostapp/plugins/plugin_library.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <map>
#include <cmath>
#include <optional>

namespace {

// Counts levels of composites above a simple glyph: a composite made only of simple glyphs is
// level 1, one that uses it is level 2. Assemble spends one round on each level.
constexpr int kMaxCompositeDepth = 16;
// Outline points and glyph boxes lie within this many line heights of the glyph's origin,
// so a glyph's bitmap and the segments its curves flatten into stay small at any size.
constexpr std::int64_t kReachInLines = 16;
// Vertices of one glyph's outline, its components' included.
constexpr std::uint64_t kMaxGlyphVertices = std::uint64_t{1} << 16;

// Returns false so that a check can report and leave in one statement. A null pointer drops the
// text but not the failure.
bool Fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// A big-endian view of bytes owned by someone else, which must outlive it. The readers do no
// bounds check, so a caller first has to prove the range with Has or Size.
class Bytes {
public:
    Bytes(const unsigned char* d, std::size_t n) : d_(d), n_(n) {}
    // Subtracts instead of adding at and len, so a huge value cannot wrap around and pass: with n_
    // = 100, at = 90 and len = 20 the test is 20 <= 10, which fails.
    bool Has(std::uint64_t at, std::uint64_t len) const { return at <= n_ && len <= n_ - at; }
    std::uint32_t U8(std::uint64_t at) const { return d_[at]; }
    const unsigned char* At(std::uint64_t at) const { return d_ + at; }
    std::uint32_t U16(std::uint64_t at) const {
        return static_cast<std::uint32_t>(d_[at] << 8 | d_[at + 1]);
    }
    std::int32_t S16(std::uint64_t at) const {
        // Going through 16 bits first gives the stored word its sign: 0xFFFE becomes -2, not
        // 65534.
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(U16(at)));
    }
    std::uint32_t U32(std::uint64_t at) const { return U16(at) << 16 | U16(at + 2); }
    std::size_t Size() const { return n_; }

private:
    const unsigned char* d_;
    std::size_t n_;
};

// A byte range counted from the start of the file, not from the start of the font's directory.
struct Table {
    std::uint64_t at = 0, len = 0;
};

// A component of a composite glyph: the glyph and the transform the rasteriser applies
// (its scale lengths times the matrix and offset).
struct Component {
    std::uint32_t glyph = 0;
    // The defaults are the identity transform, so a component stored without a matrix keeps its
    // size.
    double xx = 1, yx = 0, xy = 0, yy = 1, dx = 0, dy = 0;
};

// What a glyph's outline makes of the rasteriser's work: vertices and the largest
// coordinate (in either axis, either sign).
struct Outline {
    // For a composite both figures stay 0 until Assemble adds up its parts; for a simple glyph
    // they are final once Simple returns.
    std::uint64_t vertices = 0;
    double reach = 0;
    std::vector<Component> parts;
    bool composite = false;
};

// One pass over one font: Run is meant to be called once, since tables_ and offsets_ are filled as
// it goes and are not cleared.
class FontCheck {
public:
    FontCheck(const Bytes& b, std::string* why) : b_(b), why_(why) {}

    bool Run() {
        std::uint64_t start = 0;
        if (!b_.Has(0, 12)) return Fail(why_, "too short for a font");
        if (b_.U32(0) == 0x74746366) {  // "ttcf": the collection's first font
            if (!b_.Has(0, 16) || b_.U32(8) == 0) return Fail(why_, "empty font collection");
            // A collection holds several fonts; only the directory of the first is followed, and
            // the others are not examined.
            start = b_.U32(12);
        }
        if (!b_.Has(start, 12)) return Fail(why_, "table directory outside the file");
        const std::uint32_t tag = b_.U32(start);
        if (tag == 0x4F54544F) return Fail(why_, "CFF outlines (only TrueType outlines are drawn)");
        if (tag != 0x00010000 && tag != 0x74727565) return Fail(why_, "no TrueType font");
        const std::uint32_t count = b_.U16(start + 4);
        if (!b_.Has(start + 12, std::uint64_t{16} * count))
            return Fail(why_, "table directory outside the file");
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t rec = start + 12 + std::uint64_t{16} * i;
            // Table offsets count from the start of the file even inside a collection, so start is
            // not added here.
            const Table t{b_.U32(rec + 8), b_.U32(rec + 12)};
            const std::uint32_t name = b_.U32(rec);
            if (!b_.Has(t.at, t.len))
                return Fail(why_, "table '" + TagName(name) + "' lies outside the file");
            // The rasteriser takes the first of a name; two would let the check see another.
            if (!tables_.emplace(name, t).second)
                return Fail(why_, "table '" + TagName(name) + "' listed twice");
        }
        // The order matters: Metrics sets glyphs_, locFormat_ and reach_, Locations needs the
        // first two and fills glyf_ and offsets_, and Glyphs reads all of these except the format.
        // The && stops at the first failure, so a later stage does not run on values that were not
        // checked.
        return Metrics() && Locations() && CharacterMap() && Glyphs();
    }

private:
    static std::string TagName(std::uint32_t tag) {
        std::string s;
        for (int shift = 24; shift >= 0; shift -= 8) {
            const char c = static_cast<char>((tag >> shift) & 0xFF);
            s += (c >= 0x20 && c < 0x7F) ? c : '?';
        }
        return s;
    }

    // Looks a table up by its four-character name and treats one shorter than minLen as missing.
    // Callers pass the length of the fixed fields they read, which lets them read those fields
    // without asking again.
    std::optional<Table> Find(const char* name, std::uint64_t minLen) {
        const std::uint32_t tag =
            static_cast<std::uint32_t>(name[0]) << 24 | static_cast<std::uint32_t>(name[1]) << 16 |
            static_cast<std::uint32_t>(name[2]) << 8 | static_cast<std::uint32_t>(name[3]);
        auto it = tables_.find(tag);
        if (it == tables_.end() || it->second.len < minLen) {
            Fail(why_, std::string("no usable '") + name + "' table");
            return std::nullopt;
        }
        return it->second;
    }

    bool Metrics() {
        // All four lookups run before the test below, so when several tables are missing the text
        // names the last of them.
        const auto head = Find("head", 54), hhea = Find("hhea", 36), maxp = Find("maxp", 6),
                   hmtx = Find("hmtx", 0);
        if (!head || !hhea || !maxp || !hmtx) return false;
        if (b_.U16(head->at + 18) == 0) return Fail(why_, "head: zero units per em");
        locFormat_ = b_.U16(head->at + 50);
        if (locFormat_ > 1) return Fail(why_, "head: unknown glyph location format");
        // The descent is normally negative, so subtracting it adds: 800 - (-200) gives a line
        // height of 1000 units, and reach_ becomes 16000. A height of 2400 would give 38400 and is
        // capped at 32767, the largest signed 16-bit coordinate.
        const std::int64_t lineHeight = b_.S16(hhea->at + 4) - b_.S16(hhea->at + 6);
        if (lineHeight <= 0) return Fail(why_, "hhea: ascent not above descent");
        reach_ = std::min<std::int64_t>(kReachInLines * lineHeight, 32767);
        glyphs_ = b_.U16(maxp->at + 4);
        const std::uint32_t longMetrics = b_.U16(hhea->at + 34);
        // Long metrics take 4 bytes each, and the glyphs after them 2 bytes each: 10 glyphs with 4
        // long metrics need 16 + 12 = 28 bytes. Testing longMetrics > glyphs_ first keeps the
        // unsigned subtraction from wrapping. Together the first two tests also refuse a font with
        // no glyphs, so glyphs_ is at least 1 from here on.
        if (longMetrics == 0 || longMetrics > glyphs_ ||
            hmtx->len < std::uint64_t{4} * longMetrics + 2 * (glyphs_ - longMetrics))
            return Fail(why_, "hmtx: horizontal metrics shorter than the glyphs");
        return true;
    }

    bool Locations() {
        const auto loca = Find("loca", 0), glyf = Find("glyf", 0);
        if (!loca || !glyf) return false;
        glyf_ = *glyf;
        const std::uint64_t step = locFormat_ ? 4 : 2;
        // There is one location more than there are glyphs, because a glyph ends where the next
        // begins; the extra one closes the last glyph.
        if (loca->len < step * (std::uint64_t{glyphs_} + 1))
            return Fail(why_, "loca: glyph locations shorter than the glyphs");
        std::uint64_t previous = 0;
        for (std::uint32_t g = 0; g <= glyphs_; ++g) {
            const std::uint64_t at = loca->at + step * g;
            // The short format stores half the offset, so a stored 150 means byte 300; the long
            // format stores the offset itself.
            const std::uint64_t off = locFormat_ ? b_.U32(at) : std::uint64_t{b_.U16(at)} * 2;
            if (off > glyf->len) return Fail(why_, "loca: a glyph lies outside the 'glyf' table");
            // Offsets that never decrease and never pass the table's end are what let Glyphs
            // subtract neighbours and take the bytes between them without a further check. Equal
            // neighbours are allowed and mean an empty glyph.
            if (off < previous) return Fail(why_, "loca: glyph locations go backwards");
            offsets_.push_back(off);
            previous = off;
        }
        return true;
    }

    // The subtable the rasteriser maps characters with (the last Unicode one), whole inside
    // its table and naming only glyphs that exist.
    bool CharacterMap() {
        const auto cmap = Find("cmap", 4);
        if (!cmap) return false;
        const std::uint32_t count = b_.U16(cmap->at + 2);
        if (cmap->len < 4 + std::uint64_t{8} * count)
            return Fail(why_, "cmap: encoding records outside their table");
        std::optional<std::uint64_t> chosen;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t rec = cmap->at + 4 + std::uint64_t{8} * i;
            const std::uint32_t platform = b_.U16(rec), encoding = b_.U16(rec + 2);
            // A later match overwrites an earlier one, so the last suitable record wins whatever
            // its encoding.
            if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
                chosen = b_.U32(rec + 4);
        }
        if (!chosen) return Fail(why_, "cmap: no Unicode character map");
        const std::uint64_t off = *chosen;
        // Four bytes cover the format and, in the older formats, the 16-bit length. The sums are
        // 64-bit while the offset came from 32 bits, so they cannot wrap.
        if (off + 4 > cmap->len) return Fail(why_, "cmap: the character map outside its table");
        const std::uint64_t at = cmap->at + off;
        const std::uint32_t format = b_.U16(at);
        if (format != 0 && format != 4 && format != 6 && format != 12 && format != 13)
            return Fail(why_, "cmap: character map format " + std::to_string(format) +
                                  " (formats 0, 4, 6, 12 and 13 are drawn)");
        // Formats 12 and 13 have a 16-byte header with a 32-bit length. Proving those 16 bytes
        // here is also what allows GroupMap to read its group count before it compares sizes, even
        // if the declared length is smaller than the header.
        if (format >= 12 && off + 16 > cmap->len)
            return Fail(why_, "cmap: the character map outside its table");
        const std::uint64_t len = format >= 12 ? b_.U32(at + 4) : b_.U16(at + 2);
        if (off + len > cmap->len) return Fail(why_, "cmap: the character map outside its table");
        // The view covers just the length the subtable declares, so positions in the map checks
        // count from the subtable's start, and data lying after it in the table counts as outside.
        const Bytes sub(b_.At(at), len);
        switch (format) {
            case 0: return ByteMap(sub);
            case 4: return SegmentMap(sub);
            case 6: return TrimmedMap(sub);
            default: return GroupMap(sub, format == 12);
        }
    }

    bool NoGlyph(std::uint32_t glyph) const { return glyph >= glyphs_; }
    bool NamesNoGlyph() { return Fail(why_, "cmap: a character maps to a glyph the font lacks"); }

    bool ByteMap(const Bytes& s) {
        // The glyph numbers, one byte per character, follow a 6-byte header. A shorter map has
        // none, and the loop does not run.
        for (std::uint64_t i = 6; i < s.Size(); ++i)
            if (NoGlyph(s.U8(i))) return NamesNoGlyph();
        return true;
    }

    bool TrimmedMap(const Bytes& s) {
        if (s.Size() < 10) return Fail(why_, "cmap: a character map shorter than its header");
        const std::uint32_t entries = s.U16(8);
        if (s.Size() < 10 + std::uint64_t{2} * entries)
            return Fail(why_, "cmap: a character map shorter than its glyphs");
        for (std::uint32_t i = 0; i < entries; ++i)
            if (NoGlyph(s.U16(10 + 2 * i))) return NamesNoGlyph();
        return true;
    }

    bool GroupMap(const Bytes& s, bool ranges) {
        const std::uint64_t groups = s.U32(12);
        if (s.Size() < 16 + 12 * groups)
            return Fail(why_, "cmap: a character map shorter than its groups");
        for (std::uint64_t i = 0; i < groups; ++i) {
            const std::uint64_t at = 16 + 12 * i;
            const std::uint64_t first = s.U32(at), last = s.U32(at + 4), glyph = s.U32(at + 8);
            if (first > last) continue;  // never matched
            // In format 12 the glyph number rises with the character, so the group's last glyph
            // must exist too; in format 13 the whole group shares one glyph. With 100 glyphs and a
            // group starting at glyph 90, last - first may be 9 (glyph 99) but not 10. Comparing
            // against glyphs_ - glyph is sound only after the first test has shown glyph <
            // glyphs_.
            if (glyph >= glyphs_ || (ranges && last - first >= glyphs_ - glyph))
                return NamesNoGlyph();
        }
        return true;
    }

    // Looks every 16-bit character up the way the rasteriser does (its binary search trusts
    // the header's search fields), so every read it makes is one made here.
    bool SegmentMap(const Bytes& s) {
        if (s.Size() < 14) return Fail(why_, "cmap: a character map shorter than its header");
        // The header stores these numbers doubled, hence the shifts.
        const std::uint32_t segments = s.U16(6) >> 1, range = s.U16(8) >> 1;
        // The cap bounds the work per character without changing a result: range is below 32768,
        // so it has been halved to 0 within 15 steps, and further steps add nothing to search.
        const std::uint32_t steps = std::min<std::uint32_t>(s.U16(10), 17);
        const std::uint32_t shift = s.U16(12) >> 1;
        bool inside = true;
        // A read past the end yields 0 and clears inside, which ends both loops; the 0 is not
        // taken for a glyph, since the later tests look at inside first.
        const auto read = [&](std::uint64_t at) {
            if (at + 2 > s.Size()) {
                inside = false;
                return std::uint32_t{0};
            }
            return s.U16(at);
        };
        // The arrays follow one another from byte 14: segment ends, 2 unused bytes, starts,
        // deltas, range offsets. With 2 segments they begin at 14, 20, 24 and 28.
        constexpr std::uint64_t kEnds = 14;
        for (std::uint32_t ch = 0; ch <= 0xFFFF && inside; ++ch) {
            std::uint64_t search = kEnds;
            // Mirrors the search step by step, including its start 2 bytes before the array and
            // the 2 bytes added back afterwards. Replacing it with a plain scan over the segments
            // would give other reads than the rasteriser's when the header's search fields are
            // inconsistent.
            if (ch >= read(search + shift * 2)) search += shift * 2;
            search -= 2;
            for (std::uint32_t k = 0, r = range; k < steps && inside; ++k) {
                r >>= 1;
                if (ch > read(search + r * 2)) search += r * 2;
            }
            search += 2;
            const std::uint64_t item = static_cast<std::uint16_t>((search - kEnds) >> 1);
            const std::uint32_t first = read(kEnds + segments * 2 + 2 + 2 * item);
            const std::uint32_t last = read(kEnds + 2 * item);
            if (!inside || ch < first || ch > last) continue;
            const std::uint64_t rangeAt = kEnds + segments * 6 + 2 + 2 * item;
            const std::uint32_t offset = read(rangeAt);
            // Without an offset the glyph is the character plus a delta modulo 65536: 0x41 +
            // 0xFFE3 gives 0x24. Otherwise the offset counts from the position of the offset field
            // itself, so rangeAt is part of the address.
            const std::uint32_t glyph =
                offset == 0 ? (ch + read(kEnds + segments * 4 + 2 + 2 * item)) & 0xFFFF
                            : read(offset + (ch - first) * 2 + rangeAt);
            if (inside && NoGlyph(glyph)) return NamesNoGlyph();
        }
        if (!inside) return Fail(why_, "cmap: a character lookup reads outside its map");
        return true;
    }

    std::string GlyphName(std::uint32_t g) const { return "glyf: glyph " + std::to_string(g); }

    bool InReach(double v) const { return v <= static_cast<double>(reach_); }

    // A simple glyph's contour ends, instructions, flags and coordinates inside its bytes.
    bool Simple(std::uint32_t g, const Bytes& s, std::uint32_t contours, Outline& o) {
        // The 10-byte glyph header, one 16-bit end point per contour, then the 16-bit length of
        // the instructions, which is read back at header - 2.
        const std::uint64_t header = 10 + 2 * std::uint64_t{contours} + 2;
        if (s.Size() < header) return Fail(why_, GlyphName(g) + " shorter than its contour ends");
        std::vector<std::uint32_t> ends(contours);
        for (std::uint32_t k = 0; k < contours; ++k) {
            ends[k] = s.U16(10 + 2 * std::uint64_t{k});
            // Strictly increasing ends give every contour at least one point and make the last end
            // the highest point number, from which the point count follows.
            if (k > 0 && ends[k] <= ends[k - 1])
                return Fail(why_, GlyphName(g) + "'s contour end points do not increase");
        }
        const std::uint32_t points = ends.back() + 1;
        std::uint64_t at = header + s.U16(header - 2);
        if (at > s.Size()) return Fail(why_, GlyphName(g) + "'s instructions outside its bytes");
        std::vector<std::uint8_t> flags(points);
        // A flag with bit 8 is followed by a count of further points sharing it: a count of 3
        // fills four entries in all. A count reaching past the last point is cut off by the loop.
        // The first point starts with repeat at 0, so flags[i - 1] is not read before the array.
        for (std::uint32_t i = 0, repeat = 0; i < points; ++i) {
            if (repeat > 0) {
                --repeat;
                flags[i] = flags[i - 1];
                continue;
            }
            if (at + 1 > s.Size()) return Fail(why_, GlyphName(g) + "'s flags outside its bytes");
            flags[i] = static_cast<std::uint8_t>(s.U8(at++));
            if (flags[i] & 8) {
                if (at + 1 > s.Size())
                    return Fail(why_, GlyphName(g) + "'s flags outside its bytes");
                repeat = s.U8(at++);
            }
        }
        for (std::uint32_t k = 0; k < contours; ++k) {
            const std::uint32_t first = k == 0 ? 0 : ends[k - 1] + 1;
            if (ends[k] == first && !(flags[first] & 1))
                return Fail(why_, GlyphName(g) + " has a contour of one off-curve point");
        }
        // x then y: a short delta (1 byte, its sign in the flags), a repeat, or a word.
        for (const std::uint8_t shortBit : {std::uint8_t{2}, std::uint8_t{4}}) {
            // The second bit has two meanings: with a short delta it makes the byte positive,
            // without one it says the coordinate is unchanged and takes no bytes. It sits three
            // places higher, 2 pairing with 16 and 4 with 32.
            const std::uint8_t sameBit = static_cast<std::uint8_t>(shortBit << 3);
            std::int32_t v = 0;
            for (std::uint32_t i = 0; i < points; ++i) {
                if (flags[i] & shortBit) {
                    if (at + 1 > s.Size())
                        return Fail(why_, GlyphName(g) + "'s coordinates outside its bytes");
                    const auto d = static_cast<std::int32_t>(s.U8(at++));
                    v += (flags[i] & sameBit) ? d : -d;
                } else if (!(flags[i] & sameBit)) {
                    if (at + 2 > s.Size())
                        return Fail(why_, GlyphName(g) + "'s coordinates outside its bytes");
                    v += s.S16(at);
                    at += 2;
                }
                // Measures the coordinate after it wraps to 16 bits: a running sum of 40000 counts
                // as -25536. The sum itself fits 32 bits, as there are at most 65536 deltas of 16
                // bits.
                const auto stored = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
                o.reach = std::max(o.reach, std::abs(static_cast<double>(stored)));
            }
        }
        if (!InReach(o.reach))
            return Fail(why_,
                        GlyphName(g) + "'s points lie beyond " + std::to_string(reach_) + " units");
        // Allows two vertices per contour on top of the points: 10 points in 2 contours count as
        // 14.
        o.vertices = std::uint64_t{points} + 2 * std::uint64_t{contours};
        if (o.vertices > kMaxGlyphVertices)
            return Fail(why_, GlyphName(g) + " has more than " + std::to_string(kMaxGlyphVertices) +
                                  " vertices");
        return true;
    }

    // A composite glyph's components inside its bytes, each naming a glyph that exists and
    // placed by offsets (the rasteriser does not match points).
    bool Composite(std::uint32_t g, const Bytes& s, Outline& o) {
        o.composite = true;
        std::uint64_t at = 10;
        // Matrix entries are fixed-point numbers with 14 fraction bits: 0x4000 is 1.0, 0x2000 is
        // 0.5.
        const auto word = [&](std::uint64_t where) { return s.S16(where) / 16384.0; };
        // Bit 0x20 says another component follows; starting with it set makes the loop run at
        // least once, so a composite has one part or more. Each turn moves at forward by 6 bytes
        // or more, so the size test ends a chain that never clears the bit.
        for (std::uint32_t flags = 0x20; flags & 0x20;) {
            if (at + 4 > s.Size())
                return Fail(why_, GlyphName(g) + "'s components outside its bytes");
            flags = s.U16(at);
            Component c;
            c.glyph = s.U16(at + 2);
            if (c.glyph >= glyphs_) return Fail(why_, GlyphName(g) + " names no glyph");
            if (!(flags & 2))
                return Fail(why_, GlyphName(g) + " places a component by matching points");
            const std::uint64_t args = (flags & 1) ? 4 : 2;
            // The three matrix forms are tested in the same order here and where they are read
            // below. Changing only one of the two would make the bytes checked differ from the
            // bytes read when several bits are set.
            const std::uint64_t matrix = (flags & 8)      ? 2
                                         : (flags & 0x40) ? 4
                                         : (flags & 0x80) ? 8
                                                          : 0;
            if (at + 4 + args + matrix > s.Size())
                return Fail(why_, GlyphName(g) + "'s components outside its bytes");
            at += 4;
            if (flags & 1) {
                c.dx = s.S16(at), c.dy = s.S16(at + 2);
            } else {
                c.dx = static_cast<std::int8_t>(s.U8(at)),
                c.dy = static_cast<std::int8_t>(s.U8(at + 1));
            }
            at += args;
            if (flags & 8) {
                c.xx = c.yy = word(at);
            } else if (flags & 0x40) {
                c.xx = word(at), c.yy = word(at + 2);
            } else if (flags & 0x80) {
                c.xx = word(at), c.yx = word(at + 2), c.xy = word(at + 4), c.yy = word(at + 6);
            }
            at += matrix;
            o.parts.push_back(c);
        }
        return true;
    }

    bool Glyphs() {
        std::vector<Outline> outlines(glyphs_);
        for (std::uint32_t g = 0; g < glyphs_; ++g) {
            const std::uint64_t begin = glyf_.at + offsets_[g], end = glyf_.at + offsets_[g + 1];
            // An empty glyph, such as a space, keeps the default Outline: not composite, no
            // vertices, no reach. It can still be used as a component.
            if (end == begin) continue;
            const Bytes s(b_.At(begin), end - begin);
            if (s.Size() < 10) return Fail(why_, GlyphName(g) + " shorter than its header");
            const std::int32_t xMin = s.S16(2), yMin = s.S16(4), xMax = s.S16(6), yMax = s.S16(8);
            if (xMin > xMax || yMin > yMax)
                return Fail(why_, GlyphName(g) + "'s box is inverted (" + std::to_string(xMin) +
                                      "," + std::to_string(yMin) + " to " + std::to_string(xMax) +
                                      "," + std::to_string(yMax) + ")");
            // The box is stored in the file and need not agree with the points, so it is tested on
            // its own. Converting to double before abs keeps -32768 exact, and since reach_ is at
            // most 32767 that value is refused.
            for (std::int32_t v : {xMin, yMin, xMax, yMax})
                if (!InReach(std::abs(static_cast<double>(v))))
                    return Fail(why_, GlyphName(g) + "'s box reaches beyond " +
                                          std::to_string(reach_) + " units");
            const std::int32_t contours = s.S16(0);
            // Zero contours leave the glyph with its box alone. Composites are only parsed at this
            // point, because a component may have a higher number than the glyph using it.
            if (contours > 0 && !Simple(g, s, static_cast<std::uint32_t>(contours), outlines[g]))
                return false;
            if (contours < 0 && !Composite(g, s, outlines[g])) return false;
        }
        return Assemble(outlines);
    }

    // Each composite from its parts, by rounds: a glyph settles in the round after its parts
    // have, so what is unsettled after the depth limit's rounds nests too deep for the
    // rasteriser's recursion or refers to itself.
    bool Assemble(std::vector<Outline>& outlines) {
        std::vector<bool> settled(glyphs_);
        for (std::uint32_t g = 0; g < glyphs_; ++g) settled[g] = !outlines[g].composite;
        for (int round = 0; round < kMaxCompositeDepth; ++round) {
            // Parts are judged by the state at the start of the round. Testing settled itself
            // would let a chain of glyphs in rising order settle in a single round, and the depth
            // limit would then depend on how the glyphs are numbered.
            const std::vector<bool> before = settled;
            bool changed = false;
            for (std::uint32_t g = 0; g < glyphs_; ++g) {
                Outline& o = outlines[g];
                if (before[g] || !std::all_of(o.parts.begin(), o.parts.end(),
                                              [&](const Component& c) { return before[c.glyph]; }))
                    continue;
                for (const Component& c : o.parts) {
                    const Outline& p = outlines[c.glyph];
                    // A part counts each time it is used, so two copies of a 100-vertex glyph make
                    // 200. Testing after every addition stops the sum soon after it passes the
                    // limit.
                    o.vertices += p.vertices;
                    if (o.vertices > kMaxGlyphVertices)
                        return Fail(why_, GlyphName(g) + " has more than " +
                                              std::to_string(kMaxGlyphVertices) + " vertices");
                    // The rasteriser scales a component's coordinates by the lengths of the
                    // matrix's columns as well as by the matrix; 1 unit for its rounding.
                    const double sx = std::sqrt(c.xx * c.xx + c.yx * c.yx);
                    const double sy = std::sqrt(c.xy * c.xy + c.yy * c.yy);
                    // An upper bound, since p.reach stands for both axes and the signs are
                    // dropped. At half scale, with a part reaching 1000 and dx = 100, sx is 0.5
                    // and x is 0.5 * (0.5 * 1000 + 100) = 300, which counts as 301 below.
                    const double x =
                        sx * ((std::abs(c.xx) + std::abs(c.xy)) * p.reach + std::abs(c.dx));
                    const double y =
                        sy * ((std::abs(c.yx) + std::abs(c.yy)) * p.reach + std::abs(c.dy));
                    o.reach = std::max({o.reach, x + 1, y + 1});
                }
                if (!InReach(o.reach))
                    return Fail(why_, GlyphName(g) + "'s components reach beyond " +
                                          std::to_string(reach_) + " units");
                settled[g] = true;
                changed = true;
            }
            // A round that settles nothing leaves the next one the same snapshot, so further
            // rounds could not help either.
            if (!changed) break;
        }
        if (!std::all_of(settled.begin(), settled.end(), [](bool s) { return s; }))
            return Fail(why_,
                        "glyf: composite glyphs that refer to themselves or nest deeper than " +
                            std::to_string(kMaxCompositeDepth));
        return true;
    }

    // Held by reference: the view passed to the constructor must live until Run returns.
    const Bytes& b_;
    std::string* why_;
    std::map<std::uint32_t, Table> tables_;
    std::uint32_t locFormat_ = 0, glyphs_ = 0;
    std::int64_t reach_ = 0;
    Table glyf_;
    // Offsets within the 'glyf' table, glyphs_ + 1 of them, so that entry g + 1 exists for every
    // glyph g.
    std::vector<std::uint64_t> offsets_;
};

}  // namespace

bool CheckFontBytes(const unsigned char* data, std::size_t size, std::string* why) {
    // The temporary view lives until the end of this statement, which covers Run. Storing the
    // FontCheck in a variable first would leave its reference dangling.
    return FontCheck(Bytes(data, size), why).Run();
}

// Works on bytes that have not been through CheckFontBytes, so each read is preceded by its own
// range test. A missing or damaged name table gives an empty string.
std::u16string FontFamilyName(const std::vector<unsigned char>& data) {
    const Bytes b(data.data(), data.size());
    std::uint64_t start = 0;
    if (b.Has(0, 16) && b.U32(0) == 0x74746366) start = b.U32(12);
    if (!b.Has(start, 12)) return {};
    const std::uint32_t tables = b.U16(start + 4);
    std::optional<Table> name;
    for (std::uint32_t i = 0; i < tables && b.Has(start + 12 + 16 * std::uint64_t{i}, 16); ++i) {
        const std::uint64_t rec = start + 12 + 16 * std::uint64_t{i};
        if (b.U32(rec) == 0x6E616D65) name = Table{b.U32(rec + 8), b.U32(rec + 12)};
    }
    if (!name || name->len < 6 || !b.Has(name->at, name->len)) return {};
    const Bytes t(b.At(name->at), name->len);
    const std::uint32_t count = t.U16(2), strings = t.U16(4);
    std::u16string mac;
    for (std::uint32_t i = 0; i < count && t.Has(6 + 12 * std::uint64_t{i}, 12); ++i) {
        const std::uint64_t rec = 6 + 12 * std::uint64_t{i};
        const std::uint32_t platform = t.U16(rec), id = t.U16(rec + 6);
        // Text positions count from the table's string area, whose start is the header field read
        // into strings.
        const std::uint64_t len = t.U16(rec + 8), at = std::uint64_t{strings} + t.U16(rec + 10);
        // Name id 1 is the family name; a record whose text lies outside the table is passed over
        // and the search goes on.
        if (id != 1 || !t.Has(at, len)) continue;
        // A platform 3 record holds big-endian 16-bit units and ends the search at once. A
        // platform 1 record, one byte per character, is only kept as a fallback, so a platform 3
        // name wins even if it comes later. An odd last byte is ignored.
        if (platform == 3) {
            std::u16string family;
            for (std::uint64_t k = 0; k + 1 < len; k += 2)
                family += static_cast<char16_t>(t.U16(at + k));
            return family;
        }
        if (platform == 1 && mac.empty())
            for (std::uint64_t k = 0; k < len; ++k) mac += static_cast<char16_t>(t.U8(at + k));
    }
    return mac;
}

// Looks only at the file's kind and size without opening it, so a file that passes may still fail
// to open or hold no usable font.
bool CheckFontFile(const std::filesystem::path& file, std::string* error) {
    const std::string name = "the font " + PathToUtf8(file);
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status))
        return Fail(error, "cannot read " + name + ": no such file");
    if (!std::filesystem::is_regular_file(status))
        return Fail(error, "cannot read " + name + ": not a regular file");
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return Fail(error, "cannot read " + name + ": " + ec.message());
    if (size > PLUGHOST_MAX_FONT_BYTES)
        return Fail(error, "cannot read " + name + ": " + std::to_string(size) +
                               " bytes, the limit is " + std::to_string(PLUGHOST_MAX_FONT_BYTES));
    return true;
}

// On failure data may already have been cleared or partly filled, so its contents mean nothing
// unless this returns true.
bool ReadFontFile(const std::filesystem::path& file, std::vector<unsigned char>& data,
                  std::string* error) {
    if (!CheckFontFile(file, error)) return false;
    const std::string name = "the font " + PathToUtf8(file);
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(error, "cannot read " + name + ": " + std::strerror(errno));
    // Read in pieces up to one byte past the limit: the file may have grown since the check.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::size_t got = 0;
    data.clear();
    // The vector grows by a whole piece before each read, and got counts the bytes that really
    // arrived. A 2.5 MiB file takes three reads; the last comes up short, which ends the loop with
    // data at 3 MiB and got at 2.5 MiB. Memory stays within the limit plus one piece.
    while (in && got <= PLUGHOST_MAX_FONT_BYTES) {
        data.resize(got + kPiece);
        in.read(reinterpret_cast<char*>(data.data() + got), static_cast<std::streamsize>(kPiece));
        got += static_cast<std::size_t>(in.gcount());
    }
    if (got > PLUGHOST_MAX_FONT_BYTES)
        return Fail(error, "cannot read " + name + ": larger than " +
                               std::to_string(PLUGHOST_MAX_FONT_BYTES) + " bytes");
    std::string why;
    // Passes got and not data.size(), since the vector still ends in zeros that are not part of
    // the file and would make tables past its end look present.
    if (!CheckFontBytes(data.data(), got, &why))
        return Fail(error, "cannot use " + name + ": " + why);
    data.resize(got);
    data.shrink_to_fit();
    return true;
}
