/*
 * Turns parameter names and text values into typed changes on an object, and reads an object's
 * parameters and map slots back as text. Each query builds a fresh Params list from the target,
 * and the listing functions and ParameterSetter::Add both look names up in that list. Add parses,
 * checks and clamps one value and queues it in pending_; Apply writes the queue later, so mistakes
 * in the text surface before the object is touched. Queued entries keep raw pointers to the target
 * and its texture stages, which must therefore live until Apply has run. Slot lookup is separate
 * and works on names alone.
 */
#include "param_names.h"

#include "suggest.h"
#include "text_output.h"

#include <hostapp/core/class_directory.h>
#include <sdk/bitmap.h>
#include <sdk/imtl.h>
#include <sdk/iparamb.h>
#include <sdk/paramdesc.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

// Infinite ends let unlimited parameters go through the same clamp as limited ones, since clamping
// to them leaves a finite value unchanged.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// The range a panel control allows, in the block's units.
struct Range {
    double low = -kNoLimit;
    double high = kNoLimit;
    // Both ends must be finite. A range with one open end still clamps in Add, but
    // DescribeParameters does not report it and ChoicesOnly treats it as no range.
    bool Finite() const { return std::isfinite(low) && std::isfinite(high); }
};

// What a value of a parameter looks like.
enum class Kind { NUMBER, WHOLE, COLOUR, POINT, CHOICE, SWITCH, FILE_NAME };

// One parameter of an object, wherever it lives: an entry of a block the owner (the object,
// or one of its texture stages) references, a value the owner keeps itself, reached through
// its class's description, or the bitmap map's file name.
struct Param {
    std::string name;
    Kind kind = Kind::NUMBER;
    // Not owned. This may be a texture stage rather than the object the caller named.
    ReferenceTarget* owner = nullptr;
    int ref = PARAM_DESC_OWN_VALUE;  // the owner's reference holding the block
    int index = 0;                   // in the block, or the number of the owner's own value
    IParamDescription* description = nullptr;
    Range range;
    std::vector<std::string> choices;  // value i is choices[i]
    bool animatable = false;
    std::string note;
    bool InBlock() const { return ref != PARAM_DESC_OWN_VALUE && kind != Kind::FILE_NAME; }
    // A list without a range takes only its choices' values; one with a range is clamped.
    bool ChoicesOnly() const { return kind == Kind::CHOICE && !range.Finite(); }
};

// Null text becomes an empty string, so callers test only for empty.
std::string Utf8(const MCHAR* text) { return text ? MSTR(text).ToUTF8() : std::string(); }

// Gives null for an index out of range, an empty reference or a reference of another class. The
// class ID test is what makes the cast valid.
IParamBlock* BlockOf(ReferenceTarget* t, int ref) {
    if (ref < 0 || ref >= t->NumRefs()) return nullptr;
    ReferenceTarget* r = t->GetReference(ref);
    if (!r || r->ClassID() != PARAMBLOCK_CLASS_ID) return nullptr;
    return static_cast<IParamBlock*>(r);
}

IParamBlock* BlockOf(const Param& p) { return p.InBlock() ? BlockOf(p.owner, p.ref) : nullptr; }

// A null result sends Params to the numbered entries of the object's first block.
IParamDescription* DescriptionOf(ReferenceTarget* t) {
    return GetParamDescription(FindClassDesc(t->SuperClassID(), t->ClassID()));
}

// Types without a case of their own are read as plain numbers.
Kind KindOf(ParamDescType type) {
    switch (type) {
        case PARAM_DESC_INT: return Kind::WHOLE;
        case PARAM_DESC_COLOR: return Kind::COLOUR;
        case PARAM_DESC_POINT3: return Kind::POINT;
        case PARAM_DESC_SWITCH: return Kind::SWITCH;
        case PARAM_DESC_CHOICE: return Kind::CHOICE;
        default: return Kind::NUMBER;
    }
}

