/*
 * Turns script bytes into UTF-16. DecodeToUtf16 picks a path by code page: 65001 is decoded as
 * strict UTF-8, and any other value is treated as Windows-1252, one byte to one unit. The UTF-8
 * path checks each sequence before passing its code point to AppendCodePoint, which adds one or
 * two units to the output.
 */
#include "text_encoding.h"

#include <stdexcept>

namespace rc {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; unassigned bytes map to themselves.
constexpr char16_t kWestern80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// Values from 0x10000 up become a surrogate pair: 0x1F600 leaves v = 0xF600, giving 0xD83D then
// 0xDE00. The caller must keep codePoint at or below 0x10FFFF, since nothing here checks it.
void AppendCodePoint(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
    } else {
        const char32_t v = codePoint - 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
}

std::u16string DecodeToUtf16(std::string_view bytes, int codePage) {
    std::u16string out;
    if (codePage != kCodePageUtf8) {
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            out.push_back(b >= 0x80 && b < 0xA0 ? kWestern80[b - 0x80] : static_cast<char16_t>(b));
        }
        return out;
    }
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07u;
        } else {
            throw std::invalid_argument("malformed UTF-8");
        }
        // The last continuation byte sits at i + extra, so it must lie inside the view before the
        // loop reads it.
        if (i + static_cast<std::size_t>(extra) >= bytes.size() && extra > 0) {
            throw std::invalid_argument("truncated UTF-8 sequence");
        }
        for (int k = 1; k <= extra; ++k) {
            const auto cont = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((cont & 0xC0) != 0x80) throw std::invalid_argument("malformed UTF-8");
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (cont & 0x3Fu);
        }
        // Indexed by the number of continuation bytes, this rejects overlong forms: C0 80 decodes
        // to 0, below the 0x80 a two-byte sequence must reach.
        constexpr char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
            throw std::invalid_argument("invalid UTF-8 code point");
        }
        AppendCodePoint(out, cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace rc
