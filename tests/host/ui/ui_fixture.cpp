/*
 * Gives the UI tests their windows, a message log and a way to build dialog templates in memory.
 * Dialogs made with RecordingProc append what they receive to one shared log, which tests clear
 * before an action and filter by message afterwards. TemplateBuilder writes a header first and
 * then one item per Add, keeping the item count in the header up to date.
 */
#include "ui_fixture.h"

#include <hostapp/ui/ui_driver.h>

#include "fixture_ids.h"

#ifndef _WIN32
#include <resource_registry.h>
#endif

namespace uitest {

// The second branch looks the module up by the address of this very function, so it names
// whichever module this code is linked into.
HINSTANCE Module() {
#ifdef _WIN32
    return GetModuleHandleW(nullptr);
#else
    return HostModuleHandleOfAddress(reinterpret_cast<const void*>(&Module));
#endif
}

// Has to run before the thread makes any window, because SetThreadDesktop fails on a thread that
// already has windows.
void UseKeyboardDesktop() {
#ifdef _WIN32
    if (HDESK desktop = CreateDesktopW(L"drox-keyboard", nullptr, nullptr, 0, GENERIC_ALL, nullptr))
        SetThreadDesktop(desktop);
#endif
}

HWND MakeTopWindow(int x, int y, int w, int h) {
    // The class is registered once per process; a second registration under the same name would
    // fail.
    static bool registered = false;
    if (!registered) {
        registered = true;
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = Module();
        wc.lpszClassName = _M("UiTestTop");
        RegisterClassW(&wc);
    }
    return CreateWindowExW(0, _M("UiTestTop"), _M("top"), WS_POPUP | WS_VISIBLE, x, y, w, h,
                           nullptr, nullptr, Module(), nullptr);
}

// Fills in the top window even when the dialog cannot be made and null is returned, so the caller
// has to destroy it either way.
HWND MakeDialog(int id, HWND* top, DLGPROC proc, LPARAM param) {
    *top = MakeTopWindow();
    HWND d = CreateDialogParamW(Module(), MAKEINTRESOURCEW(id), *top, proc, param);
    if (d) ShowWindow(d, SW_SHOW);
    return d;
}

Text WindowText(HWND hwnd) {
    MCHAR buf[512] = {0};
    GetWindowTextW(hwnd, buf, 512);
    return Text(buf);
}

Text ClassName(HWND hwnd) {
    MCHAR buf[128] = {0};
    GetClassNameW(hwnd, buf, 128);
    return Text(buf);
}

// A single log for the whole process; tests must clear it or they see messages from earlier ones.
std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

INT_PTR CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back({hwnd, msg, wParam, lParam});
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// Returns copies in the order of arrival, which stay valid after the log is cleared.
std::vector<Received> Only(UINT msg) {
    std::vector<Received> out;
    for (const Received& r : Log())
        if (r.msg == msg) out.push_back(r);
    return out;
}

// The second clear, after pumping, drops the messages from creating and showing the dialog, so a
// test starts with an empty log.
void AllControlsTest::SetUp() {
    Log().clear();
    dialog_ = MakeDialog(IDD_ALL_CONTROLS, &top_, RecordingProc);
    ASSERT_NE(dialog_, nullptr);
    ui_driver::Pump();
    Log().clear();
}

void AllControlsTest::TearDown() {
    if (IsWindow(top_)) DestroyWindow(top_);
}

// Writes the header as 16-bit words in the fixed order the dialog manager reads. The font fields
// follow only if DS_SETFONT is set, so the flag is added before the style is written.
TemplateBuilder::TemplateBuilder(bool extended, DWORD style, short x, short y, short cx, short cy,
                                 const MCHAR* caption, const MCHAR* font, WORD pointSize)
    : extended_(extended) {
    if (font) style |= DS_SETFONT;
    if (extended) {
        word(1);
        word(0xFFFF);
        dword(0);  // help ID
        dword(0);  // extended style
        dword(style);
    } else {
        dword(style);
        dword(0);
    }
    // Remembers where the item count sits; it starts at 0 and Add overwrites it.
    countAt_ = bytes_.size();
    word(0);
    word(static_cast<WORD>(x));
    word(static_cast<WORD>(y));
    word(static_cast<WORD>(cx));
    word(static_cast<WORD>(cy));
    word(0);  // menu
    word(0);  // class
    text(caption);
    if (font) {
        word(pointSize);
        if (extended) {
            word(400);
            word(0x0100);  // italic 0, character set 1
        }
        text(font);
    }
}

void TemplateBuilder::Add(DWORD id, WORD classAtom, const MCHAR* className, const MCHAR* txt,
                          DWORD style, short x, short y, short cx, short cy) {
    // Each item must start on a 4-byte boundary, and the texts before it can end on an odd word.
    align4();
    style |= WS_CHILD | WS_VISIBLE;
    if (extended_) {
        dword(0);
        dword(0);
        dword(style);
    } else {
        dword(style);
        dword(0);
    }
    word(static_cast<WORD>(x));
    word(static_cast<WORD>(y));
    word(static_cast<WORD>(cx));
    word(static_cast<WORD>(cy));
    if (extended_)
        dword(id);
    else
        word(static_cast<WORD>(id));
    // The marker 0xFFFF says that a class atom follows; otherwise the class is a zero-terminated
    // name.
    if (classAtom) {
        word(0xFFFF);
        word(classAtom);
    } else {
        text(className);
    }
    text(txt);
    word(0);  // no creation data
    bytes_[countAt_] = ++count_;
}

// Points into the builder's own storage, so a later Add may invalidate it.
const DLGTEMPLATE* TemplateBuilder::Get() {
    return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data());
}

void TemplateBuilder::word(WORD w) { bytes_.push_back(w); }
void TemplateBuilder::dword(DWORD d) {
    // Low word first, as a little-endian DWORD lies in memory.
    word(static_cast<WORD>(d & 0xFFFF));
    word(static_cast<WORD>(d >> 16));
}
void TemplateBuilder::text(const MCHAR* s) {
    // A null text writes only the terminator, the same as an empty string.
    for (; s && *s; ++s) word(static_cast<WORD>(*s));
    word(0);
}
void TemplateBuilder::align4() {
    // Sizes count 16-bit words, so an odd size is 2 bytes off the boundary: 13 words get one zero
    // word and become 14.
    if (bytes_.size() % 2) word(0);
}

}  // namespace uitest