// The parameters owner's description gives, after those already in out; a name taken
// stays with the parameter that has it (the object's own before its stages').
void AddDescribed(ReferenceTarget* owner, IParamDescription* description, std::vector<Param>& out) {
    for (int i = 0; i < description->NumParamDescs(); ++i) {
        const ParamDesc* d = description->GetParamDesc(i);
        if (!d || !d->name) continue;
        Param p;
        p.name = Utf8(d->name);
        // The check covers everything already in out, so a repeated name within one description is
        // dropped as well, and the first one wins.
        if (p.name.empty() || std::any_of(out.begin(), out.end(),
                                          [&](const Param& q) { return SameName(q.name, p.name); }))
            continue;
        p.kind = KindOf(d->type);
        p.owner = owner;
        p.ref = d->ref;
        p.index = d->index;
        p.description = description;
        // Add passes these ends to std::clamp, which requires that low is not above high.
        p.range = {d->low, d->high};
        for (int c = 0; d->choices && c < d->numChoices; ++c)
            p.choices.push_back(Utf8(d->choices[c]));
        p.animatable = d->animatable != FALSE;
        p.note = Utf8(d->note);
        // An entry the object's block does not hold (an older layout) is left out.
        IParamBlock* pb = BlockOf(p);
        // Own values need no block and skip this test. For the rest, an index equal to NumParams()
        // is already one too many.
        if (p.ref != PARAM_DESC_OWN_VALUE && (!pb || p.index < 0 || p.index >= pb->NumParams()))
            continue;
        out.push_back(std::move(p));
    }
}

// The first parameter block among the object's references: where a class without a
// description keeps what its panel edits.
int FirstBlockRef(ReferenceTarget* t) {
    // Only direct references are looked at, in order, so a second block of the same object is not
    // offered.
    for (int i = 0; i < t->NumRefs(); ++i)
        if (BlockOf(t, i)) return i;
    return -1;
}

// The entries a class without a description offers: its first block's, by index.
std::vector<Param> IndexedParams(ReferenceTarget* t) {
    std::vector<Param> out;
    const int ref = FirstBlockRef(t);
    IParamBlock* pb = ref >= 0 ? BlockOf(t, ref) : nullptr;
    // At most 4096 entries are listed, 0 to 4095. Since Add searches this same list, a later entry
    // cannot be set by its number either.
    const int n = pb ? std::min(pb->NumParams(), 4096) : 0;
    for (int i = 0; i < n; ++i) {
        Param p;
        // The decimal index serves as the name; the block's own name for the entry, if it has one,
        // goes into the note below.
        p.name = std::to_string(i);
        p.owner = t;
        p.ref = ref;
        p.index = i;
        // The kind follows the type stored in the block, as there is no description to ask. Types
        // not named here are read as whole numbers.
        switch (pb->GetParameterType(i)) {
            case TYPE_FLOAT: p.kind = Kind::NUMBER; break;
            case TYPE_RGBA: p.kind = Kind::COLOUR; break;
            case TYPE_POINT3: p.kind = Kind::POINT; break;
            case TYPE_BOOL: p.kind = Kind::SWITCH; break;
            default: p.kind = Kind::WHOLE; break;
        }
        p.animatable = pb->IsAnimatable(i) != FALSE;
        const std::string own = pb->GetParamName(i).ToUTF8();
        if (!own.empty()) p.note = "\"" + own + "\"";
        out.push_back(std::move(p));
    }
    return out;
}

// The object's parameters: those its class describes and then its texture stages'; the
// bitmap map's file name, which the host's map keeps outside any block; or, for a class
// that describes none, its block's entries by index.
struct Params {
    std::vector<Param> list;
    bool byIndex = false;
    explicit Params(ReferenceTarget* t) {
        // The early return leaves the file name as this map's only parameter: its description and
        // its stages are not consulted.
        if (t->ClassID() == BMTEX_CLASS_ID) {
            Param file;
            file.name = "FileName";
            file.kind = Kind::FILE_NAME;
            file.owner = t;
            list.push_back(std::move(file));
            return;
        }
        IParamDescription* description = DescriptionOf(t);
        if (!description) {
            list = IndexedParams(t);
            // Set only when there are entries, so Add can take the last name of an indexed list
            // without checking for an empty one.
            byIndex = !list.empty();
            return;
        }
        // The object goes before its stages because AddDescribed keeps the first holder of a name.
        // In the other order a stage could take a name from the object itself.
        AddDescribed(t, description, list);
        for (int i = 0; i < t->NumRefs(); ++i) {
            ReferenceTarget* stage = t->GetReference(i);
            // Only coordinate and output stages directly below the object are opened. Other
            // references, such as sub-maps, keep their parameters to themselves.
            if (!stage || (stage->SuperClassID() != XYZGEN_CLASS_ID &&
                           stage->SuperClassID() != TEXOUTPUT_CLASS_ID))
                continue;
            if (IParamDescription* own = DescriptionOf(stage)) AddDescribed(stage, own, list);
        }
    }
    // The pointer leads into list and is valid only while this Params exists; a caller that needs
    // the entry longer must copy it.
    const Param* Find(const std::string& name) const {
        for (const Param& p : list)
            if (SameName(name, p.name)) return &p;
        return nullptr;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Param& p : list) out.push_back(p.name);
        return out;
    }
};

