// The host's material editor: an editor window that stacks the rollup pages of the
// panel it shows, serves the panel as IMtlParams, and receives the panels' posted
// button messages (0x4401 sub-material, 0x4402 map), which it records and acts on: for an
// empty slot of the object it shows, a browser of the classes that fit (materials or maps,
// and "None") fills the slot with a new object of the class picked; a filled slot's object
// is shown in its place, below a page that goes back to its parent.
// Show asks the object for its panel (CreateParamDlg) or, when a panel of the same
// class is open, hands it the object (SetThing); Close drops the panel (DeleteThis) and
// then removes its pages. SetTime passes a time change on to the panel. The pages and
// their calls: rollup_panel.h.
// Threads: user-interface thread only.
#pragma once
#include <sdk/export.h>
#include <vector>

#include <sdk/imtl.h>
#include <sdk/imtledit.h>
#include <sdk/plugapi.h>

#include "rollup_panel.h"

class HOST_APP_API MaterialEditor : public RollupPanel<IMtlParams> {
public:
    struct ButtonMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    MaterialEditor();
    ~MaterialEditor() override;
    MaterialEditor(const MaterialEditor&) = delete;
    MaterialEditor& operator=(const MaterialEditor&) = delete;

    HWND Window() const { return window_; }
    ParamDlg* Show(MtlBase* thing);
    void Close();
    ParamDlg* Panel() const { return panel_; }
    MtlBase* Thing() const { return thing_; }
    void SetTime(TimeValue t);

    const std::vector<ButtonMessage>& ButtonMessages() const { return buttons_; }
    int MtlChangedCount() const { return mtlChanged_; }
    // The open browser of classes for a slot (null when none is open), and the objects the
    // editor came down from to the one it shows, the root first.
    HWND Browser() const { return browser_; }
    const std::vector<MtlBase*>& Parents() const { return parents_; }

    void MtlChanged() override { ++mtlChanged_; }
    TimeValue GetTime() override { return time_; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK BrowserProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK ParentPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void ActOnButton(const ButtonMessage& m);
    void Browse(MtlBase* owner, int slot, bool material);
    void Pick(std::size_t entry);
    void CloseBrowser();
    void CloseWithoutParents();
    // Shows thing with the page back to its parent when the editor came down to it.
    ParamDlg* ShowHere(MtlBase* thing);

    HWND browser_ = nullptr;
    MtlBase* browsedOwner_ = nullptr;
    int browsedSlot_ = 0;
    bool browsedMaterial_ = false;
    std::vector<ClassDesc*> browsed_;  // the browser's entries, null for "None"
    std::vector<MtlBase*> parents_;
    bool parentPage_ = false;  // the top page goes back to the parent

    HWND window_ = nullptr;
    ParamDlg* panel_ = nullptr;
    MtlBase* thing_ = nullptr;
    TimeValue time_ = 0;
    std::vector<ButtonMessage> buttons_;
    int mtlChanged_ = 0;
};
