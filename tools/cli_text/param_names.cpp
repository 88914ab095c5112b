#include "param_names.h"

#include "suggest.h"
#include "text_output.h"

#include <hostapp/ui/material_editor.h>
#include <hostapp/ui/ui_driver.h>
#include <sdk/bitmap.h>
#include <sdk/imtl.h>
#include <sdk/iparamb.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <memory>
#include <span>

#include "noise_ids.h"
#include "null_mtl_ids.h"

namespace {

// Where a named parameter lives: in a parameter block, or outside it, where only the
// object's editor panel reaches it, so it is set there as a user sets it.
enum class Home {
    BLOCK,            // index `index` of the block in reference `ref`
    PANEL_CHOICE,     // radio buttons on the panel, labelled by `labels`, value i for labels[i]
    PANEL_SWITCH,     // the check box on the panel labelled labels[0]; non-zero is checked
    BITMAP_FILE_NAME  // the bitmap map's file name, set through SetMapName
};

constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// The range a panel control allows, in the block's units.
struct Range {
    double low = -kNoLimit;
    double high = kNoLimit;
};

struct NamedParam {
    const char* name;
    Home home;
    int ref;
    int index;
    Range range;
    // Block values: the listed choices; panel values: the controls' labels.
    std::span<const char* const> labels;
    const char* note = "";
};

constexpr NamedParam InBlock(const char* name, int ref, int index, Range range,
                             const char* note = "") {
    return {name, Home::BLOCK, ref, index, range, {}, note};
}
constexpr NamedParam Listed(const char* name, int ref, int index,
                            std::span<const char* const> choices) {
    return {name,   Home::BLOCK, ref, index, Range{0, static_cast<double>(choices.size()) - 1},
            choices};
}
constexpr NamedParam OnPanel(const char* name, Home home, std::span<const char* const> labels) {
    return {name, home, -1, -1, Range{}, labels};
}

constexpr Range kUnit{0, 1};
constexpr Range kColour{0, 1};  // a swatch holds 0 to 255 a channel

constexpr const char* NOISE_TYPE_BUTTONS[] = {"Regular", "Fractal", "Turbulence"};
static_assert(std::size(NOISE_TYPE_BUTTONS) == NOISE_TURBULENCE + 1);
constexpr const char* LOCK_TO_WORLD_BOX[] = {"Lock Texture to World Space Coords (XYZ only)"};

constexpr NamedParam NOISE_NAMED[] = {
    InBlock("NoiseSize", NOISE_REF_PBLOCK, NOISE_PB_SIZE, {0.001, 1e8}),
    InBlock("Color1", NOISE_REF_PBLOCK, NOISE_PB_COLOR1, kColour),
    InBlock("Color2", NOISE_REF_PBLOCK, NOISE_PB_COLOR2, kColour),
    InBlock("Phase", NOISE_REF_PBLOCK, NOISE_PB_PHASE, {-1e8, 1e8}),
    InBlock("Levels", NOISE_REF_PBLOCK, NOISE_PB_LEVELS, {1, 100}),
    InBlock("LowThreshold", NOISE_REF_PBLOCK, NOISE_PB_LOW_THRESHOLD, kUnit),
    InBlock("HighThreshold", NOISE_REF_PBLOCK, NOISE_PB_HIGH_THRESHOLD, kUnit),
    OnPanel("NoiseType", Home::PANEL_CHOICE, NOISE_TYPE_BUTTONS),
    OnPanel("LockToWorld", Home::PANEL_SWITCH, LOCK_TO_WORLD_BOX),
};

constexpr NamedParam NullMtlParam(const char* name, int index, Range range, const char* note = "") {
    return InBlock(name, NULL_MTL_REF_PBLOCK, index, range, note);
}
constexpr const char* kPercent = "the panel shows it x 100, in percent";
constexpr const char* WIRE_UNITS[] = {"Units", "Pixels"};
constexpr const char* OUT_OF_BOUNDS_MODES[] = {"Pass Through", "Transparent"};
constexpr NamedParam NULL_MTL_NAMED[] = {
    NullMtlParam("SubMtlOn", NULL_MTL_PB_SUB_MTL_ON, kUnit),
    NullMtlParam("SubMtlAmount", NULL_MTL_PB_SUB_MTL_AMOUNT, kUnit, kPercent),
    NullMtlParam("TwoSided", NULL_MTL_PB_TWO_SIDED, {0, 2},
                 "0 one-sided, 1 two-sided, 2 as the sub-material"),
    NullMtlParam("FaceMap", NULL_MTL_PB_FACE_MAP, kUnit),
    NullMtlParam("Faceted", NULL_MTL_PB_FACETED, kUnit),
    NullMtlParam("SuperSample", NULL_MTL_PB_SUPER_SAMPLE, kUnit),
    NullMtlParam("RTShadows", NULL_MTL_PB_RT_SHADOWS, kUnit),
    NullMtlParam("Wire", NULL_MTL_PB_WIRE, kUnit),
    NullMtlParam("WireSize", NULL_MTL_PB_WIRE_SIZE, {0, 900000}),
    Listed("WireUnits", NULL_MTL_REF_PBLOCK, NULL_MTL_PB_WIRE_UNITS, WIRE_UNITS),
    NullMtlParam("IOROn", NULL_MTL_PB_IOR_ON, kUnit),
    NullMtlParam("IOR", NULL_MTL_PB_IOR, {0, 900000}),
    NullMtlParam("BumpOn", NULL_MTL_PB_BUMP_ON, kUnit),
    NullMtlParam("BumpAmount", NULL_MTL_PB_BUMP_AMOUNT, {-900000, 9000}, kPercent),
    NullMtlParam("DisplacementOn", NULL_MTL_PB_DISPLACEMENT_ON, kUnit),
    NullMtlParam("DisplacementAmount", NULL_MTL_PB_DISPLACEMENT_AMOUNT, {-900000, 9000}, kPercent),
    NullMtlParam("ColorOn", NULL_MTL_PB_COLOR_ON, kUnit),
    NullMtlParam("ColorAmount", NULL_MTL_PB_COLOR_AMOUNT, kUnit, kPercent),
    NullMtlParam("Color", NULL_MTL_PB_COLOR, kColour),
    NullMtlParam("TransOn", NULL_MTL_PB_TRANS_ON, kUnit),
    NullMtlParam("TransAmount", NULL_MTL_PB_TRANS_AMOUNT, kUnit, kPercent),
    NullMtlParam("Transparency", NULL_MTL_PB_TRANSPARENCY, kColour),
    NullMtlParam("PreMultiply", NULL_MTL_PB_PRE_MULTIPLY, kUnit),
    NullMtlParam("RayLevelLow", NULL_MTL_PB_RAY_LEVEL_LOW, {-90000000, 900000}),
    NullMtlParam("RayLevelHigh", NULL_MTL_PB_RAY_LEVEL_HIGH, {-900000, 900000}),
    NullMtlParam("RayLevelInvert", NULL_MTL_PB_RAY_LEVEL_INVERT, kUnit),
    Listed("OutOfBoundsMode", NULL_MTL_REF_PBLOCK, NULL_MTL_PB_OUT_OF_BOUNDS_MODE,
           OUT_OF_BOUNDS_MODES),
};

// Each block index below count has exactly one name in table.
constexpr bool NamesEachBlockParameterOnce(std::span<const NamedParam> table, int count) {
    for (int index = 0; index < count; ++index) {
        int names = 0;
        for (const NamedParam& p : table) names += p.home == Home::BLOCK && p.index == index;
        if (names != 1) return false;
    }
    int inBlock = 0;
    for (const NamedParam& p : table) inBlock += p.home == Home::BLOCK;
    return inBlock == count;
}
static_assert(NamesEachBlockParameterOnce(NOISE_NAMED, NOISE_NUM_PARAMS));
static_assert(NamesEachBlockParameterOnce(NULL_MTL_NAMED, NULL_MTL_NUM_PARAMS));

constexpr NamedParam BITMAP_NAMED[] = {{"FileName", Home::BITMAP_FILE_NAME, -1, -1, {}, {}}};

std::span<const NamedParam> TableOf(Class_ID cls) {
    if (cls == NOISE_CLASS_ID) return NOISE_NAMED;
    if (cls == NULL_MTL_CLASS_ID) return NULL_MTL_NAMED;
    if (cls == BMTEX_CLASS_ID) return BITMAP_NAMED;
    return {};
}

IParamBlock* BlockOf(ReferenceTarget* t, int ref) {
    if (ref < 0 || ref >= t->NumRefs()) return nullptr;
    ReferenceTarget* r = t->GetReference(ref);
    if (!r || r->ClassID() != PARAMBLOCK_CLASS_ID) return nullptr;
    return static_cast<IParamBlock*>(r);
}

// The first parameter block among the object's references: where a class without a table
// keeps what its panel edits.
int FirstBlockRef(ReferenceTarget* t) {
    for (int i = 0; i < t->NumRefs(); ++i)
        if (BlockOf(t, i)) return i;
    return -1;
}

// The entries a class without a table offers: its first block's, by index.
std::vector<NamedParam> IndexedParams(ReferenceTarget* t, std::vector<std::string>& names) {
    std::vector<NamedParam> out;
    const int ref = FirstBlockRef(t);
    IParamBlock* pb = ref >= 0 ? BlockOf(t, ref) : nullptr;
    const int n = pb ? std::min(pb->NumParams(), 4096) : 0;
    names.clear();
    for (int i = 0; i < n; ++i) names.push_back(std::to_string(i));
    for (int i = 0; i < n; ++i)
        out.push_back(InBlock(names[static_cast<size_t>(i)].c_str(), ref, i, Range{}));
    return out;
}

// The object's parameters: its class's table, or its block's entries by index (names
// holds their texts).
struct Params {
    std::vector<std::string> names;
    std::vector<NamedParam> list;
    explicit Params(ReferenceTarget* t) {
        const std::span<const NamedParam> table = TableOf(t->ClassID());
        if (!table.empty())
            list.assign(table.begin(), table.end());
        else
            list = IndexedParams(t, names);
    }
    Params(const Params&) = delete;
    const NamedParam* Find(const std::string& name) const {
        for (const NamedParam& p : list)
            if (SameName(name, p.name)) return &p;
        return nullptr;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const NamedParam& p : list) out.push_back(p.name);
        return out;
    }
};

