// Dialogs: binary templates (plain and extended) and the resource compiler's tables are
// read into one description, from which the dialog and its controls are made exactly as
// the platform's dialog manager does; the dialog manager's item functions.
#include <cstring>

#include <resource_registry.h>

#include "headless_ui_internal.h"

namespace headless {
namespace {

struct ItemSpec {
    DWORD id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::u16string className;
    std::u16string text;
};

struct DialogSpec {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::u16string caption;
    std::u16string className;
    std::u16string fontName;
    WORD fontSize = 0;
    std::vector<ItemSpec> items;
};

const char16_t* AtomClassName(WORD atom) {
    switch (atom) {
        case 0x80: return u"Button";
        case 0x81: return u"Edit";
        case 0x82: return u"Static";
        case 0x83: return u"ListBox";
        case 0x84: return u"ScrollBar";
        case 0x85: return u"ComboBox";
        default: return u"";
    }
}

// Reads the template's little-endian fields at a cursor that walks through it.
class TemplateReader {
public:
    explicit TemplateReader(const void* start)
        : base_(static_cast<const unsigned char*>(start)), at_(base_) {}

    template <typename T>
    T Read() {
        T v;
        std::memcpy(&v, at_, sizeof v);
        at_ += sizeof v;
        return v;
    }
    std::u16string ReadString() {
        std::u16string s;
        for (WORD c = Read<WORD>(); c != 0; c = Read<WORD>()) s += static_cast<char16_t>(c);
        return s;
    }
    // A name that may be absent (0), an ordinal (0xFFFF then the number) or a text.
    std::u16string ReadNameOrOrdinal(WORD* ordinal = nullptr) {
        WORD first;
        std::memcpy(&first, at_, sizeof first);
        if (first == 0) {
            at_ += 2;
            return {};
        }
        if (first == 0xFFFF) {
            at_ += 2;
            const WORD value = Read<WORD>();
            if (ordinal) *ordinal = value;
            return {};
        }
        return ReadString();
    }
    void AlignTo(std::size_t bytes) {
        const auto offset = static_cast<std::size_t>(at_ - base_);
        at_ += (bytes - offset % bytes) % bytes;
    }
    void Skip(std::size_t bytes) { at_ += bytes; }

private:
    const unsigned char* base_;
    const unsigned char* at_;
};

DialogSpec ParseTemplate(const DLGTEMPLATE* t) {
    TemplateReader r(t);
    DialogSpec d;
    const WORD version = r.Read<WORD>();
    const WORD signature = r.Read<WORD>();
    const bool extended = version == 1 && signature == 0xFFFF;
    WORD count = 0;
    if (extended) {
        r.Read<DWORD>();  // help ID
        d.exStyle = r.Read<DWORD>();
        d.style = r.Read<DWORD>();
    } else {
        r = TemplateReader(t);
        d.style = r.Read<DWORD>();
        d.exStyle = r.Read<DWORD>();
    }
    count = r.Read<WORD>();
    d.x = r.Read<short>();
    d.y = r.Read<short>();
    d.cx = r.Read<short>();
    d.cy = r.Read<short>();
    r.ReadNameOrOrdinal();  // menu
    WORD classAtom = 0;
    d.className = r.ReadNameOrOrdinal(&classAtom);
    d.caption = r.ReadString();
    if (d.style & DS_SETFONT) {
        d.fontSize = r.Read<WORD>();
        if (extended) {
            r.Read<WORD>();  // weight
            r.Read<BYTE>();  // italic
            r.Read<BYTE>();  // character set
        }
        d.fontName = r.ReadString();
    }
    for (WORD i = 0; i < count; ++i) {
        r.AlignTo(4);
        ItemSpec item;
        if (extended) {
            r.Read<DWORD>();  // help ID
            item.exStyle = r.Read<DWORD>();
            item.style = r.Read<DWORD>();
        } else {
            item.style = r.Read<DWORD>();
            item.exStyle = r.Read<DWORD>();
        }
        item.x = r.Read<short>();
        item.y = r.Read<short>();
        item.cx = r.Read<short>();
        item.cy = r.Read<short>();
        item.id = extended ? r.Read<DWORD>() : r.Read<WORD>();
        WORD atom = 0;
        item.className = r.ReadNameOrOrdinal(&atom);
        if (item.className.empty()) item.className = AtomClassName(atom);
        item.text = r.ReadNameOrOrdinal();
        const WORD extra = r.Read<WORD>();
        r.Skip(extra);
        d.items.push_back(std::move(item));
    }
    return d;
}

DialogSpec FromResource(const DialogResource& res) {
    DialogSpec d;
    d.style = res.style;
    d.exStyle = res.exStyle;
    d.x = res.x;
    d.y = res.y;
    d.cx = res.cx;
    d.cy = res.cy;
    d.caption = ToText(res.caption);
    d.className = ToText(res.className);
    d.fontName = ToText(res.fontName);
    d.fontSize = res.fontSize;
    for (std::size_t i = 0; i < res.controlCount; ++i) {
        const DialogControlResource& c = res.controls[i];
        ItemSpec item;
        item.id = c.id;
        item.style = c.style;
        item.exStyle = c.exStyle;
        item.x = c.x;
        item.y = c.y;
        item.cx = c.cx;
        item.cy = c.cy;
        item.className = c.className && c.className[0] ? ToText(c.className)
                                                       : std::u16string(AtomClassName(c.classAtom));
        item.text = ToText(c.text);
        d.items.push_back(std::move(item));
    }
    return d;
}

int MulDiv(int v, int mul, int div) {
    const long long p = static_cast<long long>(v) * mul;
    return static_cast<int>(p >= 0 ? (p + div / 2) / div : -((-p + div / 2) / div));
}

// The platform's measures of the template fonts at 96 dots per inch: an 8-point dialog
// font is 11 pixels high with 7 x 13 base units.
BaseUnits BaseUnitsFor(const DialogSpec& d) {
    if (!(d.style & DS_SETFONT) || d.fontSize == 0) return BaseUnits{};
    const int height = MulDiv(d.fontSize, 96, 72);
    return BaseUnits{MulDiv(height, 7, 11), height + 2};
}

HWND FirstTabStop(HWND dialog) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const auto style = static_cast<DWORD>(GetWindowLongW(c, GWL_STYLE));
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) return c;
    }
    return nullptr;
}

