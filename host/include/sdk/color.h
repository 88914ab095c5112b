// Color (RGB) and AColor (RGBA): 32-bit float channels, 1.0 is full intensity.
// Plain value types; safe to copy between threads.
#pragma once
#include <windows.h>

// Does channel-by-channel arithmetic on float colours and converts them to and from 24-bit words
// with red in the low byte. Operators don't limit their results, so a sum can pass 1 or a
// difference fall below 0 until ClampMinMax or toRGB limits it. AColor adds an alpha channel that
// its operators treat like the other three.
class Color {
public:
    float r = 0.0f, g = 0.0f, b = 0.0f;

    constexpr Color() = default;
    constexpr Color(float cr, float cg, float cb) : r(cr), g(cg), b(cb) {}
    // From a 24-bit RGB word: each byte divided by 255.
    explicit Color(DWORD rgb)
        : r(static_cast<float>(GetRValue(rgb)) / 255.0f),
          g(static_cast<float>(GetGValue(rgb)) / 255.0f),
          b(static_cast<float>(GetBValue(rgb)) / 255.0f) {}

    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b}; }
    constexpr Color operator*(float f) const { return {r * f, g * f, b * f}; }
    constexpr Color& operator+=(const Color& o) {
        r += o.r;
        g += o.g;
        b += o.b;
        return *this;
    }
    // Exact float comparison without a tolerance; a NaN channel makes a colour unequal even to
    // itself.
    constexpr bool operator==(const Color&) const = default;

    // Limits each channel to [lo, hi].
    constexpr void ClampMinMax(float lo = 0.0f, float hi = 1.0f) {
        r = r < lo ? lo : (r > hi ? hi : r);
        g = g < lo ? lo : (g > hi ? hi : g);
        b = b < lo ? lo : (b > hi ? hi : b);
    }
    // To a 24-bit RGB word, each channel clamped to [0, 1] and rounded.
    DWORD toRGB() const;
};

constexpr Color operator*(float f, const Color& c) { return c * f; }

class AColor {
public:
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    constexpr AColor() = default;
    constexpr AColor(float cr, float cg, float cb, float ca = 1.0f) : r(cr), g(cg), b(cb), a(ca) {}
    // Not explicit, so a Color can stand where an AColor is expected and becomes opaque; the way
    // back must be spelled out because it drops alpha.
    constexpr AColor(const Color& c, float ca = 1.0f) : r(c.r), g(c.g), b(c.b), a(ca) {}

    constexpr AColor operator+(const AColor& o) const {
        return {r + o.r, g + o.g, b + o.b, a + o.a};
    }
    constexpr AColor operator-(const AColor& o) const {
        return {r - o.r, g - o.g, b - o.b, a - o.a};
    }
    // Alpha is scaled too: an opaque colour times 0.5 has alpha 0.5.
    constexpr AColor operator*(float f) const { return {r * f, g * f, b * f, a * f}; }
    constexpr bool operator==(const AColor&) const = default;
    constexpr explicit operator Color() const { return {r, g, b}; }
};

constexpr AColor operator*(float f, const AColor& c) { return c * f; }

inline DWORD Color::toRGB() const {
    auto toByte = [](float v) {
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        // The cast truncates, so adding 0.5 first rounds to nearest: 0.5 gives 128, and 1.0 gives
        // 255.5, which still fits as 255.
        return static_cast<BYTE>(v * 255.0f + 0.5f);
    };
    return RGB(toByte(r), toByte(g), toByte(b));
}