// The shortest text that reads back as the same float.
std::string FloatText(float v) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

std::string RangeText(const Range& r) { return NumberText(r.low) + " to " + NumberText(r.high); }

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

enum class Parsed { OK, MALFORMED, NOT_FINITE };

Parsed ParseNumber(std::string_view s, double& v) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty() || s[0] == '+') return Parsed::MALFORMED;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ptr != s.data() + s.size()) return Parsed::MALFORMED;
    if (ec == std::errc::result_out_of_range) return Parsed::NOT_FINITE;
    if (ec != std::errc()) return Parsed::MALFORMED;
    return std::isfinite(v) ? Parsed::OK : Parsed::NOT_FINITE;
}

Parsed ParseWhole(const std::string& s, double& v) {
    if (s == "true" || s == "on") return v = 1, Parsed::OK;
    if (s == "false" || s == "off") return v = 0, Parsed::OK;
    long long n = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || ptr != s.data() + s.size()) return Parsed::MALFORMED;
    if (ec == std::errc::result_out_of_range) return Parsed::NOT_FINITE;
    if (ec != std::errc()) return Parsed::MALFORMED;
    v = static_cast<double>(n);
    return Parsed::OK;
}

// What a value of this kind looks like, for messages.
enum class Kind { NUMBER, WHOLE, TRIPLE, CHOICE, SWITCH, FILE_NAME };

