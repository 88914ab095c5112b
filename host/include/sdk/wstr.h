// WStr: the host's UTF-16 string, counted in UTF-16 code units.
// MSTR and TSTR are its other names.
#pragma once
#include "types.h"
#include <string>
#include <string_view>

// Keeps the text in one standard string and converts it to and from UTF-8. Null pointers are taken
// as empty text by the one-argument constructor, by assignment and by comparison, so these agree
// with each other. The two converters work one code point at a time: ToUTF8 joins surrogate pairs
// before encoding, and FromUTF8 splits large code points back into pairs.
class WStr {
public:
    WStr() = default;
    WStr(const MCHAR* s) : s_(s ? s : _M("")) {}
    WStr(const MCHAR* s, size_t n) : s_(s, n) {}
    explicit WStr(std::basic_string_view<MCHAR> v) : s_(v) {}

    // The string keeps ownership: the pointer is zero-terminated and holds only until the string
    // is changed or destroyed.
    const MCHAR* data() const { return s_.c_str(); }
    operator const MCHAR*() const { return s_.c_str(); }
    int Length() const { return static_cast<int>(s_.size()); }
    int length() const { return Length(); }
    bool isNull() const { return s_.empty(); }
    // Growing pads with zero characters, which Length() counts. A negative n turns into a huge
    // size_t, and resize throws.
    void Resize(int n) { s_.resize(static_cast<size_t>(n)); }

    WStr& operator=(const MCHAR* s) {
        s_ = s ? s : _M("");
        return *this;
    }
    WStr& operator+=(const WStr& o) {
        s_ += o.s_;
        return *this;
    }
    WStr operator+(const WStr& o) const {
        WStr r(*this);
        r += o;
        return r;
    }
    bool operator==(const WStr& o) const { return s_ == o.s_; }
    bool operator==(const MCHAR* o) const { return s_ == (o ? o : _M("")); }
    bool operator<(const WStr& o) const { return s_ < o.s_; }

    const std::basic_string<MCHAR>& str() const { return s_; }
    // UTF-8 for the host's own diagnostics and tools.
    std::string ToUTF8() const;
    static WStr FromUTF8(std::string_view utf8);

private:
    std::basic_string<MCHAR> s_;
};

using MSTR = WStr;
using TSTR = WStr;

inline std::string WStr::ToUTF8() const {
    std::string out;
    for (size_t i = 0; i < s_.size(); ++i) {
        std::uint32_t c = static_cast<std::uint16_t>(s_[i]);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s_.size()) {
            std::uint32_t lo = static_cast<std::uint16_t>(s_[i + 1]);
            if (lo >= 0xDC00 && lo < 0xE000) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra step of i below skips the low half.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline WStr WStr::FromUTF8(std::string_view in) {
    WStr r;
    for (size_t i = 0; i < in.size();) {
        // Unsigned, since a signed char would make bytes from 0x80 up negative and pass the ASCII
        // test.
        auto b = static_cast<unsigned char>(in[i]);
        std::uint32_t c;
        int extra;
        if (b < 0x80) {
            c = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1Fu;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0Fu;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07u;
            extra = 3;
        } else {
            c = 0xFFFD;
            extra = 0;
        }
        ++i;
        for (int k = 0; k < extra; ++k, ++i) {
            // A truncated sequence yields one U+FFFD, and i stays on the byte that broke it, which
            // is then decoded afresh: E2 41 gives U+FFFD and then A.
            if (i >= in.size() || (static_cast<unsigned char>(in[i]) & 0xC0) != 0x80) {
                c = 0xFFFD;
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(in[i]) & 0x3Fu);
        }
        // 0x1F600 less 0x10000 is 0xF600; its upper bits 0x3D give D83D and its low ten bits 0x200
        // give DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            r.s_ += static_cast<MCHAR>(0xD800 + (c >> 10));
            r.s_ += static_cast<MCHAR>(0xDC00 + (c & 0x3FF));
        } else {
            r.s_ += static_cast<MCHAR>(c);
        }
    }
    return r;
}
