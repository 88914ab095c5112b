// What a resource script declares, as the compiler's back ends need it.
// Texts are UTF-16 code units; positions are dialog units.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rc {

// A resource is named by a 16-bit number or by an upper-case name.
struct ResourceId {
    std::uint16_t number = 0;
    std::u16string name;
    bool operator<(const ResourceId& other) const {
        return name == other.name ? number < other.number : name < other.name;
    }
    bool operator==(const ResourceId& other) const = default;
};

struct DialogControl {
    std::uint32_t id = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t helpId = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint16_t classAtom = 0;
    std::u16string className;
    std::u16string text;
    std::uint16_t textResource = 0;
};

struct Dialog {
    ResourceId id;
    bool extended = false;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t helpId = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::u16string caption;
    std::u16string className;
    std::u16string fontName;
    std::uint16_t fontSize = 0;
    std::uint16_t fontWeight = 0;
    std::uint8_t fontItalic = 0;
    std::uint8_t fontCharset = 0;
    std::vector<DialogControl> controls;
};

struct Bitmap {
    ResourceId id;
    std::vector<std::uint8_t> dib;  // the file without its 14-byte header
};

struct ResourceScript {
    std::map<std::uint16_t, std::u16string> strings;
    std::vector<Dialog> dialogs;
    std::vector<Bitmap> bitmaps;
    std::vector<std::string> dependencies;  // every file read, the script first
};

}  // namespace rc