Kind KindOf(const NamedParam& p, IParamBlock* pb) {
    switch (p.home) {
        case Home::PANEL_CHOICE: return Kind::CHOICE;
        case Home::PANEL_SWITCH: return Kind::SWITCH;
        case Home::BITMAP_FILE_NAME: return Kind::FILE_NAME;
        case Home::BLOCK: break;
    }
    switch (pb->GetParameterType(p.index)) {
        case TYPE_FLOAT: return Kind::NUMBER;
        case TYPE_RGBA:
        case TYPE_POINT3: return Kind::TRIPLE;
        case TYPE_BOOL: return p.labels.empty() ? Kind::SWITCH : Kind::CHOICE;
        default: return p.labels.empty() ? Kind::WHOLE : Kind::CHOICE;
    }
}

std::string ChoicesOf(const NamedParam& p) {
    std::string listed;
    for (size_t i = 0; i < p.labels.size(); ++i)
        listed += (i ? ", " : "") + std::to_string(i) + " " + p.labels[i];
    return "one of " + listed;
}

std::string Shape(Kind kind, const NamedParam& p) {
    switch (kind) {
        case Kind::NUMBER: return "a number";
        case Kind::TRIPLE: return "three numbers r,g,b";
        case Kind::FILE_NAME: return "a file name";
        case Kind::CHOICE: return p.home == Home::PANEL_CHOICE ? ChoicesOf(p) : "a whole number";
        default: return "a whole number";
    }
}