// The shortest text that reads back as the same float.
std::string FloatText(float v) {
    // The shortest form of a float fits easily in 32 characters: 0.1f gives "0.1", and even a long
    // one such as "-1.1754944e-38" takes 14. The text is not null-terminated, so the returned end
    // pointer marks its length.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

std::string RangeText(const Range& r) { return NumberText(r.low) + " to " + NumberText(r.high); }

// Always returns false, so a caller can report and leave in one statement. A null error just drops
// the message.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// NOT_FINITE is kept apart from MALFORMED so that Add can say that a well-formed number was too
// large or not finite.
enum class Parsed { OK, MALFORMED, NOT_FINITE };

Parsed ParseNumber(std::string_view s, double& v) {
    // std::from_chars takes no leading plus sign, so one is removed first; "++1" is still
    // malformed.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty() || s[0] == '+') return Parsed::MALFORMED;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used, so "1.5x" is malformed. This comes before the overflow test, so
    // "1e999" is NOT_FINITE but "1e999x" is MALFORMED.
    if (ptr != s.data() + s.size()) return Parsed::MALFORMED;
    if (ec == std::errc::result_out_of_range) return Parsed::NOT_FINITE;
    if (ec != std::errc()) return Parsed::MALFORMED;
    // from_chars accepts "inf" and "nan" without an error, so they have to be turned away here.
    return std::isfinite(v) ? Parsed::OK : Parsed::NOT_FINITE;
}

// Serves whole numbers, choices and switches alike, so "on" is 1 for each of them. The words are
// matched in lower case only. "2.5" is malformed because parsing stops at the point, and digits
// too many for a long long give NOT_FINITE.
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

// Lists each choice after the value that selects it, for example "one of 0 Off, 1 On".
std::string ChoicesOf(const Param& p) {
    std::string listed;
    for (size_t i = 0; i < p.choices.size(); ++i)
        listed += (i ? ", " : "") + std::to_string(i) + " " + p.choices[i];
    return "one of " + listed;
}

std::string Shape(const Param& p) {
    switch (p.kind) {
        case Kind::NUMBER: return "a number";
        case Kind::COLOUR: return "three numbers r,g,b";
        case Kind::POINT: return "three numbers x,y,z";
        case Kind::FILE_NAME: return "a file name";
        case Kind::CHOICE: return p.ChoicesOnly() ? ChoicesOf(p) : "a whole number";
        default: return "a whole number";
    }
}

const char* TypeName(Kind kind) {
    switch (kind) {
        case Kind::NUMBER: return "float";
        case Kind::COLOUR: return "colour";
        case Kind::POINT: return "point";
        case Kind::WHOLE: return "integer";
        case Kind::CHOICE: return "choice";
        case Kind::SWITCH: return "switch";
        case Kind::FILE_NAME: return "file name";
    }
    return "";
}

// Goes by the type stored in the block, not by the parameter's Kind. Colours and points come out
// as three numbers with commas and no spaces, the form Add reads.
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

// The value at time 0, as the listing shows it.
std::string ValueText(const Param& p) {
    // The cast holds because Params gives this kind only to an owner with the bitmap map's class
    // ID.
    if (p.kind == Kind::FILE_NAME) {
        const MCHAR* file = static_cast<BitmapTex*>(p.owner)->GetMapName();
        return file ? MSTR(file).ToUTF8() : "";
    }
    if (IParamBlock* pb = BlockOf(p)) return BlockValueText(pb, p.index);
    // An own value that cannot be read gives empty text rather than 0, which would look like a
    // real setting.
    int value = 0;
    return p.description && p.description->GetOwnValue(p.owner, p.index, value)
               ? std::to_string(value)
               : "";
}

// Map slot names compared without case, spaces and a trailing "map": "Color 1", "color1",
// "Bump Map" and "bump" all match.
std::string SlotKey(const std::string& name) {
    std::string key;
    // Unsigned, because isspace and tolower are undefined for negative values, which bytes of
    // UTF-8 text can have as plain char.
    for (unsigned char c : name)
        if (!std::isspace(c) && c != '_') key += static_cast<char>(std::tolower(c));
    // Underscores are already gone here. A key that is just "map" is kept, as cutting it would
    // leave an empty key. "Bump Map" becomes "bumpmap" and then "bump".
    if (key.size() > 3 && key.ends_with("map")) key.resize(key.size() - 3);
    return key;
}

}  // namespace

