#include "cpp_emitter.h"

#include <cctype>
#include <cstdio>
#include <ostream>
#include <sstream>

namespace rc {
namespace {

std::string Hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

// A u"" literal; code units outside printable ASCII as \x escapes, the literal
// split after each so that a following hex digit is not swallowed.
std::string Literal(const std::u16string& text) {
    std::string out = "u\"";
    bool afterEscape = false;
    for (const char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            if (afterEscape && std::isxdigit(static_cast<unsigned char>(c))) out += "\" u\"";
            out += static_cast<char>(c);
            afterEscape = false;
        } else if (c == '"' || c == '\\' || c == '?') {
            out += '\\';
            out += static_cast<char>(c);
            afterEscape = false;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%04X", static_cast<unsigned>(c));
            out += buf;
            afterEscape = true;
        }
    }
    return out + "\"";
}

std::string NameOrNull(const ResourceId& id) {
    return id.name.empty() ? "nullptr" : Literal(id.name);
}

void EmitStrings(std::ostream& o, const ResourceScript& script) {
    if (script.strings.empty()) return;
    o << "constexpr ResourceString kStrings[] = {\n";
    for (const auto& [id, text] : script.strings) {
        o << "    {" << id << ", " << text.size() << ", " << Literal(text) << "},\n";
    }
    o << "};\n\n";
}

// Each dialog's controls in a table of their own, then the dialogs pointing at them.
void EmitDialogs(std::ostream& o, const ResourceScript& script) {
    for (std::size_t d = 0; d < script.dialogs.size(); ++d) {
        const Dialog& dialog = script.dialogs[d];
        if (dialog.controls.empty()) continue;
        o << "constexpr DialogControlResource kDialog" << d << "Controls[] = {\n";
        for (const DialogControl& c : dialog.controls) {
            o << "    {" << Hex(c.id) << ", " << Hex(c.style) << ", " << Hex(c.exStyle) << ", "
              << c.helpId << ", " << c.x << ", " << c.y << ", " << c.cx << ", " << c.cy << ", "
              << Hex(c.classAtom) << ", " << Literal(c.className) << ", " << Literal(c.text) << ", "
              << c.textResource << "},\n";
        }
        o << "};\n\n";
    }
    if (script.dialogs.empty()) return;
    o << "constexpr DialogResource kDialogs[] = {\n";
    for (std::size_t d = 0; d < script.dialogs.size(); ++d) {
        const Dialog& g = script.dialogs[d];
        o << "    {" << g.id.number << ", " << NameOrNull(g.id) << ", "
          << (g.extended ? "TRUE" : "FALSE") << ", " << Hex(g.style) << ", " << Hex(g.exStyle)
          << ", " << g.helpId << ", " << g.x << ", " << g.y << ", " << g.cx << ", " << g.cy
          << ",\n     " << Literal(g.caption) << ", " << Literal(g.className) << ", "
          << Literal(g.fontName) << ", " << g.fontSize << ", " << g.fontWeight << ", "
          << static_cast<unsigned>(g.fontItalic) << ", " << static_cast<unsigned>(g.fontCharset)
          << ",\n     "
          << (g.controls.empty() ? std::string("nullptr")
                                 : "kDialog" + std::to_string(d) + "Controls")
          << ", " << g.controls.size() << "},\n";
    }
    o << "};\n\n";
}

// Each bitmap's bytes in an array of their own, then the bitmaps pointing at them.
void EmitBitmaps(std::ostream& o, const ResourceScript& script) {
    for (std::size_t b = 0; b < script.bitmaps.size(); ++b) {
        o << "constexpr BYTE kBitmap" << b << "[] = {";
        const auto& dib = script.bitmaps[b].dib;
        for (std::size_t i = 0; i < dib.size(); ++i) {
            o << (i % 20 == 0 ? "\n    " : " ") << static_cast<unsigned>(dib[i]) << ",";
        }
        o << "\n};\n\n";
    }
    if (script.bitmaps.empty()) return;
    o << "constexpr BitmapResource kBitmaps[] = {\n";
    for (std::size_t b = 0; b < script.bitmaps.size(); ++b) {
        const Bitmap& bm = script.bitmaps[b];
        o << "    {" << bm.id.number << ", " << NameOrNull(bm.id) << ", kBitmap" << b
          << ", sizeof kBitmap" << b << "},\n";
    }
    o << "};\n\n";
}

// The tables of the three kinds, and the object that registers them while the module loads.
void EmitRegistration(std::ostream& o, const ResourceScript& script) {
    o << "constexpr ResourceTables kTables = {\n"
      << "    "
      << (script.strings.empty() ? "nullptr, 0" : "kStrings, sizeof kStrings / sizeof kStrings[0]")
      << ",\n"
      << "    "
      << (script.dialogs.empty() ? "nullptr, 0" : "kDialogs, sizeof kDialogs / sizeof kDialogs[0]")
      << ",\n"
      << "    "
      << (script.bitmaps.empty() ? "nullptr, 0" : "kBitmaps, sizeof kBitmaps / sizeof kBitmaps[0]")
      << ",\n"
      << "};\n\n"
      << "// The tables are known to the host for exactly as long as this module is loaded.\n"
      << "struct Registration {\n"
      << "  Registration() { HostRegisterModuleResources(&kTables, &kTables); }\n"
      << "  ~Registration() { HostUnregisterModuleResources(&kTables, &kTables); }\n"
      << "  Registration(const Registration&) = delete;\n"
      << "  Registration& operator=(const Registration&) = delete;\n"
      << "};\n"
      << "const Registration registration;\n\n";
}

}  // namespace

std::string EmitCpp(const ResourceScript& script, const std::string& scriptName) {
    std::ostringstream o;
    o << "// Resource tables of " << scriptName
      << ", written by the resource compiler. Do not edit.\n"
      << "#include <resource_registry.h>\n\n"
      << "namespace {\n\n";
    EmitStrings(o, script);
    EmitDialogs(o, script);
    EmitBitmaps(o, script);
    EmitRegistration(o, script);
    o << "}  // namespace\n";
    return o.str();
}

}  // namespace rc
