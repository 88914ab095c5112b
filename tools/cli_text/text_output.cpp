/*
 * Walks a text one UTF-8 sequence at a time: well-formed multi-byte sequences are copied,
 * malformed ones replaced, and ASCII bytes handed to an escape function. Rewrite is that loop;
 * SequenceAt decides what is well formed and MalformedSpan how far to skip when it is not. The
 * public text functions differ in the escape they pass, while NumberText stands apart and formats
 * numbers.
 */
#include "text_output.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at text[i], or 0 when there is none.
std::size_t SequenceAt(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t n = 0;
    unsigned long code = 0;
    // 0xC0 and 0xC1 could only begin over-long forms, and leads above 0xF4 only code points past
    // U+10FFFF; they fall through to 0 with the stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2, code = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3, code = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4, code = lead & 0x07u;
    else
        return 0;
    // Must come before the loop, which reads n - 1 bytes further; a sequence cut off by the end of
    // the text is malformed.
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i + k) & 0x3Fu);
    }
    // The smallest code point that needs n bytes. E0 80 AF decodes to 0x2F, below 0x800, so it is
    // refused as over-long.
    const unsigned long least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

// How many bytes a malformed sequence at text[i] spans: its lead and the continuation
// bytes that follow, so an encoded surrogate becomes one replacement, not three.
std::size_t MalformedSpan(const std::string& text, std::size_t i) {
    std::size_t n = 1;
    while (n < 4 && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
        ++n;
    // A stray continuation byte spans only itself, so a run of them gets one replacement each. The
    // result is at least 1, which keeps Rewrite moving forward.
    return static_cast<unsigned char>(text[i]) >= 0xC0 ? n : 1;
}

template <typename Escape>
std::string Rewrite(const std::string& text, Escape escape) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceAt(text, i);
        if (n == 0) {
            out += kReplacement;
            i += MalformedSpan(text, i);
        } else if (n == 1) {
            escape(out, text[i]);
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

// Appends ch; \n, \r and \t as those escapes, any other control character as \u00XX
// (json) or \xXX.
void AppendEscapingControls(std::string& out, char ch, bool json) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escape[8];
                if (json)
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                else
                    std::snprintf(escape, sizeof escape, "\\x%02X", c);
                out += escape;
            } else {
                out += ch;
            }
    }
}

}  // namespace

std::string ValidUtf8(const std::string& text) {
    return Rewrite(text, [](std::string& out, char c) { out += c; });
}

std::string JsonString(const std::string& text) {
    return "\"" +
           Rewrite(text,
                   [](std::string& out, char ch) {
                       if (ch == '"' || ch == '\\')
                           out += {'\\', ch};
                       else
                           AppendEscapingControls(out, ch, true);
                   }) +
           "\"";
}

std::string PlainText(const std::string& text) {
    return Rewrite(text, [](std::string& out, char ch) { AppendEscapingControls(out, ch, false); });
}

std::string NumberText(double v) {
    // The magnitude test also keeps the cast within long long. Infinities pass the first test but
    // fail this one, NaN fails the first, and both go to to_chars.
    if (v == std::floor(v) && std::fabs(v) < 1e10) return std::to_string(static_cast<long long>(v));
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}
