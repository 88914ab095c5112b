// The editor rollup of a host texture stage (coordinates or output): a page built from an
// in-memory template, spinners bound to components of the stage's parameter block
// (reference 0), and controls of the stage's own settings that the stage's panel class
// loads and handles. Every edit is one undo entry named by the control's label; loading
// the controls writes nothing.
// Threads: user-interface thread only.
#pragma once
#include <sdk/custcont.h>
#include <sdk/imtl.h>
#include <sdk/imtledit.h>
#include <sdk/iparamb.h>

#include <new>
#include <vector>

// Builds a plain dialog template in memory, as the platform lays it out.
class StageTemplate {
public:
    StageTemplate(short cx, short cy);
    void Label(const MCHAR* text, short x, short y, short cx, short cy, bool right = true);
    void Control(int id, const MCHAR* cls, DWORD style, short x, short y, short cx, short cy,
                 const MCHAR* text = _M(""));
    // An edit box and its spinner, the spinner right of the box.
    void EditSpinner(int editId, int spinId, short x, short y, short cx);
    DLGTEMPLATE* Get();

private:
    void Word(WORD w) { words_.push_back(w); }
    void Text(const MCHAR* s);
    std::vector<WORD> words_;
    WORD count_ = 0;
};

class StagePanel;

// What a stage offers its rollup: the pointer to its open panel.
class StagePanelOwner {
public:
    virtual ~StagePanelOwner() = default;
    virtual void SetOpenPanel(StagePanel* panel) = 0;
    virtual StagePanel* OpenPanel() const = 0;
};

class StagePanel : public ParamDlg {
public:
    // A spinner shows one component (0 for a float) of a block parameter.
    struct Binding {
        int spinId;
        int editId;
        int param;
        int component;
        float min;
        float max;
        float scale;
        const MCHAR* name;  // the undo entry's, the spinner's label
    };

    // Sets one of the stage's own settings.
    using SettingSetter = void (*)(MtlBase* stage, int value);

    StagePanel(IMtlParams* ip, MtlBase* stage, std::vector<Binding> bindings);
    ~StagePanel() override;
    StagePanel(const StagePanel&) = delete;
    StagePanel& operator=(const StagePanel&) = delete;

    // Adds the page; false when the editor made none.
    bool AddPage(DLGTEMPLATE* dlgTemplate, const MCHAR* title);

    Class_ID ClassID() override { return stage_ ? stage_->ClassID() : Class_ID(); }
    void SetThing(ReferenceTarget* m) override;
    ReferenceTarget* GetThing() override { return stage_; }
    void SetTime(TimeValue t) override;
    void ReloadDialog() override { LoadControls(); }
    void DeleteThis() override { delete this; }
    void ActivateDlg(BOOL) override {}

    // The stage changed from elsewhere: reload at the next paint.
    void Invalidate();
    bool InHandler() const { return inHandler_; }
    // The stage is being deleted.
    void Forget() { stage_ = nullptr; }

protected:
    HWND Page() const { return page_; }
    MtlBase* Stage() const { return stage_; }
    // The stage's own settings: loaded after the spinners, and its commands.
    virtual void InitOwnControls() {}
    virtual void LoadOwnControls() {}
    virtual void OwnCommand(int id, int code) {
        (void)id;
        (void)code;
    }
    // A spinner that no binding names, and the name of its undo entry (id: the spinner's or
    // its edit box's).
    virtual void OwnSpinner(int spinId) { (void)spinId; }
    virtual const MCHAR* OwnSpinnerName(int id) const {
        (void)id;
        return _M("Parameter Change");
    }
    // One of the stage's own settings goes from before to after through set, as one undo
    // entry called name (part of the open entry while a spinner is held), then
    // SettingChanged. Nothing happens when the two are the same.
    void ChangeSetting(const MCHAR* name, int before, int after, SettingSetter set);
    // After an edit of the stage's own settings: its dependents and the editor hear of it.
    void SettingChanged();
    void Changed() { ip_->MtlChanged(); }
    bool Loading() const { return loading_ > 0; }

private:
    void Attach(MtlBase* stage);
    void Detach();
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT msg, WPARAM wParam);
    void LoadControls();
    void SpinnerChanged(int spinId);
    // The undo entry's name for a spinner or its edit box.
    const MCHAR* SpinnerName(int id) const;
    IParamBlock* Block() const;

    IMtlParams* ip_;
    MtlBase* stage_;
    std::vector<Binding> bindings_;
    HWND page_ = nullptr;
    TimeValue time_ = 0;
    bool valid_ = true;
    bool inHandler_ = false;
    int loading_ = 0;
};

// A new rollup of class P for stage, its page added; null when the editor made none.
template <class P, class S>
StagePanel* MakeStagePanel(IMtlParams* ip, S* stage) {
    auto* panel = new (std::nothrow) P(ip, stage);
    if (panel && !panel->Build()) {
        panel->DeleteThis();
        return nullptr;
    }
    return panel;
}
