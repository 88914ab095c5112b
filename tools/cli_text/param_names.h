// Parameters of objects by the names the command line uses (NoiseSize, Color1,
// RayLevelLow, ...), as each class describes them through the SDK's parameter description
// (sdk/paramdesc.h): where each lives, the range its panel control allows, whether it takes
// keys. A texture map's coordinates and output stages describe theirs too (Tiling,
// OutputAmount), offered beside the map's own. Names are matched without regard to case. A
// class that describes nothing (a plug-in from elsewhere) has its parameter block's entries
// named by index: "0", "1", ...; the host's bitmap map offers its file name.
// Values in a block are set in the block; values the object keeps itself (NoiseType,
// LockToWorld) through the description, as the object's panel sets them.
// A value outside the panel's range is clamped to it, as the panel's spinner clamps a typed
// value, with a warning; NaN and infinities are refused.
// Threads: user-interface thread only.
#pragma once
#include <sdk/classid.h>
#include <sdk/imtl.h>
#include <sdk/ref.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a user can set on an object, for listing.
struct ParameterInfo {
    std::string name;
    std::string type;  // float, colour, point, integer, switch, choice, file name
    std::optional<std::pair<double, double>> range;
    std::vector<std::string> choices;  // value i is choices[i]
    std::string defaultValue;          // the object's value at time 0 when it was listed
    bool animatable = false;
    std::string note;  // "percent shown as value x 100", the block's own name, ...
};

// The parameters of target in table order, or its block's entries by index.
std::vector<ParameterInfo> DescribeParameters(ReferenceTarget* target);
// The names --set takes for target.
std::vector<std::string> ParameterNames(ReferenceTarget* target);
// Whether target's class describes no parameters, so they go by block index.
bool ParametersByIndex(ReferenceTarget* target);

// The map slot names of a map or material, in slot order: its own, else its description's,
// else the slot's number.
std::vector<std::string> SlotNames(MtlBase* obj);
// The slot named (compared without case, spaces and a trailing "map") or numbered slot;
// -1 with a reason that suggests the nearest slots.
int FindSlot(MtlBase* obj, const std::string& slot, std::string* error);

// Each parameter's value at time 0 as "NAME=VALUE", in DescribeParameters' order and text.
std::vector<std::string> ParameterValues(ReferenceTarget* target);

// Collects name=value settings for one object and applies them together.
class ParameterSetter {
public:
    explicit ParameterSetter(ReferenceTarget* target);
    ~ParameterSetter();
    ParameterSetter(const ParameterSetter&) = delete;
    ParameterSetter& operator=(const ParameterSetter&) = delete;
    // Checks the name and the value's shape; false with a one-line reason. A value outside
    // the panel's range is clamped, with a one-line warning when warning is given.
    bool Add(const std::string& name, const std::string& value, std::string* error,
             std::string* warning = nullptr);
    // Sets everything at time t; with asKey each setting becomes a key at t, and a value
    // that cannot be animated is refused before anything is set. False with a reason.
    bool Apply(TimeValue t, bool asKey, std::string* error);

private:
    struct Pending;
    ReferenceTarget* target_;
    std::vector<Pending> pending_;
};
