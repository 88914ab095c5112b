/*
 * Builds the one static description through which tools reach the texmap's parameters by name. A
 * constant table ties each name to an entry of the parameter block or to a value the texmap holds
 * itself, with its range and defaults. NoiseParamDescription hands that table to ParamDescTable
 * and overrides the two calls that read and write the self-held values, which have no block entry.
 * A successful write goes straight into the Noise object, then notifies its dependents and
 * refreshes the panel if there is one.
 */
#include "noise_params.h"

#include "noise.h"
#include "noise_dlg.h"

#include <iterator>

namespace {

// The values the texmap keeps itself, by the number the description gives them.
enum NoiseOwnValue : int { NOISE_OWN_TYPE = 0, NOISE_OWN_LOCK_TO_WORLD = 1 };

constexpr const MCHAR* NOISE_TYPE_LABELS[] = {_M("Regular"), _M("Fractal"), _M("Turbulence")};
// Labels are matched to NoiseKind by position, so their order must follow the enum. The check (2 +
// 1 == 3) catches a missing label, not two swapped ones.
static_assert(std::size(NOISE_TYPE_LABELS) == NOISE_TURBULENCE + 1);

// An animatable block entry, with the range of its panel control.
constexpr ParamDesc InBlock(const MCHAR* name, ParamDescType type, int index, double low,
                            double high, float d0, float d1 = 0.0f, float d2 = 0.0f) {
    return {name,         type, NOISE_REF_PBLOCK, index, low,    high,
            {d0, d1, d2}, TRUE, nullptr,          0,     nullptr};
}

// The third field decides what the fourth means: NoiseSize and NoiseType both carry index 0, one
// in the block and one among the NoiseOwnValue numbers.
constexpr ParamDesc NOISE_PARAMS[] = {
    InBlock(_M("NoiseSize"), PARAM_DESC_FLOAT, NOISE_PB_SIZE, 0.001, 1e8, 25.0f),
    // A swatch holds 0 to 255 a channel.
    InBlock(_M("Color1"), PARAM_DESC_COLOR, NOISE_PB_COLOR1, 0, 1, 0.0f, 0.0f, 0.0f),
    InBlock(_M("Color2"), PARAM_DESC_COLOR, NOISE_PB_COLOR2, 0, 1, 1.0f, 1.0f, 1.0f),
    InBlock(_M("Phase"), PARAM_DESC_FLOAT, NOISE_PB_PHASE, -1e8, 1e8, 0.0f),
    InBlock(_M("Levels"), PARAM_DESC_FLOAT, NOISE_PB_LEVELS, 1, 100, 3.0f),
    InBlock(_M("LowThreshold"), PARAM_DESC_FLOAT, NOISE_PB_LOW_THRESHOLD, 0, 1, 0.0f),
    InBlock(_M("HighThreshold"), PARAM_DESC_FLOAT, NOISE_PB_HIGH_THRESHOLD, 0, 1, 1.0f),
    // Radio buttons: no range, only their values.
    {_M("NoiseType"),
     PARAM_DESC_CHOICE,
     PARAM_DESC_OWN_VALUE,
     NOISE_OWN_TYPE,
     -PARAM_DESC_NO_LIMIT,
     PARAM_DESC_NO_LIMIT,
     {NOISE_REGULAR, 0.0f, 0.0f},
     FALSE,
     NOISE_TYPE_LABELS,
     static_cast<int>(std::size(NOISE_TYPE_LABELS)),
     nullptr},
    {_M("LockToWorld"),
     PARAM_DESC_SWITCH,
     PARAM_DESC_OWN_VALUE,
     NOISE_OWN_LOCK_TO_WORLD,
     0,
     1,
     {0.0f, 0.0f, 0.0f},
     FALSE,
     nullptr,
     0,
     nullptr},
};

// The class ID check is what makes the downcast valid; null and objects of another class both give
// null.
Noise* AsNoise(ReferenceTarget* object) {
    return object && object->ClassID() == NOISE_CLASS_ID ? static_cast<Noise*>(object) : nullptr;
}

class NoiseParamDescription : public ParamDescTable {
public:
    constexpr NoiseParamDescription() : ParamDescTable(NOISE_PARAMS) {}

    BOOL GetOwnValue(ReferenceTarget* object, int index, int& value) override {
        Noise* noise = AsNoise(object);
        if (!noise) return FALSE;
        switch (index) {
            case NOISE_OWN_TYPE: value = noise->noiseType; return TRUE;
            case NOISE_OWN_LOCK_TO_WORLD: value = noise->lockToWorld ? 1 : 0; return TRUE;
            default: return FALSE;
        }
    }

    // What the panel's radio buttons and check box do, then the panel shows it.
    BOOL SetOwnValue(ReferenceTarget* object, int index, int value) override {
        Noise* noise = AsNoise(object);
        if (!noise) return FALSE;
        // A value outside the enum or the switch's 0 and 1 is refused before anything changes:
        // NoiseType 3 returns FALSE and sends no notification.
        if (index == NOISE_OWN_TYPE && value >= NOISE_REGULAR && value <= NOISE_TURBULENCE)
            noise->noiseType = value;
        else if (index == NOISE_OWN_LOCK_TO_WORLD && (value == 0 || value == 1))
            noise->lockToWorld = value;
        else
            return FALSE;
        // Sent after the write, so a dependent that reads the value in response gets the new one.
        noise->BroadcastChange();
        if (noise->paramDlg) noise->paramDlg->ReloadDialog();
        return TRUE;
    }
};

// constinit makes the compiler reject run-time initialisation, so the object is ready before any
// dynamic initialiser could ask for it.
constinit NoiseParamDescription noiseParams;

}  // namespace

IParamDescription* GetNoiseParamDescription() { return &noiseParams; }