Range RangeOf(const NamedParam& p, Kind kind) {
    if (kind == Kind::SWITCH && p.home == Home::PANEL_SWITCH) return kUnit;
    return p.range;
}

// The button (radio button or check box) labelled `label` on any rollup of the open panel.
HWND ButtonLabelled(const MaterialEditor& editor, const char* label) {
    const MSTR wanted = MSTR::FromUTF8(label);
    for (int i = 0; i < editor.RollupCount(); ++i) {
        for (HWND c = GetWindow(editor.RollupDialog(i), GW_CHILD); c;
             c = GetWindow(c, GW_HWNDNEXT)) {
            MCHAR cls[16] = {0}, text[128] = {0};
            GetClassNameW(c, cls, 16);
            GetWindowTextW(c, text, 128);
            std::string kind = MSTR(cls).ToUTF8();
            for (char& ch : kind)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (kind == "button" && wanted == text) return c;
        }
    }
    return nullptr;
}

struct Gesture {
    const NamedParam* param;
    int value;
};

// Opens the object's panel in a material editor showing time t, clicks what each gesture
// names, and closes the panel again.
bool ActOnPanel(MtlBase* thing, TimeValue t, const std::vector<Gesture>& gestures,
                std::string* error) {
    MaterialEditor editor;
    editor.SetTime(t);
    if (!ui_driver::OpenPanel(editor, thing)) return Fail(error, "the object opened no panel");
    bool ok = true;
    for (const Gesture& g : gestures) {
        const bool choice = g.param->home == Home::PANEL_CHOICE;
        HWND button = ButtonLabelled(editor, g.param->labels[choice ? g.value : 0]);
        if (!button) {
            ok = Fail(error, std::string("the panel shows no control for ") + g.param->name);
            break;
        }
        const bool checked = SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (checked != (choice || g.value != 0)) ui_driver::Click(button);
    }
    ui_driver::ClosePanel(editor);
    return ok;
}

// The panel's own values of the object (the choice made, the box checked), by parameter.
std::vector<int> ReadPanel(MtlBase* thing, const std::vector<const NamedParam*>& params) {
    std::vector<int> values(params.size(), 0);
    MaterialEditor editor;
    if (!ui_driver::OpenPanel(editor, thing)) return values;
    for (size_t k = 0; k < params.size(); ++k) {
        const NamedParam& p = *params[k];
        const size_t n = p.home == Home::PANEL_CHOICE ? p.labels.size() : 1;
        for (size_t i = 0; i < n; ++i) {
            HWND button = ButtonLabelled(editor, p.labels[i]);
            if (button && SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED)
                values[k] = p.home == Home::PANEL_CHOICE ? static_cast<int>(i) : 1;
        }
    }
    ui_driver::ClosePanel(editor);
    return values;
}