HWND BuildDialog(HINSTANCE instance, const DialogSpec& d, HWND parent, DLGPROC proc, LPARAM param) {
    const BaseUnits units = BaseUnitsFor(d);
    // The template gives the client area; the frame and caption come around it.
    const DWORD exStyle = d.exStyle | ((d.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    const int left = MulDiv(d.x, units.x, 4);
    const int top = MulDiv(d.y, units.y, 8);
    RECT r{0, 0, MulDiv(d.cx, units.x, 4), MulDiv(d.cy, units.y, 8)};
    AdjustWindowRectEx(&r, d.style, FALSE, exStyle);
    POINT at{left + r.left, top + r.top};
    const SIZE size{r.right - r.left, r.bottom - r.top};
    if (!(d.style & WS_CHILD)) {
        if (parent && !(d.style & DS_ABSALIGN)) ClientToScreen(parent, &at);
        // Kept on the screen, the caption first.
        const int screenW = GetSystemMetrics(SM_CXSCREEN);
        const int screenH = GetSystemMetrics(SM_CYSCREEN);
        if (at.x + size.cx > screenW) at.x = screenW - size.cx;
        if (at.y + size.cy > screenH) at.y = screenH - size.cy;
        if (at.x < 0) at.x = 0;
        if (at.y < 0) at.y = 0;
    }
    const std::u16string cls = d.className.empty() ? std::u16string(u"#32770") : d.className;
    const DWORD style = d.style & ~static_cast<DWORD>(WS_VISIBLE);
    HWND dialog = CreateWindowExW(exStyle, cls.c_str(), d.caption.c_str(), style, at.x, at.y,
                                  size.cx, size.cy, parent, nullptr, instance, nullptr);
    Window* w = Find(dialog);
    if (!w) return nullptr;
    w->isDialog = true;
    w->baseUnits = units;
    w->dialogProc = proc;
    if (d.style & DS_SETFONT) SendMessageW(dialog, WM_SETFONT, 0, FALSE);

    for (const ItemSpec& item : d.items) {
        const int x = MulDiv(item.x, units.x, 4);
        const int y = MulDiv(item.y, units.y, 8);
        const int cx = MulDiv(item.cx, units.x, 4);
        int cy = MulDiv(item.cy, units.y, 8);
        // A closed drop-down list is as tall as its text field; the template gives the open height.
        if (SameClassName(item.className, u"ComboBox") && (item.style & 3) != CBS_SIMPLE)
            cy = units.y + 8;
        HWND control = CreateWindowExW(
            item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), item.text.c_str(),
            item.style | WS_CHILD, x, y, cx, cy, dialog,
            // Extended templates keep the whole 32-bit ID, as the platform does.
            reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), instance, nullptr);
        if (!Find(dialog)) return nullptr;
        if (!control && !(d.style & DS_NOFAILCREATE)) {
            DestroyWindow(dialog);
            return nullptr;
        }
    }
    HWND focus = FirstTabStop(dialog);
    const INT_PTR setFocus =
        SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param);
    if (!Find(dialog)) return nullptr;
    if (setFocus && focus && IsWindow(focus)) SetFocus(focus);
    if (d.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
    return dialog;
}

}  // namespace
}  // namespace headless

