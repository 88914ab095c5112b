// Resources of the Linux build: the tables our resource compiler makes from a
// module's .rc script, and the host's registry that finds them by module handle.
//
// A module's generated resource source registers its tables while the module is
// being loaded (static initialisation) and withdraws them when it is unloaded.
// The module handle (HINSTANCE) is the module's load base address, as on Windows.
// Texts are UTF-16 code units, lengths counted in code units, without the
// terminating zero that every text array nevertheless carries.
// Registration and lookups may run on any thread; the tables are read-only.
#pragma once
#include <windows.h>
#include <cstddef>

struct ResourceString {
    WORD id;
    WORD length;
    const WCHAR* text;
};

// Positions and sizes are in dialog units.
struct DialogControlResource {
    DWORD id;     // -1 (as DWORD) for IDC_STATIC
    DWORD style;  // includes WS_CHILD and WS_VISIBLE unless removed with NOT
    DWORD exStyle;
    DWORD helpId;
    short x, y, cx, cy;
    WORD classAtom;          // 0x80 Button ... 0x85 ComboBox; 0 for a registered class name
    const WCHAR* className;  // always set: "Button", "Edit", "Static", "ListBox", "ScrollBar",
                             // "ComboBox" or the custom name
    const WCHAR* text;       // never null
    WORD textResource;       // nonzero when the template names a resource instead of a text
};

struct DialogResource {
    WORD id;            // 0 when the dialog has a name
    const WCHAR* name;  // upper case name, or null for a numeric id
    BOOL extended;      // DIALOGEX
    DWORD style;
    DWORD exStyle;
    DWORD helpId;
    short x, y, cx, cy;
    const WCHAR* caption;    // never null
    const WCHAR* className;  // never null; empty for the default dialog class
    const WCHAR* fontName;   // never null; empty without FONT (then style lacks DS_SETFONT)
    WORD fontSize;
    WORD fontWeight;
    BYTE fontItalic;
    BYTE fontCharset;
    const DialogControlResource* controls;  // in template (tab) order
    std::size_t controlCount;
};

// The bitmap as a Windows bitmap resource holds it: the file without its
// 14-byte file header, so BITMAPINFOHEADER, colour table, then the pixels.
struct BitmapResource {
    WORD id;
    const WCHAR* name;
    const BYTE* data;
    std::size_t size;
};

struct ResourceTables {
    const ResourceString* strings;  // sorted by id
    std::size_t stringCount;
    const DialogResource* dialogs;
    std::size_t dialogCount;
    const BitmapResource* bitmaps;
    std::size_t bitmapCount;
};

// The host library exports these to every plug-in.
#pragma GCC visibility push(default)
extern "C" {
// addressInModule: any address inside the module the tables belong to.
void HostRegisterModuleResources(const void* addressInModule, const ResourceTables* tables);
void HostUnregisterModuleResources(const void* addressInModule, const ResourceTables* tables);

// The module handle of a module loaded with dlopen, or of the module holding an
// address (a function or object of that module); null when unknown.
HINSTANCE HostModuleHandleOf(void* dlopenHandle);
HINSTANCE HostModuleHandleOfAddress(const void* addressInModule);

// Lookups by module handle; a null instance means the main program. Names follow
// the platform's convention: a value below 0x10000 is a numeric id (MAKEINTRESOURCEW).
const DialogResource* HostFindDialogResource(HINSTANCE instance, LPCWSTR name);
const BitmapResource* HostFindBitmapResource(HINSTANCE instance, LPCWSTR name);
const ResourceString* HostFindStringResource(HINSTANCE instance, UINT id);
}
#pragma GCC visibility pop