std::string BlockValueText(IParamBlock* pb, int i) {
    switch (pb->GetParameterType(i)) {
        case TYPE_FLOAT: return FloatText(pb->GetFloat(i));
        case TYPE_RGBA: {
            const Color c = pb->GetColor(i);
            return FloatText(c.r) + "," + FloatText(c.g) + "," + FloatText(c.b);
        }
        case TYPE_POINT3: {
            const Point3 v = pb->GetPoint3(i);
            return FloatText(v.x) + "," + FloatText(v.y) + "," + FloatText(v.z);
        }
        default: return std::to_string(pb->GetInt(i));
    }
}

// Map slot names compared without case, spaces and a trailing "map": "Color 1", "color1",
// "Bump Map" and "bump" all match.
std::string SlotKey(const std::string& name) {
    std::string key;
    for (unsigned char c : name)
        if (!std::isspace(c) && c != '_') key += static_cast<char>(std::tolower(c));
    if (key.size() > 3 && key.ends_with("map")) key.resize(key.size() - 3);
    return key;
}

// Names of the map slots of a class that gives them no slot names, in slot order.
std::vector<std::string> UnnamedSlots(MtlBase* obj) {
    if (obj->ClassID() == NULL_MTL_CLASS_ID)
        return {"Bump", "Displacement", "Color", "Transparency"};
    return {};
}

}  // namespace

struct ParameterSetter::Pending {
    NamedParam param;  // its name pointer is not kept: see name
    std::string name;
    Kind kind;
    double number = 0;
    Color colour;
    std::string text;
};

ParameterSetter::ParameterSetter(ReferenceTarget* target) : target_(target) {}
ParameterSetter::~ParameterSetter() = default;

std::vector<std::string> ParameterNames(ReferenceTarget* target) { return Params(target).Names(); }

std::vector<ParameterInfo> DescribeParameters(ReferenceTarget* target) {
    const Params params(target);
    std::vector<ParameterInfo> out;
    std::vector<const NamedParam*> onPanel;
    for (const NamedParam& p : params.list) {
        IParamBlock* pb = p.home == Home::BLOCK ? BlockOf(target, p.ref) : nullptr;
        if (p.home == Home::BLOCK && (!pb || p.index >= pb->NumParams())) continue;
        const Kind kind = KindOf(p, pb);
        ParameterInfo info;
        info.name = p.name;
        info.note = p.note;
        switch (kind) {
            case Kind::NUMBER: info.type = "float"; break;
            case Kind::TRIPLE:
                info.type = pb->GetParameterType(p.index) == TYPE_RGBA ? "colour" : "point";
                break;
            case Kind::WHOLE: info.type = "integer"; break;
            case Kind::CHOICE: info.type = "choice"; break;
            case Kind::SWITCH: info.type = "switch"; break;
            case Kind::FILE_NAME: info.type = "file name"; break;
        }
        const Range r = RangeOf(p, kind);
        if (std::isfinite(r.low) && std::isfinite(r.high)) info.range = {r.low, r.high};
        for (const char* label : p.labels)
            if (kind == Kind::CHOICE) info.choices.push_back(label);
        if (pb) {
            info.animatable = pb->IsAnimatable(p.index) != FALSE;
            info.defaultValue = BlockValueText(pb, p.index);
            if (TableOf(target->ClassID()).empty()) {
                const std::string own = pb->GetParamName(p.index).ToUTF8();
                if (!own.empty()) info.note = "\"" + own + "\"";
            }
        } else if (p.home == Home::BITMAP_FILE_NAME) {
            const MCHAR* file = static_cast<BitmapTex*>(target)->GetMapName();
            info.defaultValue = file ? MSTR(file).ToUTF8() : "";
        } else {
            onPanel.push_back(&p);
        }
        out.push_back(std::move(info));
    }
    if (!onPanel.empty()) {
        const std::vector<int> values = ReadPanel(static_cast<MtlBase*>(target), onPanel);
        for (size_t k = 0; k < onPanel.size(); ++k)
            for (ParameterInfo& info : out)
                if (info.name == onPanel[k]->name) info.defaultValue = std::to_string(values[k]);
    }
    return out;
}