struct ParameterSetter::Pending {
    // A copy, because the Params list it was found in ends with Add.
    Param param;
    double number = 0;
    // Holds the three numbers of a point as well as those of a colour.
    Color colour;
    // The text as given: the file name to set, or the value quoted when Apply fails.
    std::string text;
};

ParameterSetter::ParameterSetter(ReferenceTarget* target) : target_(target) {}
// Defined here because destroying pending_ needs the complete Pending type, which only this file
// has.
ParameterSetter::~ParameterSetter() = default;

std::vector<std::string> ParameterNames(ReferenceTarget* target) { return Params(target).Names(); }

bool ParametersByIndex(ReferenceTarget* target) { return Params(target).byIndex; }

std::vector<ParameterInfo> DescribeParameters(ReferenceTarget* target) {
    std::vector<ParameterInfo> out;
    for (const Param& p : Params(target).list) {
        ParameterInfo info;
        info.name = p.name;
        info.type = TypeName(p.kind);
        if (p.range.Finite()) info.range = {p.range.low, p.range.high};
        if (p.kind == Kind::CHOICE) info.choices = p.choices;
        // This is what the target holds now, so it is the class's default only if the target is
        // newly made.
        info.defaultValue = ValueText(p);
        info.animatable = p.animatable;
        info.note = p.note;
        out.push_back(std::move(info));
    }
    return out;
}

std::vector<std::string> SlotNames(MtlBase* obj) {
    std::vector<std::string> names;
    IParamDescription* description = DescriptionOf(obj);
    for (int i = 0; i < obj->NumSubTexmaps(); ++i) {
        // The object's own slot name comes first, then the description's, then the slot number.
        // Each slot thus gets a non-empty name, and position i in the result is slot i.
        std::string name = obj->GetSubTexmapSlotName(i, false).ToUTF8();
        if (name.empty() && description) name = Utf8(description->SlotName(i));
        names.push_back(name.empty() ? std::to_string(i) : name);
    }
    return names;
}

// Accepts a loosely written name or the slot's number, and the lowest matching slot wins. On
// failure it returns -1 and, if error is given, lists the slots with the nearest name as a hint.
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

