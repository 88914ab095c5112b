#include "edit_command.h"

#include <hostapp/core/class_directory.h>
#include <hostapp/ui/color_picker.h>
#include <hostapp/ui/dialog_messages.h>
#include <hostapp/ui/material_editor.h>
#include <hostapp/paramblock/param_block_writes.h>
#include <hostapp/core/ref_ptr.h>
#include <hostapp/render/renderer.h>
#include <hostapp/scenefile/scene_file.h>
#include <hostapp/ui/ui_driver.h>
#include <hostapp/ui/utilities_panel.h>
#include <sdk/hold.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

#include "class_lookup.h"
#include "clipboard_command.h"
#include "command_failure.h"
#include "demo_scene.h"
#include "missing_classes.h"
#include "option_forms.h"
#include "panel_controls.h"
#include "param_names.h"
#include "render_command.h"
#include "scene_input.h"

namespace {

struct EditOptions {
    std::string target;
    int object = 0;
    std::vector<std::string> sets;
    std::string save;
    bool layout = false;
    bool noWindow = false;
};

constexpr CommandFailure Fail{"edit"};

// The edited object and what keeps it: a preview scene that references it, and for an
// object from a scene file, that file's roots.
struct Edited {
    RenderHost host;
    SceneRoots roots;
    // Members go in reverse order: the scene, which references what the roots hold, first.
    RefPtr<render::Scene> scene;
    MtlBase* object = nullptr;
    UtilityObj* utility = nullptr;

    bool Load(const EditOptions& o, std::string* error) {
        if (!host.Start(error)) return false;
        if (IsSceneFileName(o.target)) {
            SceneLoadResult loaded = ReadSceneFile(o.target);
            if (!loaded.ok) {
                *error = loaded.error;
                return false;
            }
            // The loader keeps nothing of those objects, so a save would drop them for good.
            if (const std::string missing = MissingClassesLine(loaded, o.target);
                !missing.empty()) {
                if (!o.save.empty()) {
                    *error = "cannot --save: " + missing + "; the save would leave them out";
                    return false;
                }
                PrintLine("plughost edit: warning: " + missing + "; they are left out");
            }
            roots = std::move(loaded.roots);
            const std::vector<MtlBase*> editable = EditableObjects(roots);
            if (o.object < 0 || o.object >= static_cast<int>(editable.size())) {
                *error = "--object " + std::to_string(o.object) + ": the scene holds " +
                         std::to_string(editable.size()) + " materials and maps (0 to " +
                         std::to_string(static_cast<int>(editable.size()) - 1) + ")";
                return false;
            }
            object = editable[static_cast<std::size_t>(o.object)];
        } else {
            ClassDesc* cd = FindClassDescByName(WStr::FromUTF8(o.target.c_str()).data());
            if (cd && cd->SuperClassID() == UTILITY_CLASS_ID) {
                utility = static_cast<UtilityObj*>(cd->Create(FALSE));
                if (!utility) *error = "class \"" + o.target + "\" could not create an object";
                if (!utility || !(object = MapSource(error))) return false;
                return Preview(error);
            }
            ReferenceTarget* made = CreateByName(host, o.target, 0, error);
            if (!made) return false;
            const SClass_ID sc = made->SuperClassID();
            if (sc != TEXMAP_CLASS_ID && sc != MATERIAL_CLASS_ID) {
                made->DeleteMe();
                *error = "class \"" + o.target + "\" has no material-editor panel";
                return false;
            }
            object = static_cast<MtlBase*>(made);
        }
        return Preview(error) && Settings(o, error);
    }

    // A material whose map buttons hold two Grainfield maps to drag: beside the edited
    // object's panel, and the Swatch Bin's source of maps. Null with a reason.
    Mtl* MapSource(std::string* error) {
        auto* mtl = static_cast<Mtl*>(host.Create("Utility Material", MATERIAL_CLASS_ID, error));
        if (!mtl) return nullptr;
        for (int slot = 0; slot < 2 && slot < mtl->NumSubTexmaps(); ++slot) {
            auto* map = static_cast<Texmap*>(host.Create("Grainfield", TEXMAP_CLASS_ID, error));
            if (!map) {
                mtl->DeleteMe();
                return nullptr;
            }
            map->SetName(MSTR::FromUTF8("Map #" + std::to_string(slot + 1)));
            mtl->SetSubTexmap(slot, map);
        }
        return mtl;
    }

