// NullMtlDlg: the Utility Material's panel in the material editor. Two rollups, top to
// bottom: "Paramters" (dialog 101) and the maker's about rollup. Every edit writes one
// parameter at the time the panel shows (the two lists at time 0); the material then has
// the panel reload every control. No undo records, no kept control interfaces. The
// sub-material and map buttons post 0x4401 and 0x4402 to the editor and take drops
// through the host's MtlDADMgr and TexDADMgr.
//
// Loading the controls never writes the material: the notifications that setting the
// controls sends back are ignored while the panel loads.
// Threads: user-interface thread only.
#pragma once
#include <sdk/dadmgr.h>
#include <sdk/imtl.h>

class NullMtl;

class NullMtlDlg : public ParamDlg {
public:
    NullMtlDlg(HWND editor, IMtlParams* imp, NullMtl* mtl);
    ~NullMtlDlg() override;
    NullMtlDlg(const NullMtlDlg&) = delete;
    NullMtlDlg& operator=(const NullMtlDlg&) = delete;

    Class_ID ClassID() override;
    void SetThing(ReferenceTarget* m) override;
    ReferenceTarget* GetThing() override;
    void SetTime(TimeValue t) override;
    void ReloadDialog() override;
    void DeleteThis() override;
    void ActivateDlg(BOOL onOff) override;
    int FindSubTexFromHWND(HWND hwnd) override;
    int FindSubMtlFromHWND(HWND hwnd) override;

    void RefreshControls();
    void LoadControls(HWND dialog);

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void InitDialog(HWND hwnd);
    void Command(HWND hwnd, int id, int code);
    void SpinnerChanged(HWND spinner, int id);
    void ColorChanged(HWND swatch, int id);
    void ColorDragBegan();
    void ColorDragEnded(HWND swatch, int id, bool accepted);
    void CancelColorDrag();
    bool ReadSwatch(HWND swatch, int id, Color& color) const;
    void WriteColor(int id, const Color& color);

    HWND panel = nullptr;
    NullMtl* material;
    TimeValue currentTime = 0;
    TexDADMgr texDropManager;
    MtlDADMgr mtlDropManager;
    HWND editorWindow;
    // Set while LoadControls sets the controls.
    int loadingControls = 0;
    // Set from a colour picker's button-down to its button-up.
    bool colorDragHeld = false;
};