// Nothing is queued unless the value passes every check, so a failed call leaves pending_ as it
// was. Adding one name twice queues both values, and Apply writes them in order, so the later one
// stays.
bool ParameterSetter::Add(const std::string& name, const std::string& value, std::string* error,
                          std::string* warning) {
    const Params params(target_);
    const Param* p = params.Find(name);
    if (!p) {
        const std::vector<std::string> known = params.Names();
        // The last name is the highest index listed, so it serves as the upper end in the message.
        if (params.byIndex)
            return Fail(error, "unknown parameter \"" + name +
                                   "\": this class's parameters go by their block's index, 0 "
                                   "to " +
                                   known.back() + " (plughost params lists them)");
        return Fail(error, "unknown parameter \"" + name + "\"" +
                               (known.empty() ? " (this class has no settable parameters)"
                                              : SuggestionFor(name, known)));
    }
    Pending set{*p, 0, Color(), value};
    const std::string shape = Shape(*p);
    const std::string bad = "value \"" + value + "\" for " + p->name + " must be ";
    const bool triple = p->kind == Kind::COLOUR || p->kind == Kind::POINT;
    std::vector<double> numbers;
    if (p->kind == Kind::FILE_NAME) {
        if (value.empty()) return Fail(error, bad + shape);
    } else if (triple) {
        size_t start = 0;
        for (int i = 0; i < 3; ++i) {
            const size_t comma = value.find(',', start);
            // The first two numbers must be followed by a comma and the third must not. "1,2"
            // fails at the second number and "1,2,3,4" at the third. Spaces are not skipped, so
            // "1, 2,3" is malformed.
            if ((i < 2) != (comma != std::string::npos)) return Fail(error, bad + shape);
            double v = 0;
            const Parsed r = ParseNumber(
                std::string_view(value).substr(start, i < 2 ? comma - start : std::string::npos),
                v);
            if (r == Parsed::NOT_FINITE)
                return Fail(error, bad + "three finite numbers " +
                                       (p->kind == Kind::COLOUR ? "r,g,b" : "x,y,z"));
            if (r != Parsed::OK) return Fail(error, bad + shape);
            numbers.push_back(v);
            // After the third number comma is npos and this wraps to 0, which does no harm because
            // the loop ends there.
            start = comma + 1;
        }
    } else {
        double v = 0;
        const Parsed r = p->kind == Kind::NUMBER ? ParseNumber(value, v) : ParseWhole(value, v);
        if (r == Parsed::NOT_FINITE)
            return Fail(error, bad + (p->kind == Kind::NUMBER ? "a finite number" : shape));
        if (r != Parsed::OK) return Fail(error, bad + shape);
        // With three choices 0, 1 and 2 pass and 3 is refused. Such a value is never clamped to
        // the nearest choice, since that would quietly pick another one.
        if (p->ChoicesOnly() && (v < 0 || v >= static_cast<double>(p->choices.size())))
            return Fail(error, bad + shape);
        numbers.push_back(v);
    }
    bool clamped = false;
    // Each number is clamped on its own: "2,0.5,-1" in a range of 0 to 1 becomes 1,0.5,0. A file
    // name has left numbers empty, so it passes through this and the limit test untouched.
    for (double& v : numbers) {
        const double kept = std::clamp(v, p->range.low, p->range.high);
        clamped = clamped || kept != v;
        v = kept;
    }
    // Clamping is not an error: the value is queued either way, and the warning is written only if
    // the caller asked for one.
    if (clamped && warning) {
        std::string used;
        for (double v : numbers) used += (used.empty() ? "" : ",") + NumberText(v);
        *warning = p->name + "=" + value + " is outside the panel's range " + RangeText(p->range) +
                   ": using " + used;
    }
    // Tested after clamping, so 1e300 in a range of 0 to 100 is accepted as 100, while without a
    // range it is refused. The limit keeps the later casts to float and int within what those
    // types hold; 3000000000 is too large for an int.
    const double limit = p->kind == Kind::NUMBER || triple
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

// The queue is not emptied, so a second call writes the same values again, at whatever time it is
// given.
bool ParameterSetter::Apply(TimeValue t, bool asKey, std::string* error) {
    // With asKey every entry is checked before the first write, so one that cannot be animated
    // stops the call with the object unchanged. File names and own values have no block and are
    // refused here.
    for (const Pending& s : pending_) {
        IParamBlock* pb = BlockOf(s.param);
        if (asKey && (!pb || !s.param.animatable || !pb->IsAnimatable(s.param.index)))
            return Fail(error, s.param.name +
                                   " cannot be animated: it holds one value for every frame "
                                   "(set it with --set)");
    }
    // A failure in this pass returns at once, and the entries before it stay written.
    for (const Pending& s : pending_) {
        const Param& p = s.param;
        if (p.kind == Kind::FILE_NAME) {
            // A file name has no time, so t plays no part here or for the own values below.
            static_cast<BitmapTex*>(p.owner)->SetMapName(MSTR::FromUTF8(s.text).data(), false);
            continue;
        }
        IParamBlock* pb = BlockOf(p);
        if (!pb) {
            if (!p.description ||
                !p.description->SetOwnValue(p.owner, p.index, static_cast<int>(s.number)))
                return Fail(error, "cannot set " + p.name + " to \"" + s.text + "\"");
            continue;
        }
        // The stored type picks the SetValue overload, not the Kind. A described switch kept as a
        // float in the block is thus written as a float.
        const ParamType type = pb->GetParameterType(p.index);
        if (asKey && !pb->IsAnimated(p.index) && !pb->SetAnimated(p.index))
            return Fail(error, p.name + " cannot be animated");
        BOOL set = FALSE;
        if (type == TYPE_FLOAT)
            set = pb->SetValue(p.index, t, static_cast<float>(s.number));
        else if (type == TYPE_RGBA)
            set = pb->SetValue(p.index, t, s.colour);
        else if (type == TYPE_POINT3)
            set = pb->SetValue(p.index, t, Point3(s.colour.r, s.colour.g, s.colour.b));
        else
            set = pb->SetValue(p.index, t, static_cast<int>(s.number));
        if (!set) return Fail(error, "cannot set " + p.name + " to \"" + s.text + "\"");
    }
    return true;
}

// Gives "name=value" lines in listing order; a value that cannot be read leaves nothing after the
// equals sign.
std::vector<std::string> ParameterValues(ReferenceTarget* target) {
    std::vector<std::string> out;
    for (const ParameterInfo& p : DescribeParameters(target))
        out.push_back(p.name + "=" + p.defaultValue);
    return out;
}
