// The host's material editor: an editor window that stacks the rollup pages of the
// panel it shows, serves the panel as IMtlParams, and receives the panels' posted
// button messages (0x4401 sub-material, 0x4402 map), which it records.
// Show asks the object for its panel (CreateParamDlg) or, when a panel of the same
// class is open, hands it the object (SetThing); Close drops the panel (DeleteThis) and
// then removes its pages. SetTime passes a time change on to the panel. The pages and
// their calls: rollup_panel.h.
// Threads: user-interface thread only.
#pragma once
#include <vector>

#include <sdk/imtl.h>
#include <sdk/imtledit.h>

#include "rollup_panel.h"

class HOST_API MaterialEditor : public RollupPanel<IMtlParams> {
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

    void MtlChanged() override { ++mtlChanged_; }
    TimeValue GetTime() override { return time_; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    ParamDlg* panel_ = nullptr;
    MtlBase* thing_ = nullptr;
    TimeValue time_ = 0;
    std::vector<ButtonMessage> buttons_;
    int mtlChanged_ = 0;
};
