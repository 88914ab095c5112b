#include "hostapp/ui/material_editor.h"

#include <hostapp/core/class_directory.h>

#include <string>

#include "list_button.h"
#include "rollup_host.h"
#include "slot_change.h"

namespace {

const MCHAR* const kEditorClass = _M("HostMtlEditor");
const MCHAR* const kBrowserClass = _M("HostMapBrowser");
constexpr int kFirstEntry = 1000;
constexpr int kGoToParent = 1001;
constexpr UINT kPicked = WM_APP + 1;  // to the browser; wParam: the entry
constexpr UINT kBack = WM_APP + 2;    // to the editor

// A plain dialog template in memory, laid out as the platform's: the page that goes back
// to the parent, its button and the parent's name.
class ParentPageTemplate {
public:
    explicit ParentPageTemplate(const MSTR& parent) {
        Dword(DS_SETFONT | WS_CHILD);
        Dword(0);
        Word(2);
        for (int v : {0, 0, 217, 22}) Word(static_cast<WORD>(v));
        Word(0);  // no menu
        Word(0);  // the dialog class
        Word(0);  // no caption
        Word(8);
        Text(_M("MS Sans Serif"));
        Item(0x0080, kGoToParent, BS_PUSHBUTTON | WS_TABSTOP, 6, 4, 70, 14, _M("Go to Parent"));
        Item(0x0082, -1, SS_LEFT | SS_NOPREFIX, 82, 7, 130, 8, parent.data());
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Word(WORD w) { words_.push_back(w); }
    void Dword(DWORD d) {
        Word(static_cast<WORD>(d & 0xFFFF));
        Word(static_cast<WORD>(d >> 16));
    }
    void Text(const MCHAR* t) {
        for (; *t; ++t) Word(static_cast<WORD>(*t));
        Word(0);
    }
    void Item(WORD atom, int id, DWORD style, short x, short y, short cx, short cy,
              const MCHAR* text) {
        if (words_.size() % 2) Word(0);  // items start on 4 bytes
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (short v : {x, y, cx, cy}) Word(static_cast<WORD>(v));
        Word(static_cast<WORD>(id));
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0);  // no creation data
    }
    std::vector<WORD> words_;
};

MSTR NameOf(MtlBase* m) { return m ? m->GetFullName(false) : MSTR(); }

}  // namespace

MaterialEditor::MaterialEditor() {
    RegisterHostWindowClass(kEditorClass, WindowProc, static_cast<int>(sizeof(void*)));
    // Right of the main window, so that drags between the two find their targets.
    window_ = CreateWindowExW(0, kEditorClass, _M("Material Editor"), WS_POPUP | WS_VISIBLE, 694, 0,
                              330, 760, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window_, 0, reinterpret_cast<LONG_PTR>(this));
    StackRollupsIn(window_);
}

MaterialEditor::~MaterialEditor() {
    Close();
    DropRollups();
    SetWindowLongPtrW(window_, 0, 0);
    DestroyWindow(window_);
}

LRESULT CALLBACK MaterialEditor::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MaterialEditor*>(GetWindowLongPtrW(hwnd, 0));
    if (self && (msg == WM_SUB_MTL_BUTTON || msg == WM_TEXMAP_BUTTON)) {
        const ButtonMessage m{msg, wParam, lParam};
        self->buttons_.push_back(m);
        self->ActOnButton(m);
        return 0;
    }
    if (self && msg == kBack && !self->parents_.empty()) {
        MtlBase* parent = self->parents_.back();
        self->parents_.pop_back();
        self->ShowHere(parent);
        return 0;
    }
    if (RollupContainerMessage(hwnd, msg, wParam, lParam)) return 0;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

ParamDlg* MaterialEditor::Show(MtlBase* thing) {
    parents_.clear();
    return ShowHere(thing);
}

ParamDlg* MaterialEditor::ShowHere(MtlBase* thing) {
    CloseBrowser();
    if (thing == nullptr) {
        Close();
        return nullptr;
    }
    // A panel of the class takes the object, unless the page back to a parent comes or goes.
    if (panel_ && panel_->ClassID() == thing->ClassID() && parents_.empty() && !parentPage_) {
        panel_->SetThing(thing);
        thing_ = thing;
        return panel_;
    }
    CloseWithoutParents();
    thing_ = thing;
    if (!parents_.empty()) {
        const ParentPageTemplate page(NameOf(parents_.back()));
        parentPage_ = AddRollupPage(nullptr, const_cast<DLGTEMPLATE*>(page.Get()), ParentPageProc,
                                    _M("Parent"), reinterpret_cast<LPARAM>(this)) != nullptr;
    }
    panel_ = thing->CreateParamDlg(window_, this);
    if (!panel_) {
        thing_ = nullptr;
        ClearRollups();
    }
    return panel_;
}

void MaterialEditor::Close() {
    parents_.clear();
    CloseWithoutParents();
}

void MaterialEditor::CloseWithoutParents() {
    CloseBrowser();
    parentPage_ = false;
    // An edit pending in the panel is applied while the panel can still take it.
    if (HWND focus = GetFocus(); focus && IsChild(window_, focus)) SetFocus(window_);
    ParamDlg* panel = panel_;
    panel_ = nullptr;
    thing_ = nullptr;
    // The panel goes first; its windows follow and find no panel behind them.
    if (panel) panel->DeleteThis();
    ClearRollups();
}