    bool Preview(std::string* error) {
        scene = MakeRef<render::Scene>();
        Mtl* mtl = SampleMaterial(object, error);
        if (!mtl) return false;
        BuildPreviewScene(*scene, mtl);
        return true;
    }

    bool Settings(const EditOptions& o, std::string* error) {
        ParameterSetter setter(object);
        for (const std::string& s : o.sets) {
            const std::size_t eq = s.find('=');
            if (eq == std::string::npos || eq == 0) {
                *error = "setting \"" + s + "\" must be NAME=VALUE";
                return false;
            }
            if (!setter.Add(s.substr(0, eq), s.substr(eq + 1), error)) return false;
        }
        return setter.Apply(0, false, error);
    }

    // The values as the session ends, and the file --save names.
    int Finish(const EditOptions& o) {
        for (const std::string& line : ParameterValues(object))
            std::cout << "value " << line << "\n";
        for (int i = 0; i < object->NumSubTexmaps(); ++i) {
            Texmap* map = object->GetSubTexmap(i);
            std::cout << "map " << i << "="
                      << (map ? map->GetName().ToUTF8() : std::string("(none)")) << "\n";
        }
        if (o.save.empty()) return 0;
        std::vector<ReferenceTarget*> saved{object};
        const SceneSaveResult result = SaveSceneFile(
            Utf8Path(o.save), saved, [this](const ClassDesc* cd) { return host.LibraryOf(cd); });
        return result.ok ? 0 : Fail(result.error);
    }
};

#ifdef _WIN32

constexpr int kPreviewWidth = 160;
constexpr int kPreviewHeight = 120;
constexpr int kEditorWidth = 330;
constexpr int kCommandPanelWidth = 256;
constexpr int kWindowHeight = 780;
constexpr UINT_PTR kChangeTimer = 1;
// How often the session looks for changes and new floaters: the preview follows an edit at
// once to the eye, and an idle session costs next to nothing.
constexpr std::chrono::milliseconds kChangeCheckInterval{200};

const MCHAR* const kMainClass = _M("PlughostEdit");

// What the session shows, left to right: the Utilities panel (for a utility), the editor
// of the edited object (or of the map source), and the editor of the map source beside an
// edited object.
struct Panels {
    UtilitiesPanel* utilities = nullptr;
    MaterialEditor* main = nullptr;
    MaterialEditor* side = nullptr;
};

// The main window: the panels as its children, the preview drawn beside them and redrawn
// when anything changed.
class EditWindow {
public:
    EditWindow(Edited& edited, Panels panels, bool layout)
        : edited_(edited), panels_(panels), layout_(layout) {}

    bool Open(const std::string& title, std::string* error) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = kMainClass;
        RegisterClassW(&wc);
        // Children first measured, then placed once the main window exists.
        struct Column {
            HWND window;
            int width;
        };
        std::vector<Column> columns;
        if (panels_.utilities)
            columns.push_back({panels_.utilities->CommandPanelWindow(), kCommandPanelWidth});
        for (MaterialEditor* e : {panels_.main, panels_.side})
            if (e) columns.push_back({e->Window(), RollupWidth(*e)});
        int x = 0;
        for (const Column& c : columns) x += c.width + 4;
        previewLeft_ = x + 4;
        RECT frame{0, 0, previewLeft_ + kPreviewWidth + 8, kWindowHeight};
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        const MSTR caption = MSTR::FromUTF8("plughost edit: " + title);
        window_ = CreateWindowExW(0, kMainClass, caption.data(), WS_OVERLAPPEDWINDOW, 0, 0,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, wc.hInstance, this);
        if (!window_) {
            *error = "cannot open the main window (is there a display?)";
            return false;
        }
        x = 0;
        for (const Column& c : columns) {
            Adopt(c.window, x, c.width);
            x += c.width + 4;
        }
        if (panels_.utilities) {
            // The utilities' main window, which floaters belong to, goes inside this one,
            // unseen: a window made with it as parent then belongs to this one, and stays
            // above it.
            HWND host = panels_.utilities->GetMainHWnd();
            Adopt(host, 0, 0);
            ShowWindow(host, SW_HIDE);
        }
        marlett_ = HasFont(_M("Marlett"));
        RenderPreview();
        ShowWindow(window_, SW_SHOWNORMAL);
        UpdateWindow(window_);
        stamp_ = ChangeStamp();
        SetTimer(window_, kChangeTimer, static_cast<UINT>(kChangeCheckInterval.count()), nullptr);
        if (layout_) PrintLayout();
        return true;
    }