std::vector<std::string> SlotNames(MtlBase* obj) {
    std::vector<std::string> names;
    const std::vector<std::string> fallback = UnnamedSlots(obj);
    for (int i = 0; i < obj->NumSubTexmaps(); ++i) {
        std::string name = obj->GetSubTexmapSlotName(i, false).ToUTF8();
        if (name.empty() && static_cast<size_t>(i) < fallback.size()) name = fallback[i];
        names.push_back(name.empty() ? std::to_string(i) : name);
    }
    return names;
}

int FindSlot(MtlBase* obj, const std::string& slot, std::string* error) {
    const std::vector<std::string> names = SlotNames(obj);
    for (size_t i = 0; i < names.size(); ++i)
        if (SlotKey(names[i]) == SlotKey(slot) || slot == std::to_string(i))
            return static_cast<int>(i);
    if (error) {
        if (names.empty()) {
            *error = "no map slot \"" + slot + "\" (this class has no map slots)";
        } else {
            std::string listed;
            for (const std::string& n : names) listed += (listed.empty() ? "" : ", ") + n;
            const std::vector<std::string> nearest = NearestNames(slot, names);
            *error = "no map slot \"" + slot + "\" (slots: " + listed + ")" +
                     (nearest.empty() ? "" : "; did you mean " + nearest.front() + "?");
        }
    }
    return -1;
}

bool ParameterSetter::Add(const std::string& name, const std::string& value, std::string* error,
                          std::string* warning) {
    const Params params(target_);
    const NamedParam* p = params.Find(name);
    if (!p) {
        const std::vector<std::string> known = params.Names();
        if (TableOf(target_->ClassID()).empty() && !known.empty())
            return Fail(error, "unknown parameter \"" + name +
                                   "\": this class's parameters go by their block's index, 0 "
                                   "to " +
                                   known.back() + " (plughost params lists them)");
        return Fail(error, "unknown parameter \"" + name + "\"" +
                               (known.empty() ? " (this class has no settable parameters)"
                                              : SuggestionFor(name, known)));
    }
    IParamBlock* pb = p->home == Home::BLOCK ? BlockOf(target_, p->ref) : nullptr;
    if (p->home == Home::BLOCK && (!pb || p->index >= pb->NumParams()))
        return Fail(error, "parameter \"" + name + "\" is not available");
    Pending set{*p, p->name, KindOf(*p, pb), 0, Color(), value};
    const Range range = RangeOf(*p, set.kind);
    const std::string shape = Shape(set.kind, *p);
    const std::string bad = "value \"" + value + "\" for " + set.name + " must be ";
    std::vector<double> numbers;
    if (set.kind == Kind::FILE_NAME) {
        if (value.empty()) return Fail(error, bad + shape);
    } else if (set.kind == Kind::TRIPLE) {
        size_t start = 0;
        for (int i = 0; i < 3; ++i) {
            const size_t comma = value.find(',', start);
            if ((i < 2) != (comma != std::string::npos)) return Fail(error, bad + shape);
            double v = 0;
            const Parsed r = ParseNumber(
                std::string_view(value).substr(start, i < 2 ? comma - start : std::string::npos),
                v);
            if (r == Parsed::NOT_FINITE) return Fail(error, bad + "three finite numbers r,g,b");
            if (r != Parsed::OK) return Fail(error, bad + shape);
            numbers.push_back(v);
            start = comma + 1;
        }
    } else {
        double v = 0;
        const Parsed r = set.kind == Kind::NUMBER ? ParseNumber(value, v) : ParseWhole(value, v);
        if (r == Parsed::NOT_FINITE)
            return Fail(error, bad + (set.kind == Kind::NUMBER ? "a finite number" : shape));
        if (r != Parsed::OK) return Fail(error, bad + shape);
        if (p->home == Home::PANEL_CHOICE && (v < 0 || v >= static_cast<double>(p->labels.size())))
            return Fail(error, bad + shape);
        numbers.push_back(v);
    }
    bool clamped = false;
    for (double& v : numbers) {
        const double kept = std::clamp(v, range.low, range.high);
        clamped = clamped || kept != v;
        v = kept;
    }
    if (clamped && warning) {
        std::string used;
        for (double v : numbers) used += (used.empty() ? "" : ",") + NumberText(v);
        *warning = set.name + "=" + value + " is outside the panel's range " + RangeText(range) +
                   ": using " + used;
    }
    const double limit = set.kind == Kind::NUMBER || set.kind == Kind::TRIPLE
                             ? static_cast<double>(std::numeric_limits<float>::max())
                             : static_cast<double>(std::numeric_limits<int>::max());
    for (double v : numbers)
        if (v > limit || v < -limit)
            return Fail(error, bad + shape + " within +-" + NumberText(limit));
    if (numbers.size() == 3)
        set.colour = Color(static_cast<float>(numbers[0]), static_cast<float>(numbers[1]),
                           static_cast<float>(numbers[2]));
    else if (!numbers.empty())
        set.number = numbers[0];
    pending_.push_back(std::move(set));
    return true;
}