using namespace headless;

extern "C" {

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dlgTemplate, HWND parent,
                                       DLGPROC proc, LPARAM param) {
    if (dlgTemplate == nullptr) return nullptr;
    RegisterSystemClasses();
    return BuildDialog(instance, ParseTemplate(dlgTemplate), parent, proc, param);
}

HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                               LPARAM param) {
    const DialogResource* res = HostFindDialogResource(instance, templateName);
    if (res == nullptr) return nullptr;
    RegisterSystemClasses();
    return BuildDialog(instance, FromResource(*res), parent, proc, param);
}

LRESULT WINAPI DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (DLGPROC proc = w->dialogProc) {
        w->dialogResult = 0;
        const INT_PTR handled = proc(hwnd, msg, wParam, lParam);
        w = Find(hwnd);
        if (handled) {
            if (msg == WM_INITDIALOG || !w) return handled;
            return w->dialogResult;
        }
        if (!w) return 0;
    }
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_CLOSE) {
        // The close box asks the dialog to cancel, as its Cancel button would, through the queue.
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

BOOL WINAPI EndDialog(HWND hwnd, INT_PTR) {
    if (!Find(hwnd)) return FALSE;
    ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
    Window* w = Find(dialog);
    if (!w || !w->isDialog || !rect) return FALSE;
    rect->left = MulDiv(rect->left, w->baseUnits.x, 4);
    rect->right = MulDiv(rect->right, w->baseUnits.x, 4);
    rect->top = MulDiv(rect->top, w->baseUnits.y, 8);
    rect->bottom = MulDiv(rect->bottom, w->baseUnits.y, 8);
    return TRUE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
    Window* w = Find(dialog);
    if (!w) return nullptr;
    for (HWND c : w->children) {
        Window* cw = Find(c);
        if (cw && static_cast<WORD>(cw->id) == static_cast<WORD>(id)) return c;
    }
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, msg, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        if (text && maxCount > 0) text[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, text, maxCount));
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id) {
        if (HWND item = GetDlgItem(dialog, id))
            SendMessageW(item, BM_SETCHECK, id == checkId ? BST_CHECKED : 0, 0);
    }
    return TRUE;
}

}  // extern "C"