    // Until the user closes the main window.
    void Run() {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000) &&
                (msg.wParam == 'Z' || msg.wParam == 'Y')) {
                if (msg.wParam == 'Z')
                    theHold.Undo();
                else
                    theHold.Redo();
                continue;
            }
            if (HostDialogMessage(&msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    ~EditWindow() {
        if (window_) DestroyWindow(window_);
    }

private:
    // As wide as the editor's widest rollup and the scroll bar it gets when the window is
    // too low for its rollups.
    static int RollupWidth(const MaterialEditor& editor) {
        int width = kEditorWidth;
        for (int i = 0; i < editor.RollupCount(); ++i) {
            RECT r{};
            GetWindowRect(editor.RollupDialog(i), &r);
            width = std::max<int>(width, r.right - r.left + GetSystemMetrics(SM_CXVSCROLL));
        }
        return width;
    }

    // The columns follow the main window's height.
    void FitColumns() const {
        RECT client{};
        GetClientRect(window_, &client);
        std::vector<HWND> columns;
        if (panels_.utilities) columns.push_back(panels_.utilities->CommandPanelWindow());
        for (MaterialEditor* e : {panels_.main, panels_.side})
            if (e) columns.push_back(e->Window());
        for (HWND c : columns) {
            RECT r{};
            GetWindowRect(c, &r);
            SetWindowPos(c, nullptr, 0, 0, r.right - r.left, client.bottom,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    // Whether the system has the font: the caption buttons' glyphs are Marlett's.
    static bool HasFont(const MCHAR* face) {
        LOGFONTW lf{};
        for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
        lf.lfCharSet = DEFAULT_CHARSET;
        bool found = false;
        HDC dc = GetDC(nullptr);
        EnumFontFamiliesExW(
            dc, &lf,
            [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) -> int {
                *reinterpret_cast<bool*>(p) = true;
                return 0;
            },
            reinterpret_cast<LPARAM>(&found), 0);
        ReleaseDC(nullptr, dc);
        return found;
    }

    // A host window becomes a child of the main window, at x, full height.
    void Adopt(HWND w, int x, int width) {
        if (!w) return;
        const auto style = static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE));
        SetWindowLongW(w, GWL_STYLE, static_cast<LONG>((style & ~WS_POPUP) | WS_CHILD));
        SetParent(w, window_);
        SetWindowPos(w, nullptr, x, 0, width, kWindowHeight,
                     SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    }

    // Changes anywhere in the session move this: block writes, the editors' change calls,
    // undo and redo, and what the edited object references.
    long long ChangeStamp() const {
        long long stamp = HostParamBlockWriteCount() * 31 + theHold.NumUndoEntries() * 7 +
                          theHold.NumRedoEntries() * 3;
        for (MaterialEditor* e : {panels_.main, panels_.side})
            if (e) stamp = stamp * 17 + e->MtlChangedCount();
        // The window's size, where the pages are and which are folded.
        RECT main{};
        GetWindowRect(window_, &main);
        stamp = stamp * 11 + (main.right - main.left) * 4099 + (main.bottom - main.top);
        for (MaterialEditor* e : {panels_.main, panels_.side})
            if (e)
                stamp = stamp * 23 + static_cast<long long>(
                                         reinterpret_cast<std::uintptr_t>(e->Thing()) & 0xFFFFF);
        for (MaterialEditor* e : {panels_.main, panels_.side})
            for (int i = 0; e && i < e->RollupCount(); ++i) {
                RECT r{};
                GetWindowRect(GetParent(e->RollupDialog(i)), &r);
                stamp = stamp * 13 + r.top * 2 + (IsWindowVisible(e->RollupDialog(i)) ? 1 : 0);
            }
        if (panels_.utilities)
            stamp = stamp * 19 + (panels_.utilities->OpenedUtility() ? 1 : 0) +
                    (IsWindowVisible(panels_.utilities->UtilityListWindow()) ? 2 : 0);
        // Where the keyboard is, and what is typed there before it is applied.
        const HWND focus = GetFocus();
        stamp =
            stamp * 7 + static_cast<long long>(reinterpret_cast<std::uintptr_t>(focus) & 0xFFFF);
        for (MCHAR c : panel_view::WindowTextOf(focus)) stamp = stamp * 3 + c;
        stamp = stamp * 5 + static_cast<long long>(SendMessageW(focus, EM_GETSEL, 0, 0));
        for (int i = 0; i < edited_.object->NumRefs(); ++i)
            stamp = stamp * 131 + static_cast<long long>(reinterpret_cast<std::uintptr_t>(
                                                             edited_.object->GetReference(i)) &
                                                         0xFFFFF);
        return stamp;
    }

    void RenderPreview() {
        render::RenderSettings settings;
        settings.width = kPreviewWidth;
        settings.height = kPreviewHeight;
        render::Image image;
        if (!render::Render(*edited_.scene, settings, image, nullptr, nullptr)) return;
        const std::vector<std::uint8_t> rgb = image.ToRGB8();
        preview_.assign(static_cast<std::size_t>(kPreviewWidth) * kPreviewHeight, 0);
        for (std::size_t i = 0; i < preview_.size(); ++i)
            preview_[i] = (static_cast<DWORD>(rgb[i * 3]) << 16) |
                          (static_cast<DWORD>(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
    }

    void PaintPreview(HDC dc) const {
        if (preview_.empty()) return;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kPreviewWidth;
        info.bmiHeader.biHeight = -kPreviewHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, previewLeft_, 8, kPreviewWidth, kPreviewHeight, 0, 0, 0,
                          kPreviewHeight, preview_.data(), &info, DIB_RGB_COLORS);
    }

    static void PrintControls(const std::string& page, HWND dialog) {
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(c, &r);
            MCHAR cls[32] = {0};
            GetClassNameW(c, cls, 32);
            std::string text = panel_view::Utf8(panel_view::WindowTextOf(c));
            std::replace(text.begin(), text.end(), '\n', ' ');
            // An edit box also tells its selection (from,to: the caret where they meet).
            std::string selection;
            if (MSTR(cls) == MSTR(_M("CustEdit"))) {
                DWORD from = 0, to = 0;
                SendMessageW(c, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                             reinterpret_cast<LPARAM>(&to));
                selection = " sel=" + std::to_string(from) + "," + std::to_string(to);
            }
            std::printf(
                "control \"%s\" %d %s %ld %ld %ld %ld enabled=%d check=%d focus=%d%s \"%s\"\n",
                page.c_str(), GetDlgCtrlID(c) & 0xFFFF, MSTR(cls).ToUTF8().c_str(),
                static_cast<long>(r.left), static_cast<long>(r.top),
                static_cast<long>(r.right - r.left), static_cast<long>(r.bottom - r.top),
                IsWindowEnabled(c) ? 1 : 0, static_cast<int>(SendMessageW(c, BM_GETCHECK, 0, 0)),
                GetFocus() == c ? 1 : 0, selection.c_str(), text.c_str());
        }
    }

    // Each page's frame (its title bar the top 16 pixels) with whether it is folded, then its
    // controls; the editor's column with its scroll position and range (0 for none).
    static void PrintEditor(const char* name, const MaterialEditor* e) {
        if (!e) return;
        RECT r{};
        GetWindowRect(e->Window(), &r);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        const bool scrolls = (GetWindowLongW(e->Window(), GWL_STYLE) & WS_VSCROLL) != 0;
        if (scrolls) GetScrollInfo(e->Window(), SB_VERT, &info);
        std::printf("column \"%s\" %ld %ld %ld %ld scroll=%d range=%d\n", name,
                    static_cast<long>(r.left), static_cast<long>(r.top),
                    static_cast<long>(r.right - r.left), static_cast<long>(r.bottom - r.top),
                    scrolls ? info.nPos : 0,
                    scrolls ? info.nMax + 1 - static_cast<int>(info.nPage) : 0);
        for (int i = 0; i < e->RollupCount(); ++i) {
            const std::string page = std::string(name) + ":" + e->RollupTitle(i).ToUTF8();
            GetWindowRect(GetParent(e->RollupDialog(i)), &r);
            std::printf("page \"%s\" %ld %ld %ld %ld folded=%d\n", page.c_str(),
                        static_cast<long>(r.left), static_cast<long>(r.top),
                        static_cast<long>(r.right - r.left), static_cast<long>(r.bottom - r.top),
                        IsWindowVisible(e->RollupDialog(i)) ? 0 : 1);
            PrintControls(page, e->RollupDialog(i));
        }
    }

    // Every control of every page and floater in screen pixels, with its state; numbered,
    // so that a program acting on the windows can wait for the effect of each gesture.
    void PrintLayout() {
        ++layouts_;
        RECT r;
        GetWindowRect(window_, &r);
        std::printf("layout %d\nfonts Marlett=%d\nwindow main %ld %ld %ld %ld\n", layouts_,
                    marlett_ ? 1 : 0, static_cast<long>(r.left), static_cast<long>(r.top),
                    static_cast<long>(r.right - r.left), static_cast<long>(r.bottom - r.top));
        PrintEditor("main", panels_.main);
        PrintEditor("side", panels_.side);
        if (panels_.utilities) {
            for (int i = 0; i < panels_.utilities->RollupCount(); ++i)
                PrintControls("utility:" + panels_.utilities->RollupTitle(i).ToUTF8(),
                              panels_.utilities->RollupDialog(i));
            // With no utility open, the list of those to open again.
            const HWND list = panels_.utilities->UtilityListWindow();
            if (IsWindowVisible(list)) PrintControls("utilities", list);
        }
        for (HWND floater : floaters_) {
            GetWindowRect(floater, &r);
            std::printf("window floater %ld %ld %ld %ld\n", static_cast<long>(r.left),
                        static_cast<long>(r.top), static_cast<long>(r.right - r.left),
                        static_cast<long>(r.bottom - r.top));
            PrintControls("floater:" + panel_view::Utf8(panel_view::WindowTextOf(floater)),
                          floater);
            if (IsPicker(floater)) PrintPicker(floater);
        }
        std::printf("ready %d\n", layouts_);
        std::fflush(stdout);
    }

    // A new floater opens right of the main window rather than over the panels, where a
    // click on them would hide it.
    void Place(HWND floater) const {
        RECT main;
        GetWindowRect(window_, &main);
        SetWindowPos(floater, nullptr, main.right + 8, main.top + 40, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    static bool IsPicker(HWND w) {
        MCHAR cls[32] = {0};
        GetClassNameW(w, cls, 32);
        return MSTR(cls) == MSTR(kColorPickerClassName);
    }

    // A colour picker's field and hue bar in screen pixels, and the colour it shows.
    static void PrintPicker(HWND picker) {
        auto print = [picker](const char* name, RECT r) {
            POINT at{r.left, r.top};
            ClientToScreen(picker, &at);
            std::printf(" %s %ld %ld %ld %ld", name, static_cast<long>(at.x),
                        static_cast<long>(at.y), static_cast<long>(r.right - r.left),
                        static_cast<long>(r.bottom - r.top));
        };
        std::printf("picker \"%s\"", panel_view::Utf8(panel_view::WindowTextOf(picker)).c_str());
        print("field", kPickerField);
        print("hue", kPickerHueBar);
        std::printf("\n");
    }

    // Whether the floaters open differ from the last look.
    bool FloatersChanged() {
        struct Search {
            HWND main;
            std::vector<HWND> found;
        } search{window_, {}};
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND w, LPARAM p) -> BOOL {
                auto* s = reinterpret_cast<Search*>(p);
                if (w != s->main && IsWindowVisible(w) && GetWindow(w, GW_OWNER) &&
                    (GetWindowLongW(w, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
                    s->found.push_back(w);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        const bool changed = search.found != floaters_;
        // A colour picker stays beside its swatch.
        for (HWND w : search.found)
            if (std::find(floaters_.begin(), floaters_.end(), w) == floaters_.end() && !IsPicker(w))
                Place(w);
        floaters_ = std::move(search.found);
        return changed;
    }

    void OnTimer() {
        const bool floaters = FloatersChanged();
        const long long now = ChangeStamp();
        if (now != stamp_) {
            stamp_ = now;
            RenderPreview();
            RECT area{previewLeft_, 8, previewLeft_ + kPreviewWidth, 8 + kPreviewHeight};
            InvalidateRect(window_, &area, FALSE);
        } else if (!floaters) {
            return;
        }
        if (layout_) PrintLayout();
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<EditWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        switch (msg) {
            case WM_CLOSE:
                // The panels close before their windows go: the loop ends, the session
                // closes them, and only then is the main window destroyed. A pending edit
                // is applied first, as the focus leaves it.
                SetFocus(hwnd);
                PostQuitMessage(0);
                return 0;
            case WM_SIZE:
                if (self && self->window_) self->FitColumns();
                return 0;
            case WM_TIMER:
                if (self && wParam == kChangeTimer) self->OnTimer();
                return 0;
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(hwnd, &ps);
                if (self && dc) self->PaintPreview(dc);
                EndPaint(hwnd, &ps);
                return 0;
            }
            default: return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    Edited& edited_;
    Panels panels_;
    bool layout_;
    HWND window_ = nullptr;
    int previewLeft_ = 0;
    long long stamp_ = 0;
    int layouts_ = 0;
    bool marlett_ = false;
    std::vector<DWORD> preview_;
    std::vector<HWND> floaters_;
};

// The clipboard's slots as the session ends, as the clipboard command lists them; a
// utility the user closed is opened again to show them, as the slots outlive it.
void ListSlots(UtilitiesPanel& panel, UtilityObj* utility) {
    if (!panel.OpenedUtility()) ui_driver::OpenUtility(panel, utility);
    PrintClipboardSlots(panel.RollupDialog(0), FindSwatchBinFloater(), std::cout);
}

int RunWindows(Edited& edited, const EditOptions& o) {
    std::string error;
    std::unique_ptr<UtilitiesPanel> utilities;
    if (edited.utility) {
        utilities = std::make_unique<UtilitiesPanel>();
        ui_driver::OpenUtility(*utilities, edited.utility);
    }
    MaterialEditor main;
    if (!ui_driver::OpenPanel(main, edited.object)) return Fail("the object opened no panel");
    // Beside an edited object, maps to drag onto its buttons.
    RefPtr<Mtl> source(edited.utility ? nullptr : edited.MapSource(&error));
    std::unique_ptr<MaterialEditor> side;
    if (source) {
        side = std::make_unique<MaterialEditor>();
        ui_driver::OpenPanel(*side, source.get());
    }
    int status = 0;
    {
        EditWindow window(edited, Panels{utilities.get(), &main, side.get()}, o.layout);
        if (window.Open(o.target, &error))
            window.Run();
        else
            status = Fail(error);
        if (utilities) {
            ListSlots(*utilities, edited.utility);
            ui_driver::CloseUtility(*utilities);
        }
        if (side) ui_driver::ClosePanel(*side);
        ui_driver::ClosePanel(main);
    }
    // What the user dragged from the source stays where it was dropped.
    source.reset();
    std::cout.flush();
    return status ? status : edited.Finish(o);
}

#endif

int RunEdit(const EditOptions& o) {
#ifndef _WIN32
    if (!o.noWindow)
        return Fail(
            "this build has no screen; the Windows build opens the panels on one, under Wine: "
            "scripts/wine-run.sh --screen build/windows/bin/plughost.exe edit \"" +
            o.target + "\"");
#endif
    Edited edited;
    std::string error;
    if (!edited.Load(o, &error)) return Fail(error);
    if (o.noWindow) {
        if (edited.utility) return Fail("a utility has no values to list");
        return edited.Finish(o);
    }
#ifdef _WIN32
    return RunWindows(edited, o);
#else
    return 1;
#endif
}

}  // namespace

void AddEditCommand(CLI::App& app) {
    auto options = std::make_shared<EditOptions>();
    CLI::App* cmd = app.add_subcommand(
        "edit", "Open a plug-in object's panel on the screen and edit it (Windows build)");
    cmd->add_option("target", options->target,
                    "Class name (Grainfield, \"Utility Material\", \"Swatch Bin\") or a scene "
                    "file (.drs)")
        ->required();
    WholeNumberIn(cmd->add_option("--object", options->object,
                                  "Of a scene file: which material or map to edit, counted from 0"),
                  0, SCENE_MAX_OBJECTS - 1)
        ->capture_default_str();
    cmd->add_option("--set", options->sets, "Parameter NAME=VALUE before editing")
        ->check(SettingForm());
    cmd->add_option("--save", options->save, "Scene file to write when the main window closes");
    cmd->add_flag("--layout", options->layout,
                  "List every control's place on the screen once the windows are up");
    cmd->add_flag("--no-window", options->noWindow,
                  "Open no window: list the values (and save) at once");
    cmd->callback([options] {
        if (int status = RunEdit(*options)) throw CLI::RuntimeError(status);
    });
}
