/*
 * Describes the material's parameters to tools as a compile-time table, one row per
 * parameter-block entry. Small builders fill the rows, so that range, default and choice labels
 * follow one pattern for each kind of parameter. A compile-time check then ties the table to the
 * block's layout, and a single static object hands it out together with the map slot names. A
 * parameter added to the block needs a row here, or the build stops.
 */
#include "null_mtl_params.h"

#include "null_mtl_ids.h"

#include <iterator>

namespace {

constexpr const MCHAR* kPercent = _M("the panel shows it x 100, in percent");
constexpr const MCHAR* WIRE_UNITS[] = {_M("Units"), _M("Pixels")};
constexpr const MCHAR* OUT_OF_BOUNDS_MODES[] = {_M("Pass Through"), _M("Transparent")};
// In slot order; the material keeps the host's empty slot names.
constexpr const MCHAR* SLOT_NAMES[] = {_M("Bump"), _M("Displacement"), _M("Color"),
                                       _M("Transparency")};
static_assert(std::size(SLOT_NAMES) == NULL_MTL_NUM_SUBTEX);

// Floats and colours take keys; whole numbers, switches and lists do not.
constexpr ParamDesc Entry(const MCHAR* name, ParamDescType type, int index, double low, double high,
                          float d0, const MCHAR* note = nullptr) {
    const BOOL animatable = type == PARAM_DESC_FLOAT || type == PARAM_DESC_COLOR;
    // Only the first of the three default components is set here; Colour fills in the other two.
    // Choices start as none and are added by Listed.
    return {
        name, type, NULL_MTL_REF_PBLOCK, index, low, high, {d0, 0.0f, 0.0f}, animatable, nullptr,
        0,    note};
}
constexpr ParamDesc Switch(const MCHAR* name, int index, float d) {
    return Entry(name, PARAM_DESC_SWITCH, index, 0, 1, d);
}
constexpr ParamDesc Colour(const MCHAR* name, int index, float r, float g, float b) {
    ParamDesc p = Entry(name, PARAM_DESC_COLOR, index, 0, 1, r);
    p.defaultValue[1] = g;
    p.defaultValue[2] = b;
    return p;
}
template <std::size_t N>
constexpr ParamDesc Listed(const MCHAR* name, int index, const MCHAR* const (&labels)[N], float d) {
    // The highest value follows from the number of labels: two labels give the range 0 to 1. The
    // labels are referred to, not copied, so they must be static arrays.
    ParamDesc p = Entry(name, PARAM_DESC_CHOICE, index, 0, static_cast<double>(N) - 1, d);
    p.choices = labels;
    p.numChoices = static_cast<int>(N);
    return p;
}

constexpr ParamDesc NULL_MTL_PARAMS[] = {
    Switch(_M("SubMtlOn"), NULL_MTL_PB_SUB_MTL_ON, 0),
    Entry(_M("SubMtlAmount"), PARAM_DESC_FLOAT, NULL_MTL_PB_SUB_MTL_AMOUNT, 0, 1, 1, kPercent),
    Entry(_M("TwoSided"), PARAM_DESC_INT, NULL_MTL_PB_TWO_SIDED, 0, 2, 2,
          _M("0 one-sided, 1 two-sided, 2 as the sub-material")),
    Switch(_M("FaceMap"), NULL_MTL_PB_FACE_MAP, 0),
    Switch(_M("Faceted"), NULL_MTL_PB_FACETED, 0),
    Switch(_M("SuperSample"), NULL_MTL_PB_SUPER_SAMPLE, 0),
    Switch(_M("RTShadows"), NULL_MTL_PB_RT_SHADOWS, 1),
    Switch(_M("Wire"), NULL_MTL_PB_WIRE, 0),
    Entry(_M("WireSize"), PARAM_DESC_FLOAT, NULL_MTL_PB_WIRE_SIZE, 0, 900000, 1),
    Listed(_M("WireUnits"), NULL_MTL_PB_WIRE_UNITS, WIRE_UNITS, 1),
    Switch(_M("IOROn"), NULL_MTL_PB_IOR_ON, 0),
    Entry(_M("IOR"), PARAM_DESC_FLOAT, NULL_MTL_PB_IOR, 0, 900000, 1.6f),
    Switch(_M("BumpOn"), NULL_MTL_PB_BUMP_ON, 0),
    Entry(_M("BumpAmount"), PARAM_DESC_FLOAT, NULL_MTL_PB_BUMP_AMOUNT, -900000, 9000, 0.3f,
          kPercent),
    Switch(_M("DisplacementOn"), NULL_MTL_PB_DISPLACEMENT_ON, 0),
    Entry(_M("DisplacementAmount"), PARAM_DESC_FLOAT, NULL_MTL_PB_DISPLACEMENT_AMOUNT, -900000,
          9000, 0, kPercent),
    Switch(_M("ColorOn"), NULL_MTL_PB_COLOR_ON, 0),
    Entry(_M("ColorAmount"), PARAM_DESC_FLOAT, NULL_MTL_PB_COLOR_AMOUNT, 0, 1, 1, kPercent),
    Colour(_M("Color"), NULL_MTL_PB_COLOR, 1, 0, 1),
    Switch(_M("TransOn"), NULL_MTL_PB_TRANS_ON, 0),
    Entry(_M("TransAmount"), PARAM_DESC_FLOAT, NULL_MTL_PB_TRANS_AMOUNT, 0, 1, 1, kPercent),
    Colour(_M("Transparency"), NULL_MTL_PB_TRANSPARENCY, 0, 0, 0),
    Switch(_M("PreMultiply"), NULL_MTL_PB_PRE_MULTIPLY, 1),
    Entry(_M("RayLevelLow"), PARAM_DESC_INT, NULL_MTL_PB_RAY_LEVEL_LOW, -90000000, 900000, 0),
    Entry(_M("RayLevelHigh"), PARAM_DESC_INT, NULL_MTL_PB_RAY_LEVEL_HIGH, -900000, 900000, 100),
    Switch(_M("RayLevelInvert"), NULL_MTL_PB_RAY_LEVEL_INVERT, 0),
    Listed(_M("OutOfBoundsMode"), NULL_MTL_PB_OUT_OF_BOUNDS_MODE, OUT_OF_BOUNDS_MODES, 1),
};

// Each block entry named exactly once.
constexpr bool NamesEachEntryOnce() {
    // Finds a missing or doubled index among 0 to 26. A row with an index outside that range would
    // escape the loop, but makes the table longer than 27 rows and so fails the size test at the
    // end.
    for (int index = 0; index < NULL_MTL_NUM_PARAMS; ++index) {
        int names = 0;
        for (const ParamDesc& p : NULL_MTL_PARAMS) names += p.index == index;
        if (names != 1) return false;
    }
    return std::size(NULL_MTL_PARAMS) == NULL_MTL_NUM_PARAMS;
}
static_assert(NamesEachEntryOnce());

class NullMtlParamDescription : public ParamDescTable {
public:
    constexpr NullMtlParamDescription() : ParamDescTable(NULL_MTL_PARAMS) {}
    // Gives null for an index outside 0 to 3, so a caller may count up until the names run out.
    const MCHAR* SlotName(int i) override {
        return i >= 0 && i < NULL_MTL_NUM_SUBTEX ? SLOT_NAMES[i] : nullptr;
    }
};

// Initialised at compile time, so the pointer handed out below is usable even while other static
// objects are still being constructed.
constinit NullMtlParamDescription nullMtlParams;

}  // namespace

IParamDescription* GetNullMtlParamDescription() { return &nullMtlParams; }
