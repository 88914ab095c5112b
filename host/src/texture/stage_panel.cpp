/*
 * Builds dialog templates in memory, ties spinners to a stage's parameter block and turns user
 * edits into undo entries. Stage and panel point at each other: Attach and Detach keep both ends
 * in step, and the stage uses its end to call Invalidate. Values reach the controls through
 * LoadControls, which reads the block at the panel's time, and return through Proc, Handle and
 * SpinnerChanged. The loading_ count keeps a load from being taken for an edit, while inHandler_
 * marks changes that come from the panel itself.
 */
#include "stage_panel.h"

#include <hostapp/core/target_keeper.h>
#include <sdk/hold.h>
#include <sdk/imtledit.h>

#include <utility>

namespace {

// Keeps the stage, so that the record can act on it however long the history keeps it.
class SettingRecord : public RestoreObj {
public:
    SettingRecord(MtlBase* stage, int before, int after, StagePanel::SettingSetter set)
        : keeper_(1), before_(before), after_(after), set_(set) {
        keeper_.Keep(0, stage);
    }
    void Restore(int) override { Put(before_); }
    void Redo() override { Put(after_); }
    MSTR Description() override { return MSTR(_M("Stage setting")); }

private:
    // Serves undo and redo alike: sets the value, tells the dependents, then marks an open panel
    // stale so that it shows the value at its next paint.
    void Put(int value) {
        auto* stage = static_cast<MtlBase*>(keeper_.Kept(0));
        if (!stage) return;
        set_(stage, value);
        stage->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        if (auto* owner = dynamic_cast<StagePanelOwner*>(stage); owner && owner->OpenPanel())
            owner->OpenPanel()->Invalidate();
    }

    KeptTargets keeper_;
    int before_;
    int after_;
    StagePanel::SettingSetter set_;
};

}  // namespace

// Writes the header in the platform's order: style in words 0 and 1, extended style in 2 and 3,
// item count in 4, position and size in 5 to 8. DS_SETFONT calls for the point size and face name
// at the end.
StageTemplate::StageTemplate(short cx, short cy) {
    const DWORD style = DS_SETFONT | WS_CHILD;
    Word(static_cast<WORD>(style & 0xFFFF));
    Word(static_cast<WORD>(style >> 16));
    Word(0);  // extended style
    Word(0);
    Word(0);  // item count, filled in by Get
    Word(0);
    Word(0);
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(0);  // no menu
    Word(0);  // the default class
    Word(0);  // no caption
    Word(8);
    Text(_M("MS Sans Serif"));
}

void StageTemplate::Text(const MCHAR* s) {
    for (; s && *s; ++s) Word(static_cast<WORD>(*s));
    Word(0);
}

void StageTemplate::Control(int id, const MCHAR* cls, DWORD style, short x, short y, short cx,
                            short cy, const MCHAR* text) {
    // The header takes 13 words plus 14 for the font name and its terminator, 27 in all, so the
    // first item gets one padding word and starts at byte 56.
    if (words_.size() % 2) Word(0);  // items start on 4-byte boundaries
    style |= WS_CHILD | WS_VISIBLE;
    Word(static_cast<WORD>(style & 0xFFFF));
    Word(static_cast<WORD>(style >> 16));
    Word(0);
    Word(0);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(static_cast<WORD>(id));
    Text(cls);
    Text(text);
    Word(0);  // no creation data
    ++count_;
}

void StageTemplate::Label(const MCHAR* text, short x, short y, short cx, short cy, bool right) {
    Control(-1, _M("Static"), right ? SS_RIGHT : SS_LEFT, x, y, cx, cy, text);
}

void StageTemplate::EditSpinner(int editId, int spinId, short x, short y, short cx) {
    Control(editId, _M("CustEdit"), WS_TABSTOP, x, y, cx, 10);
    Control(spinId, _M("SpinnerControl"), 0, static_cast<short>(x + cx + 1), y, 7, 10);
}

// The pointer leads into words_, so it holds only while this object lives and no further control
// is added.
DLGTEMPLATE* StageTemplate::Get() {
    words_[4] = count_;
    return reinterpret_cast<DLGTEMPLATE*>(words_.data());
}

StagePanel::StagePanel(IMtlParams* ip, MtlBase* stage, std::vector<Binding> bindings)
    : ip_(ip), stage_(nullptr), bindings_(std::move(bindings)) {
    time_ = ip_->GetTime();
    Attach(stage);
}

StagePanel::~StagePanel() {
    Detach();
    // Messages that reach the window after this find no panel in Proc and are ignored.
    if (page_) SetWindowLongPtrW(page_, GWLP_USERDATA, 0);
}

void StagePanel::Attach(MtlBase* stage) {
    stage_ = stage;
    if (auto* owner = dynamic_cast<StagePanelOwner*>(stage_)) owner->SetOpenPanel(this);
}

void StagePanel::Detach() {
    // Another panel may have taken over the stage since, and its pointer must stay.
    if (auto* owner = dynamic_cast<StagePanelOwner*>(stage_))
        if (owner->OpenPanel() == this) owner->SetOpenPanel(nullptr);
    stage_ = nullptr;
}

bool StagePanel::AddPage(DLGTEMPLATE* dlgTemplate, const MCHAR* title) {
    page_ = ip_->AddRollupPage(nullptr, dlgTemplate, Proc, title, reinterpret_cast<LPARAM>(this));
    if (!page_) return false;
    LoadControls();
    return true;
}

