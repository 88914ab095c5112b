// What the host's texture stages share: one parameter block as reference 0 and the only
// sub-anim, a validity cached until the block changes, an editor rollup that each stage
// builds (MakePanel) and that hears of changes made elsewhere, and a descriptor that
// publishes the stage's parameter description.
#pragma once
#include <sdk/imtl.h>
#include <sdk/iparamb.h>

#include <core/host_class_desc.h>
#include <mtl/mtl_chunks.h>
#include <sdk/paramdesc.h>
#include "stage_panel.h"

template <class Stage>
class PBlockStage : public Stage, public StagePanelOwner {
public:
    PBlockStage() = default;
    PBlockStage(const PBlockStage&) = delete;
    PBlockStage& operator=(const PBlockStage&) = delete;
    ~PBlockStage() override {
        if (panel_) panel_->Forget();
    }

    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return i == 0 ? pblock_ : nullptr; }
    MSTR SubAnimName(int i, bool) override { return i == 0 ? MSTR(_M("Parameters")) : MSTR(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? pblock_ : nullptr; }

    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& partID, RefMessage message,
                               BOOL) override {
        switch (message) {
            case REFMSG_CHANGE:
                ivalid_.SetEmpty();
                if (panel_ && !panel_->InHandler()) panel_->Invalidate();
                break;
            case REFMSG_GET_PARAM_DIM:
                reinterpret_cast<GetParamDim*>(partID)->dim = defaultDim;
                return REF_STOP;
            case REFMSG_GET_PARAM_NAME_LOCALIZED:
            case REFMSG_GET_PARAM_NAME_NONLOCALIZED: {
                auto* gpn = reinterpret_cast<GetParamName*>(partID);
                if (const MCHAR* name = ParamName(gpn->index)) gpn->name = name;
                return REF_STOP;
            }
            default: break;
        }
        return REF_SUCCEED;
    }

    Interval Validity(TimeValue t) override {
        Interval v = FOREVER;
        this->Update(t, v);
        return ivalid_;
    }
    ParamDlg* CreateParamDlg(HWND editor, IMtlParams* ip) override { return MakePanel(editor, ip); }
    void SetOpenPanel(StagePanel* panel) override { panel_ = panel; }
    StagePanel* OpenPanel() const override { return panel_; }

protected:
    // The name of parameter index; null leaves the asker's name as it is.
    virtual const MCHAR* ParamName(int index) const = 0;
    // The stage's rollup, added to the editor; null when the editor made no page.
    virtual StagePanel* MakePanel(HWND editor, IMtlParams* ip) = 0;

    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) pblock_ = static_cast<IParamBlock*>(target);
    }

    // The MtlBase part and a copy of the block; the stage copies its own fields.
    void CloneBaseInto(PBlockStage& copy, RemapDir& remap) {
        static_cast<MtlBase&>(copy) = *this;
        copy.ReplaceReference(0, remap.CloneRef(pblock_));
    }

    IParamBlock* pblock_ = nullptr;
    Interval ivalid_;
    StagePanel* panel_ = nullptr;
};

// A stage class's descriptor: the host's, publishing the stage's parameter description.
template <class Stage>
class StageClassDesc : public HostClassDesc<Stage> {
public:
    StageClassDesc(const MCHAR* name, SClass_ID superClass, Class_ID id,
                   IParamDescription* description)
        : HostClassDesc<Stage>(name, superClass, id), description_(description) {}

    int NumInterfaces() override { return 1; }
    FPInterface* GetInterfaceAt(int i) override { return i == 0 ? description_ : nullptr; }

private:
    IParamDescription* description_;
};
