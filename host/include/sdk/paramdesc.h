// Parameter descriptions: an optional interface through which a class tells the host, and
// tools such as plughost, what a user can set on its objects by name. Each parameter has a
// name, a type, the range its panel allows, its default, whether it takes animation keys,
// and where its value lives: an entry of a parameter block the object holds as a
// reference, or a value the object keeps itself, which the interface reads and sets.
//
// A class publishes the description from its descriptor (ClassDesc::NumInterfaces and
// GetInterfaceAt) under PARAM_DESC_INTERFACE; the host finds it with
// ClassDesc::GetInterface. A class that publishes none is offered by its first block's
// entries, by index. A texture map's coordinates and output stages describe their own
// parameters, which tools offer beside the map's.
//
// Units: ranges and defaults are in the block's units (a percent spinner's 0 to 100 is 0 to
// 1). Texts are UTF-16 and the same in every language; names are one word, unique in the
// class. Descriptions are constant data of the library, alive while it is loaded.
// Threads: user-interface thread, like every descriptor query.
#pragma once
#include "plugapi.h"
#include "ref.h"

#include <cstddef>
#include <limits>

constexpr Interface_ID PARAM_DESC_INTERFACE(0x3e1c5a90, 0x6b0d27f4);

// What kind of value a parameter takes, as a user types it.
enum ParamDescType : int {
    PARAM_DESC_FLOAT = 0,   // a number
    PARAM_DESC_INT = 1,     // a whole number
    PARAM_DESC_COLOR = 2,   // three numbers r,g,b
    PARAM_DESC_POINT3 = 3,  // three numbers x,y,z
    PARAM_DESC_SWITCH = 4,  // 0 off or 1 on
    PARAM_DESC_CHOICE = 5,  // one of choices, by its index
};

// ParamDesc::ref of a value the object keeps itself, outside any block.
constexpr int PARAM_DESC_OWN_VALUE = -1;
// ParamDesc::low and high of a parameter whose panel sets no range.
constexpr double PARAM_DESC_NO_LIMIT = std::numeric_limits<double>::infinity();

// One parameter. Members after index have defaults, so a table may name only what it sets:
//   {.name = _M("Size"), .type = PARAM_DESC_FLOAT, .ref = 0, .index = 2, .low = 0.001,
//    .high = 1e6, .defaultValue = {10.0f}, .animatable = TRUE}
struct ParamDesc {
    const MCHAR* name = nullptr;  // "NoiseSize"
    ParamDescType type = PARAM_DESC_FLOAT;
    // The reference that holds the parameter block and the entry's index in it; or
    // PARAM_DESC_OWN_VALUE and the number GetOwnValue and SetOwnValue take.
    int ref = PARAM_DESC_OWN_VALUE;
    int index = 0;
    // The range the panel's control allows; a value past it is clamped to it, as the
    // panel clamps a typed one. -PARAM_DESC_NO_LIMIT to PARAM_DESC_NO_LIMIT for none; a
    // choice without a range takes only the indices of its choices.
    double low = -PARAM_DESC_NO_LIMIT;
    double high = PARAM_DESC_NO_LIMIT;
    // What Reset gives: the value, or the three of a colour or point.
    float defaultValue[3] = {0.0f, 0.0f, 0.0f};
    // Whether the value takes animation keys (block entries only).
    BOOL animatable = FALSE;
    // PARAM_DESC_CHOICE: the label of each value, numChoices of them.
    const MCHAR* const* choices = nullptr;
    int numChoices = 0;
    // A short note for listings ("the panel shows it x 100, in percent"), or null.
    const MCHAR* note = nullptr;
};

class HOST_API IParamDescription : public FPInterface {
public:
    Interface_ID GetID() override { return PARAM_DESC_INTERFACE; }

    // How many parameters the class describes, and parameter i of them (null outside).
    virtual int NumParamDescs() = 0;
    virtual const ParamDesc* GetParamDesc(int i) = 0;

    // A value object keeps itself (ParamDesc::ref PARAM_DESC_OWN_VALUE), as a whole number;
    // FALSE for an index the class does not describe or an object of another class.
    virtual BOOL GetOwnValue(ReferenceTarget* object, int index, int& value) {
        (void)object;
        (void)index;
        (void)value;
        return FALSE;
    }
    // Sets it as the object's panel does (one of the choices, a switch 0 or 1) and tells
    // the object's dependents; FALSE, nothing changed, for a value the panel cannot give.
    virtual BOOL SetOwnValue(ReferenceTarget* object, int index, int value) {
        (void)object;
        (void)index;
        (void)value;
        return FALSE;
    }

    // The name a tool uses for map slot i where the class gives the slot no name of its
    // own (ISubMap::GetSubTexmapSlotName answers empty); null for none.
    virtual const MCHAR* SlotName(int i) {
        (void)i;
        return nullptr;
    }

protected:
    constexpr IParamDescription() = default;
    ~IParamDescription() override = default;
};

// A description from a constant table: all a class with every parameter in blocks needs.
//   constexpr ParamDesc PARAMS[] = {{.name = _M("Size"), ...}, ...};
//   constinit ParamDescTable params(PARAMS);
// A class with values of its own, or slot names, derives from it and answers those too.
class HOST_API ParamDescTable : public IParamDescription {
public:
    template <std::size_t N>
    constexpr explicit ParamDescTable(const ParamDesc (&params)[N])
        : params_(params), count_(static_cast<int>(N)) {}

    int NumParamDescs() override { return count_; }
    const ParamDesc* GetParamDesc(int i) override {
        return i >= 0 && i < count_ ? &params_[i] : nullptr;
    }

private:
    const ParamDesc* params_;
    int count_;
};

// The description the class of desc publishes, or null.
inline IParamDescription* GetParamDescription(ClassDesc* desc) {
    // The ID says which interface it is.
    return desc ? static_cast<IParamDescription*>(desc->GetInterface(PARAM_DESC_INTERFACE))
                : nullptr;
}