void StagePanel::SetThing(ReferenceTarget* m) {
    Detach();
    Attach(static_cast<MtlBase*>(m));
    LoadControls();
}

void StagePanel::SetTime(TimeValue t) {
    if (t == time_) return;
    time_ = t;
    LoadControls();
}

void StagePanel::Invalidate() {
    valid_ = false;
    if (page_) InvalidateRect(page_, nullptr, FALSE);
}

IParamBlock* StagePanel::Block() const {
    return stage_ ? static_cast<IParamBlock*>(stage_->GetReference(0)) : nullptr;
}

void StagePanel::LoadControls() {
    IParamBlock* block = Block();
    if (!page_ || !block) return;
    // A count rather than a flag, so that the end of a nested load doesn't lift the guard while
    // the outer one is still running.
    ++loading_;
    for (const Binding& b : bindings_) {
        ISpinnerControl* s = GetISpinner(GetDlgItem(page_, b.spinId));
        if (!s) continue;
        Interval valid = FOREVER;
        float v = 0.0f;
        if (block->GetParameterType(b.param) == TYPE_POINT3) {
            Point3 p;
            block->GetValue(b.param, time_, p, valid);
            v = p[b.component];
        } else {
            block->GetValue(b.param, time_, v, valid);
        }
        s->SetValue(v, FALSE);
        ReleaseISpinner(s);
    }
    LoadOwnControls();
    --loading_;
    valid_ = true;
}

void StagePanel::SpinnerChanged(int spinId) {
    IParamBlock* block = Block();
    if (!block) return;
    for (const Binding& b : bindings_) {
        if (b.spinId != spinId) continue;
        ISpinnerControl* s = GetISpinner(GetDlgItem(page_, spinId));
        if (!s) return;
        const float v = s->GetFVal();
        ReleaseISpinner(s);
        if (block->GetParameterType(b.param) == TYPE_POINT3) {
            Interval valid = FOREVER;
            Point3 p;
            // The block stores whole points, so the other components are read first: (1, 2, 3)
            // with component 1 set to 5 is written as (1, 5, 3).
            block->GetValue(b.param, time_, p, valid);
            p[b.component] = v;
            block->SetValue(b.param, time_, p);
        } else {
            block->SetValue(b.param, time_, v);
        }
        return;
    }
    OwnSpinner(spinId);
}

void StagePanel::ChangeSetting(const MCHAR* name, int before, int after, SettingSetter set) {
    if (!stage_ || before == after) return;
    theHold.Begin();
    set(stage_, after);
    // The new value is already set, so the record only has to carry both values for later undo and
    // redo.
    theHold.Put(new SettingRecord(stage_, before, after, set));
    theHold.Accept(name);
    SettingChanged();
}

const MCHAR* StagePanel::SpinnerName(int id) const {
    for (const Binding& b : bindings_)
        if (b.spinId == id || b.editId == id) return b.name;
    return OwnSpinnerName(id);
}

void StagePanel::SettingChanged() {
    if (stage_) stage_->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    Changed();
}

INT_PTR CALLBACK StagePanel::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    StagePanel* panel = nullptr;
    if (msg == WM_INITDIALOG) {
        panel = reinterpret_cast<StagePanel*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
        if (!panel) return TRUE;
        // AddRollupPage has not returned yet, so page_ is set here for InitOwnControls to use.
        panel->page_ = hwnd;
        for (const Binding& b : panel->bindings_)
            ReleaseISpinner(
                SetupFloatSpinner(hwnd, b.spinId, b.editId, b.min, b.max, 0.0f, b.scale));
        panel->InitOwnControls();
        return TRUE;
    }
    panel = reinterpret_cast<StagePanel*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!panel) return FALSE;
    if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) {
        panel->ip_->RollupMouseMessage(hwnd, msg, wParam, lParam);
        return FALSE;
    }
    // Only the outermost call clears the flag, since handling a message can send others here.
    // While it is set, PBlockStage doesn't invalidate the panel, so an edit doesn't reload the
    // control in use.
    const bool outer = !panel->inHandler_;
    panel->inHandler_ = true;
    const INT_PTR result = panel->Handle(msg, wParam);
    if (outer) panel->inHandler_ = false;
    return result;
}

INT_PTR StagePanel::Handle(UINT msg, WPARAM wParam) {
    switch (msg) {
        case WM_PAINT:
            if (!valid_) LoadControls();
            return FALSE;
        case CC_SPINNER_BUTTONDOWN: theHold.Begin(); return FALSE;
        case CC_SPINNER_CHANGE:
            if (loading_) return FALSE;
            // A typed value arrives without a button press, so its undo entry is opened here and
            // closed by WM_CUSTEDIT_ENTER.
            if (!theHold.Holding()) theHold.Begin();
            SpinnerChanged(LOWORD(wParam));
            return FALSE;
        case CC_SPINNER_BUTTONUP:
        case WM_CUSTEDIT_ENTER:
            // For a released button, a high word of zero means that the drag was cancelled, and
            // Cancel puts the old values back.
            if (HIWORD(wParam) != 0 || msg == WM_CUSTEDIT_ENTER)
                theHold.Accept(SpinnerName(LOWORD(wParam)));
            else
                theHold.Cancel();
            Changed();
            return FALSE;
        case WM_COMMAND:
            if (!loading_ && stage_) OwnCommand(LOWORD(wParam), HIWORD(wParam));
            return FALSE;
        default: return FALSE;
    }
}
