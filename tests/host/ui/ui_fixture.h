// Shared helpers of the user-interface tests: the test program's module handle, a
// dialog procedure that records what it receives, in-memory dialog templates.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sdk/wstr.h>

namespace uitest {

using Text = std::basic_string<MCHAR>;

HINSTANCE Module();
// For a test of where the keyboard's focus goes, before it makes its first window: under
// Wine, parallel test programs share a desktop, where a window one of them shows takes the
// focus from the others. The keyboard tests share a desktop of their own and take turns
// on it (the RESOURCE_LOCK of the suites' CMakeLists); natively nothing happens.
void UseKeyboardDesktop();
// A visible top-level window for dialogs to live in; the caller destroys it.
HWND MakeTopWindow(int x = 0, int y = 0, int w = 400, int h = 300);
// Creates a dialog of this program's resources inside a new top-level window.
HWND MakeDialog(int id, HWND* top, DLGPROC proc, LPARAM param = 0);
Text WindowText(HWND hwnd);
Text ClassName(HWND hwnd);

struct Received {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// What the recording procedure saw, in order; reset by each test.
std::vector<Received>& Log();
// Records every message and answers TRUE to WM_INITDIALOG.
INT_PTR CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
std::vector<Received> Only(UINT msg);

// The fixture dialog with every kind of control (IDD_ALL_CONTROLS) in a top-level window of
// its own, its procedure recording into a cleared Log(), the pump run once.
class AllControlsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    HWND item(int id) const { return GetDlgItem(dialog_, id); }
    HWND top_ = nullptr;
    HWND dialog_ = nullptr;
};

// Builds a dialog template in memory, plain or extended, byte for byte as the platform lays it out.
class TemplateBuilder {
public:
    TemplateBuilder(bool extended, DWORD style, short x, short y, short cx, short cy,
                    const MCHAR* caption, const MCHAR* font, WORD pointSize);
    // classAtom: 0x80 Button ... 0x85 ComboBox, or 0 with className.
    void Add(DWORD id, WORD classAtom, const MCHAR* className, const MCHAR* text, DWORD style,
             short x, short y, short cx, short cy);
    const DLGTEMPLATE* Get();

private:
    void word(WORD w);
    void dword(DWORD d);
    void text(const MCHAR* s);
    void align4();
    bool extended_;
    std::size_t countAt_;
    WORD count_ = 0;
    std::vector<WORD> bytes_;
};

}  // namespace uitest
