// NoiseDlg: the Grainfield texmap's panel in the material editor. Four rollups, top to
// bottom: the coordinates stage's, "Noise Parameters" (dialog 1042), the output stage's and
// the maker's about rollup. Spinner and colour edits are undoable ("Param Change"); the
// noise type, the world lock and Swap are not. Map buttons post 0x4402 to the editor and
// take drops through the host's TexDADMgr.
//
// Loading the controls never writes the texmap: notifications that arrive while the panel
// loads are ignored, so showing an animated texmap adds no keys.
// Threads: user-interface thread only.
#pragma once
#include <sdk/custcont.h>
#include <sdk/dadmgr.h>
#include <sdk/imtl.h>

class Noise;

// A colour as a swatch's RGB word: each channel limited to [0, 1] (NaN as 0), then
// int(c * 255 + 0.5), red in bits 0-7.
COLORREF NoiseSwatchWord(const Color& c);

class NoiseDlg : public ParamDlg {
public:
    NoiseDlg(HWND editor, IMtlParams* imp, Noise* noise);
    ~NoiseDlg() override;
    NoiseDlg(const NoiseDlg&) = delete;
    NoiseDlg& operator=(const NoiseDlg&) = delete;

    Class_ID ClassID() override;
    void SetThing(ReferenceTarget* m) override;
    ReferenceTarget* GetThing() override;
    void SetTime(TimeValue t) override;
    void ReloadDialog() override;
    void DeleteThis() override;
    void ActivateDlg(BOOL onOff) override;
    int FindSubTexFromHWND(HWND hwnd) override;

    // redraw is accepted and not consulted.
    void RefreshControls(BOOL redraw);
    void UpdateMapButtonLabels();
    // Asks for a reload of the controls at the next paint.
    void InvalidatePanel();
    // True while the panel's own dialog procedure runs.
    bool InHandler() const { return inHandler != 0; }

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void InitDialog(HWND hwnd);
    void Command(int id);
    void SpinnerChanged(int id);
    void SpinnerReleased(bool accepted);
    void ColorChanged(int id, bool final);
    void SetTypeFromRadio(int type);
    void AcceptParamChange();

    HWND editorWindow;
    IMtlParams* params;
    Noise* texmap;
    HWND panel = nullptr;
    ISpinnerControl* sizeSpinner = nullptr;
    ISpinnerControl* phaseSpinner = nullptr;
    ISpinnerControl* levelsSpinner = nullptr;
    ISpinnerControl* lowSpinner = nullptr;
    ISpinnerControl* highSpinner = nullptr;
    IColorSwatch* swatches[2] = {nullptr, nullptr};
    TimeValue currentTime = 0;
    ParamDlg* coordinatesPanel = nullptr;
    ParamDlg* outputPanel = nullptr;
    int controlsValid = 0;
    int inHandler = 0;
    int creating = 0;
    TexDADMgr dropManager;
    // Set while RefreshControls loads the controls.
    int loadingControls = 0;
};