void MaterialEditor::SetTime(TimeValue t) {
    // Kept even when no panel is open to receive it.
    time_ = t;
    if (panel_) panel_->SetTime(t);
}

void MaterialEditor::ActOnButton(const ButtonMessage& m) {
    // Only for the object shown: a message posted by a panel since gone names no object.
    auto* owner = reinterpret_cast<MtlBase*>(m.lParam);
    if (!owner || owner != thing_) return;
    const int slot = static_cast<int>(m.wParam);
    const bool material = m.message == WM_SUB_MTL_BUTTON;
    MtlBase* sub = nullptr;
    if (material) {
        if (owner->SuperClassID() != MATERIAL_CLASS_ID) return;
        auto* mtl = static_cast<Mtl*>(owner);
        if (slot < 0 || slot >= mtl->NumSubMtls()) return;
        sub = mtl->GetSubMtl(slot);
    } else {
        if (slot < 0 || slot >= owner->NumSubTexmaps()) return;
        sub = owner->GetSubTexmap(slot);
    }
    if (!sub) {
        Browse(owner, slot, material);
        return;
    }
    parents_.push_back(owner);
    ShowHere(sub);
}

// A window of buttons: one for each public class of the kind, then "None".
void MaterialEditor::Browse(MtlBase* owner, int slot, bool material) {
    CloseBrowser();
    browsedOwner_ = owner;
    browsedSlot_ = slot;
    browsedMaterial_ = material;
    browsed_.clear();
    const SClass_ID kind = material ? MATERIAL_CLASS_ID : TEXMAP_CLASS_ID;
    for (ClassDesc* cd : AllClassDescs())
        if (cd && cd->SuperClassID() == kind && cd->IsPublic()) browsed_.push_back(cd);
    browsed_.push_back(nullptr);
    RegisterHostWindowClass(kBrowserClass, BrowserProc, static_cast<int>(sizeof(void*)));
    const int rows = static_cast<int>(browsed_.size());
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, 200, 8 + rows * 28};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_TOOLWINDOW);
    RECT at{0, 0, 0, 0};
    GetWindowRect(window_, &at);
    HWND top = window_;
    while (GetWindowLongW(top, GWL_STYLE) & WS_CHILD) top = GetParent(top);
    browser_ = CreateWindowExW(WS_EX_TOOLWINDOW, kBrowserClass,
                               material ? _M("Material Browser") : _M("Map Browser"), style,
                               at.left + 40, at.top + 40, frame.right - frame.left,
                               frame.bottom - frame.top, top, nullptr, nullptr, nullptr);
    if (!browser_) return;
    SetWindowLongPtrW(browser_, 0, reinterpret_cast<LONG_PTR>(this));
    for (int i = 0; i < rows; ++i) {
        ClassDesc* cd = browsed_[static_cast<std::size_t>(i)];
        hostui::CreateListButton(browser_, cd ? cd->ClassName() : _M("None"), i, 184,
                                 kFirstEntry + i);
    }
    ShowWindow(browser_, SW_SHOW);
}

// The slot takes a new object of the class picked, or none.
void MaterialEditor::Pick(std::size_t entry) {
    if (entry >= browsed_.size() || browsedOwner_ != thing_ || !thing_) return;
    ClassDesc* cd = browsed_[entry];
    MtlBase* owner = browsedOwner_;
    const int slot = browsedSlot_;
    const bool material = browsedMaterial_;
    CloseBrowser();
    void* made = cd ? cd->Create(FALSE) : nullptr;
    if (cd && !made) return;
    // Named by its class, so that its button says what it is.
    if (made) static_cast<MtlBase*>(made)->SetName(MSTR(cd->ClassName()));
    hostui::ChangeSlot(owner, slot, material, static_cast<MtlBase*>(made),
                       material ? _M("Assign Material") : _M("Assign Map"));
    // One the slot refused goes again.
    if (made) static_cast<MtlBase*>(made)->MaybeAutoDelete();
    MtlChanged();
}

void MaterialEditor::CloseBrowser() {
    const HWND b = browser_;
    browser_ = nullptr;
    browsed_.clear();
    if (b) DestroyWindow(b);
}

// A click picks once the click is over, as the browser goes with it.
LRESULT CALLBACK MaterialEditor::BrowserProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MaterialEditor*>(GetWindowLongPtrW(hwnd, 0));
    if (self && msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        PostMessageW(hwnd, kPicked, static_cast<WPARAM>(LOWORD(wParam) - kFirstEntry), 0);
        return 0;
    }
    if (self && msg == kPicked) {
        self->Pick(static_cast<std::size_t>(wParam));
        return 0;
    }
    if (msg == WM_DESTROY && self && self->browser_ == hwnd) {
        self->browser_ = nullptr;
        self->browsed_.clear();
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

INT_PTR CALLBACK MaterialEditor::ParentPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
        return TRUE;
    }
    auto* self = reinterpret_cast<MaterialEditor*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && msg == WM_COMMAND && LOWORD(wParam) == kGoToParent)
        PostMessageW(self->window_, kBack, 0, 0);
    return FALSE;
}