bool ParameterSetter::Apply(TimeValue t, bool asKey, std::string* error) {
    for (const Pending& s : pending_) {
        IParamBlock* pb = s.param.home == Home::BLOCK ? BlockOf(target_, s.param.ref) : nullptr;
        if (asKey && (!pb || !pb->IsAnimatable(s.param.index)))
            return Fail(error, s.name +
                                   " cannot be animated: it holds one value for every frame "
                                   "(set it with --set)");
    }
    std::vector<Gesture> gestures;
    for (const Pending& s : pending_) {
        const NamedParam* p = &s.param;
        if (p->home == Home::BITMAP_FILE_NAME) {
            static_cast<BitmapTex*>(target_)->SetMapName(MSTR::FromUTF8(s.text).data(), false);
            continue;
        }
        if (p->home == Home::PANEL_CHOICE || p->home == Home::PANEL_SWITCH) {
            gestures.push_back({p, static_cast<int>(s.number)});
            continue;
        }
        IParamBlock* pb = BlockOf(target_, p->ref);
        const ParamType type = pb->GetParameterType(p->index);
        if (asKey && !pb->IsAnimated(p->index) && !pb->SetAnimated(p->index))
            return Fail(error, s.name + " cannot be animated");
        BOOL set = FALSE;
        if (type == TYPE_FLOAT)
            set = pb->SetValue(p->index, t, static_cast<float>(s.number));
        else if (type == TYPE_RGBA)
            set = pb->SetValue(p->index, t, s.colour);
        else if (type == TYPE_POINT3)
            set = pb->SetValue(p->index, t, Point3(s.colour.r, s.colour.g, s.colour.b));
        else
            set = pb->SetValue(p->index, t, static_cast<int>(s.number));
        if (!set) return Fail(error, "cannot set " + s.name + " to \"" + s.text + "\"");
    }
    // Tables name panel values only for texture maps and materials.
    return gestures.empty() || ActOnPanel(static_cast<MtlBase*>(target_), t, gestures, error);
}

std::vector<std::string> ParameterValues(ReferenceTarget* target) {
    std::vector<std::string> out;
    for (const ParameterInfo& p : DescribeParameters(target))
        out.push_back(p.name + "=" + p.defaultValue);
    return out;
}
