// The host's debug output and its capture for tests.
#include <sdk/debugprint.h>

#include <hostapp/ui/debug_output.h>

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

using Text = std::basic_string<MCHAR>;

// An empty optional means no capture is running, which differs from a capture that has no text
// yet. As a function-local static it is ready even for output during static initialisation.
std::optional<Text>& Capture() {
    static std::optional<Text> capture;
    return capture;
}

void AppendAscii(Text& out, const char* s) {
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended into wrong wide
    // characters.
    for (; *s; ++s) out += static_cast<MCHAR>(static_cast<unsigned char>(*s));
}

// One conversion: spec holds the flags and width read so far, in printf's form.
void Convert(Text& out, MCHAR conversion, std::string spec, va_list& args) {
    // snprintf cuts longer results to 63 characters, so a width such as 200 cannot overrun the
    // buffer.
    char buffer[64];
    switch (conversion) {
        case 'd':
        case 'i':
            spec += 'd';
            std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, int));
            AppendAscii(out, buffer);
            return;
        case 'u':
        case 'x':
        case 'X':
            spec += static_cast<char>(conversion);
            std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, unsigned int));
            AppendAscii(out, buffer);
            return;
        case 'c': out += static_cast<MCHAR>(va_arg(args, int)); return;
        case 's': {
            const MCHAR* s = va_arg(args, const MCHAR*);
            if (s)
                out += s;
            else
                AppendAscii(out, "(null)");
            return;
        }
        default:
            // Unknown conversions are written as they stand.
            out += '%';
            AppendAscii(out, spec.c_str() + 1);
            out += conversion;
            return;
    }
}

// The argument list is passed by reference so that each conversion continues where the last one
// stopped.
Text Format(const MCHAR* format, va_list& args) {
    Text out;
    for (const MCHAR* p = format; p && *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            continue;
        }
        std::string spec = "%";
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0')
            spec += static_cast<char>(*p++);
        // At most four digits are taken as width. In "%12345d" the 5 becomes the conversion, which
        // is unknown, so the text comes out unchanged and no argument is consumed.
        for (int digits = 0; *p >= '0' && *p <= '9' && digits < 4; ++digits)
            spec += static_cast<char>(*p++);
        while (*p == 'l' || *p == 'h') ++p;  // int-sized arguments either way
        // The format ended inside a conversion; the loop's own increment would otherwise step past
        // the terminator.
        if (!*p) break;
        Convert(out, *p, spec, args);
    }
    return out;
}

void Emit(const Text& text) {
    if (Capture()) {
        *Capture() += text;
        return;
    }
#ifdef _WIN32
    OutputDebugStringW(text.c_str());
#else
    std::cerr << MSTR(text.c_str()).ToUTF8() << std::flush;
#endif
}

}  // namespace

void DebugPrint(const MCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const Text text = Format(format, args);
    va_end(args);
    Emit(text);
}

// Starting again during a capture discards the text collected so far.
void HostBeginDebugCapture() { Capture() = Text(); }

MSTR HostEndDebugCapture() {
    // Without a running capture this returns empty text. The text is copied before the reset
    // destroys it.
    const Text text = Capture() ? *Capture() : Text();
    Capture().reset();
    return MSTR(text.c_str(), text.size());
}
