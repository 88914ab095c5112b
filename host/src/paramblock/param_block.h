// The host's parameter block, as seen inside the host (undo records, the post-load
// converter, the class directory). Plug-ins see only IParamBlock.
#pragma once
#include <sdk/hold.h>
#include <sdk/iparamb.h>

#include <vector>

// One value of any parameter type: a float in f[0], a point or colour in f[0..2],
// an int or bool in i.
struct ParamValue {
    float f[3] = {0.0f, 0.0f, 0.0f};
    int i = 0;
    bool operator==(const ParamValue&) const = default;
};

struct ParamKey {
    TimeValue t;
    ParamValue v;
    bool operator==(const ParamKey&) const = default;
};

// A constant (no keys consulted) or keyframed controller; keys sorted by time, unique.
struct ParamController {
    ParamValue value;
    bool animated = false;
    std::vector<ParamKey> keys;
    bool operator==(const ParamController&) const = default;
};

class ParamRecord;

class ParamBlock final : public IParamBlock {
public:
    ParamBlock() = default;
    ParamBlock(const ParamBlockDescID* desc, int count, DWORD version);
    ~ParamBlock() override;

    Class_ID ClassID() override { return PARAMBLOCK_CLASS_ID; }
    SClass_ID SuperClassID() override { return PARAMETER_BLOCK_CLASS_ID; }
    void GetClassName(MSTR& s, bool localized) const override;
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_DONTCARE;
    }

    int NumParams() override { return static_cast<int>(params_.size()); }
    ParamType GetParameterType(int i) override;
    DWORD GetVersion() override { return version_; }
    BOOL IsAnimatable(int i) override;

    BOOL SetValue(int i, TimeValue t, float v) override;
    BOOL SetValue(int i, TimeValue t, int v) override;
    BOOL SetValue(int i, TimeValue t, const Point3& v) override;
    BOOL SetValue(int i, TimeValue t, const Color& v) override;
    BOOL GetValue(int i, TimeValue t, float& v, Interval& valid) override;
    BOOL GetValue(int i, TimeValue t, int& v, Interval& valid) override;
    BOOL GetValue(int i, TimeValue t, Point3& v, Interval& valid) override;
    BOOL GetValue(int i, TimeValue t, Color& v, Interval& valid) override;

    void SwapControllers(int j, int k) override;
    BOOL SetAnimated(int i) override;
    BOOL IsAnimated(int i) override;
    int NumKeys(int i) override;

    ParamDimension* GetParamDimension(int i) override;
    MSTR GetParamName(int i) override;

    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    RefTargetHandle Clone(RemapDir& remap) override;

    // Host side: the stored ID of parameter i (0 when out of range).
    DWORD ParamID(int i) const;
    const ParamController* Controller(int i) const;
    // Replaces parameter i's controller without an undo record; notifies the owners.
    void PutController(int i, const ParamController& c);
    // Exchanges two controllers without an undo record; notifies the owners.
    void ExchangeControllers(int j, int k);
    // Records link themselves here so that a deleted block turns them inert.
    void Attach(ParamRecord* r) { records_.push_back(r); }
    void Detach(ParamRecord* r);

private:
    struct Slot {
        ParamType type;
        DWORD id;
        BOOL animatable;
        UserType* user;
        ParamController ctrl;
    };
    enum class Kind { Scalar, Triple, Integer };

    bool Accepts(int i, Kind kind) const;
    // The value of parameter i at t, narrowing valid.
    ParamValue Evaluate(int i, TimeValue t, Interval& valid) const;
    BOOL Store(int i, TimeValue t, Kind kind, const ParamValue& v);
    void Changed();

    std::vector<Slot> params_;
    DWORD version_ = 0;
    std::vector<ParamRecord*> records_;
};

bool ParamTypesCompatible(ParamType a, ParamType b);

// An undo record of one edit of a block.
class ParamRecord : public RestoreObj {
public:
    explicit ParamRecord(ParamBlock* b) : block_(b) { b->Attach(this); }
    ~ParamRecord() override {
        if (block_) block_->Detach(this);
    }
    void Orphan() { block_ = nullptr; }

protected:
    ParamBlock* block_;
};
