#include "font_file.h"

#include <hostapp/plugins/plugin_library.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>

namespace {

// What a single glyph's outline can make the rasteriser read past its start: header,
// contour ends, instructions, flags and coordinates of 65536 points.
constexpr std::size_t kZeroTail = std::size_t{512} << 10;
constexpr int kMaxCompositeDepth = 16;

bool Fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

class Bytes {
public:
    Bytes(const unsigned char* d, std::size_t n) : d_(d), n_(n) {}
    bool Has(std::uint64_t at, std::uint64_t len) const { return at <= n_ && len <= n_ - at; }
    std::uint32_t U16(std::uint64_t at) const {
        return static_cast<std::uint32_t>(d_[at] << 8 | d_[at + 1]);
    }
    std::int32_t S16(std::uint64_t at) const {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(U16(at)));
    }
    std::uint32_t U32(std::uint64_t at) const { return U16(at) << 16 | U16(at + 2); }
    std::size_t Size() const { return n_; }

private:
    const unsigned char* d_;
    std::size_t n_;
};

struct Table {
    std::uint64_t at = 0, len = 0;
};

class FontCheck {
public:
    FontCheck(const Bytes& b, std::string* why) : b_(b), why_(why) {}

    bool Run() {
        std::uint64_t start = 0;
        if (!b_.Has(0, 12)) return Fail(why_, "too short for a font");
        if (b_.U32(0) == 0x74746366) {  // "ttcf": the collection's first font
            if (!b_.Has(0, 16) || b_.U32(8) == 0) return Fail(why_, "empty font collection");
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
            const Table t{b_.U32(rec + 8), b_.U32(rec + 12)};
            if (!b_.Has(t.at, t.len)) return Fail(why_, "a table lies outside the file");
            tables_[b_.U32(rec)] = t;
        }
        return Metrics() && Locations() && CharacterMaps() && Composites();
    }

private:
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
        const auto head = Find("head", 54), hhea = Find("hhea", 36), maxp = Find("maxp", 6),
                   hmtx = Find("hmtx", 0);
        if (!head || !hhea || !maxp || !hmtx) return false;
        if (b_.U16(head->at + 18) == 0) return Fail(why_, "zero units per em");
        locFormat_ = b_.U16(head->at + 50);
        if (locFormat_ > 1) return Fail(why_, "unknown glyph location format");
        if (b_.S16(hhea->at + 4) - b_.S16(hhea->at + 6) <= 0)
            return Fail(why_, "ascent not above descent");
        glyphs_ = b_.U16(maxp->at + 4);
        const std::uint32_t longMetrics = b_.U16(hhea->at + 34);
        if (longMetrics == 0 || longMetrics > glyphs_ ||
            hmtx->len < std::uint64_t{4} * longMetrics + 2 * (glyphs_ - longMetrics))
            return Fail(why_, "horizontal metrics shorter than the glyphs");
        return true;
    }

    bool Locations() {
        const auto loca = Find("loca", 0), glyf = Find("glyf", 0);
        if (!loca || !glyf) return false;
        glyf_ = *glyf;
        const std::uint64_t step = locFormat_ ? 4 : 2;
        if (loca->len < step * (std::uint64_t{glyphs_} + 1))
            return Fail(why_, "glyph locations shorter than the glyphs");
        std::uint64_t previous = 0;
        for (std::uint32_t g = 0; g <= glyphs_; ++g) {
            const std::uint64_t at = loca->at + step * g;
            const std::uint64_t off = locFormat_ ? b_.U32(at) : std::uint64_t{b_.U16(at)} * 2;
            if (off > glyf->len || off < previous)
                return Fail(why_, "a glyph lies outside its table");
            offsets_.push_back(off);
            previous = off;
        }
        return true;
    }

    bool CharacterMaps() {
        const auto cmap = Find("cmap", 4);
        if (!cmap) return false;
        const std::uint32_t count = b_.U16(cmap->at + 2);
        if (cmap->len < 4 + std::uint64_t{8} * count)
            return Fail(why_, "character maps outside their table");
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t off = b_.U32(cmap->at + 8 + 8 * i);
            if (off + 8 > cmap->len) return Fail(why_, "a character map outside its table");
            const std::uint64_t at = cmap->at + off;
            const std::uint32_t format = b_.U16(at);
            // The formats the rasteriser reads; others it skips.
            if (format != 0 && format != 4 && format != 6 && format != 12 && format != 13) continue;
            const std::uint64_t len = format >= 12 ? b_.U32(at + 4) : b_.U16(at + 2);
            if (off + len > cmap->len) return Fail(why_, "a character map outside its table");
            if (format == 4 && (len < 16 || len < 16 + std::uint64_t{4} * b_.U16(at + 6)))
                return Fail(why_, "a character map shorter than its segments");
            if (format == 0 && len < 262)
                return Fail(why_, "a character map shorter than its glyphs");
            if (format == 6 && (len < 10 || len < 10 + std::uint64_t{2} * b_.U16(at + 8)))
                return Fail(why_, "a character map shorter than its glyphs");
            if (format >= 12 && (len < 16 || len < 16 + std::uint64_t{12} * b_.U32(at + 12)))
                return Fail(why_, "a character map shorter than its groups");
        }
        return true;
    }

    // Components of each composite glyph inside the glyph, naming glyphs that exist, and
    // no chain of composites deeper than the limit (so none refers to itself).
    bool Composites() {
        std::vector<std::vector<std::uint32_t>> parts(glyphs_);
        for (std::uint32_t g = 0; g < glyphs_; ++g) {
            const std::uint64_t begin = glyf_.at + offsets_[g], end = glyf_.at + offsets_[g + 1];
            if (end == begin) continue;
            if (end - begin < 10) return Fail(why_, "a glyph shorter than its header");
            if (b_.S16(begin) >= 0) continue;
            std::uint64_t at = begin + 10;
            for (std::uint32_t flags = 0x20; flags & 0x20;) {
                if (at + 4 > end) return Fail(why_, "a composite glyph outside its bytes");
                flags = b_.U16(at);
                const std::uint32_t part = b_.U16(at + 2);
                if (part >= glyphs_) return Fail(why_, "a composite names no glyph");
                parts[g].push_back(part);
                at += 4 + ((flags & 1) ? 4 : 2);
                at += (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
                if (at > end) return Fail(why_, "a composite glyph outside its bytes");
            }
        }
        // Depth of each glyph's composite chain, by rounds: a glyph's depth is settled once
        // its parts' are; what is unsettled after the limit's rounds is too deep or a cycle.
        std::vector<int> depth(glyphs_, -1);
        for (int round = 0; round <= kMaxCompositeDepth; ++round) {
            bool changed = false;
            for (std::uint32_t g = 0; g < glyphs_; ++g) {
                if (depth[g] >= 0) continue;
                int d = 0;
                for (std::uint32_t p : parts[g]) {
                    if (depth[p] < 0) {
                        d = -1;
                        break;
                    }
                    d = std::max(d, depth[p] + 1);
                }
                if (d < 0 || d > kMaxCompositeDepth) continue;
                depth[g] = d;
                changed = true;
            }
            if (!changed) break;
        }
        for (int d : depth)
            if (d < 0) return Fail(why_, "composite glyphs that refer to themselves");
        return true;
    }

    const Bytes& b_;
    std::string* why_;
    std::map<std::uint32_t, Table> tables_;
    std::uint32_t locFormat_ = 0, glyphs_ = 0;
    Table glyf_;
    std::vector<std::uint64_t> offsets_;
};

}  // namespace

bool CheckFontBytes(const unsigned char* data, std::size_t size, std::string* why) {
    return FontCheck(Bytes(data, size), why).Run();
}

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
    while (in && got <= PLUGHOST_MAX_FONT_BYTES) {
        data.resize(got + kPiece);
        in.read(reinterpret_cast<char*>(data.data() + got), static_cast<std::streamsize>(kPiece));
        got += static_cast<std::size_t>(in.gcount());
    }
    if (got > PLUGHOST_MAX_FONT_BYTES)
        return Fail(error, "cannot read " + name + ": larger than " +
                               std::to_string(PLUGHOST_MAX_FONT_BYTES) + " bytes");
    std::string why;
    if (!CheckFontBytes(data.data(), got, &why))
        return Fail(error, "cannot use " + name + ": " + why);
    data.resize(got + kZeroTail);
    std::fill(data.begin() + static_cast<std::ptrdiff_t>(got), data.end(), 0);
    data.shrink_to_fit();
    return true;
}
