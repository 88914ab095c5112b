#include "param_names.h"

#include <hostapp/scene_file.h>
#include <sdk/bitmap.h>
#include <sdk/imtl.h>
#include <sdk/iparamb.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <sstream>

namespace {

constexpr Class_ID kNoiseClass(0x7c904d20, 0x05233275);
constexpr Class_ID kNullMtlClass(0x624d6fc7, 0x11b75ec3);

// Where a named parameter lives: a block index in reference `ref`, or a plain member
// (ref < 0) reached through the class's own stored form.
struct NamedParam {
    const char* name;
    int ref;
    int index;
};

// Noise keeps its block in reference 1; NoiseType and LockToWorld are members outside it.
constexpr NamedParam kNoiseParams[] = {
    {"NoiseSize", 1, 0},     {"Color1", 1, 1},     {"Color2", 1, 2},
    {"Phase", 1, 3},         {"Levels", 1, 4},     {"LowThreshold", 1, 5},
    {"HighThreshold", 1, 6}, {"NoiseType", -1, 0}, {"LockToWorld", -1, 1},
};
constexpr NamedParam kNullMtlParams[] = {
    {"SubMtlOn", 0, 0},         {"SubMtlAmount", 0, 1},
    {"TwoSided", 0, 2},         {"FaceMap", 0, 3},
    {"Faceted", 0, 4},          {"SuperSample", 0, 5},
    {"RTShadows", 0, 6},        {"Wire", 0, 7},
    {"WireSize", 0, 8},         {"WireUnits", 0, 9},
    {"IOROn", 0, 10},           {"IOR", 0, 11},
    {"BumpOn", 0, 12},          {"BumpAmount", 0, 13},
    {"DisplacementOn", 0, 14},  {"DisplacementAmount", 0, 15},
    {"ColorOn", 0, 16},         {"ColorAmount", 0, 17},
    {"Color", 0, 18},           {"TransOn", 0, 19},
    {"TransAmount", 0, 20},     {"Transparency", 0, 21},
    {"PreMultiply", 0, 22},     {"RayLevelLow", 0, 23},
    {"RayLevelHigh", 0, 24},    {"RayLevelInvert", 0, 25},
    {"OutOfBoundsMode", 0, 26},
};

// The bitmap map's file name is a plain member too, set through SetMapName.
constexpr NamedParam kBitmapParams[] = {{"FileName", -1, 2}};

struct Table {
    const NamedParam* begin;
    const NamedParam* end;
};

Table TableOf(Class_ID cls) {
    if (cls == kNoiseClass) return {std::begin(kNoiseParams), std::end(kNoiseParams)};
    if (cls == kNullMtlClass) return {std::begin(kNullMtlParams), std::end(kNullMtlParams)};
    if (cls == BMTEX_CLASS_ID) return {std::begin(kBitmapParams), std::end(kBitmapParams)};
    return {nullptr, nullptr};
}

const NamedParam* Find(Class_ID cls, const std::string& name) {
    Table t = TableOf(cls);
    for (const NamedParam* p = t.begin; p != t.end; ++p)
        if (name == p->name) return p;
    return nullptr;
}

std::optional<float> ParseFloat(const std::string& s) {
    float v = 0.0f;
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto [ptr, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || ptr != e || b == e) return std::nullopt;
    return v;
}

std::optional<int> ParseInt(const std::string& s) {
    if (s == "true" || s == "on") return 1;
    if (s == "false" || s == "off") return 0;
    int v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

std::optional<Color> ParseColor(const std::string& s) {
    float c[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t comma = s.find(',', start);
        if ((i < 2) != (comma != std::string::npos)) return std::nullopt;
        auto v = ParseFloat(s.substr(start, i < 2 ? comma - start : std::string::npos));
        if (!v) return std::nullopt;
        c[i] = *v;
        start = comma + 1;
    }
    return Color(c[0], c[1], c[2]);
}

IParamBlock* BlockOf(ReferenceTarget* t, int ref) {
    ReferenceTarget* r = t->GetReference(ref);
    if (!r || r->ClassID() != PARAMBLOCK_CLASS_ID) return nullptr;
    return static_cast<IParamBlock*>(r);
}

std::string Shape(ParamType type) {
    switch (type) {
        case TYPE_FLOAT: return "a number";
        case TYPE_RGBA:
        case TYPE_POINT3: return "three numbers r,g,b";
        default: return "a whole number";
    }
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

std::vector<std::string> ParameterNames(Class_ID cls) {
    std::vector<std::string> out;
    Table t = TableOf(cls);
    for (const NamedParam* p = t.begin; p != t.end; ++p) out.push_back(p->name);
    return out;
}

bool ParameterSetter::Add(const std::string& name, const std::string& value, std::string* error) {
    Class_ID cls = target_->ClassID();
    const NamedParam* p = Find(cls, name);
    if (!p) {
        std::string known;
        for (const std::string& n : ParameterNames(cls)) known += (known.empty() ? "" : ", ") + n;
        return Fail(error, "unknown parameter \"" + name + "\"" +
                               (known.empty() ? " (this class has no settable parameters)"
                                              : " (known: " + known + ")"));
    }
    bool ok = false;
    std::string shape;
    if (p->ref < 0 && p->index == 2) {
        ok = !value.empty();
        shape = "a file name";
    } else if (p->ref < 0) {
        ok = ParseInt(value).has_value();
        shape = "a whole number";
    } else {
        IParamBlock* pb = BlockOf(target_, p->ref);
        if (!pb || p->index >= pb->NumParams())
            return Fail(error, "parameter \"" + name + "\" is not available");
        ParamType type = pb->GetParameterType(p->index);
        shape = Shape(type);
        if (type == TYPE_FLOAT)
            ok = ParseFloat(value).has_value();
        else if (type == TYPE_RGBA || type == TYPE_POINT3)
            ok = ParseColor(value).has_value();
        else
            ok = ParseInt(value).has_value();
    }
    if (!ok) return Fail(error, "value \"" + value + "\" for " + name + " must be " + shape);
    pending_.push_back({name, value});
    return true;
}

bool ParameterSetter::Apply(TimeValue t, bool asKey, std::string* error) {
    Class_ID cls = target_->ClassID();
    std::optional<int> noiseType, lockToWorld;
    for (const auto& [name, value] : pending_) {
        const NamedParam* p = Find(cls, name);
        if (p->ref < 0 && p->index == 2) {
            static_cast<BitmapTex*>(target_)->SetMapName(MSTR::FromUTF8(value).data(), false);
            continue;
        }
        if (p->ref < 0) {
            (p->index == 0 ? noiseType : lockToWorld) = *ParseInt(value);
            continue;
        }
        IParamBlock* pb = BlockOf(target_, p->ref);
        ParamType type = pb->GetParameterType(p->index);
        if (asKey && !pb->IsAnimated(p->index) && !pb->SetAnimated(p->index))
            return Fail(error, name + " cannot be animated");
        BOOL set = FALSE;
        if (type == TYPE_FLOAT)
            set = pb->SetValue(p->index, t, *ParseFloat(value));
        else if (type == TYPE_RGBA)
            set = pb->SetValue(p->index, t, *ParseColor(value));
        else if (type == TYPE_POINT3) {
            Color c = *ParseColor(value);
            set = pb->SetValue(p->index, t, Point3(c.r, c.g, c.b));
        } else
            set = pb->SetValue(p->index, t, *ParseInt(value));
        if (!set) return Fail(error, "cannot set " + name + " to \"" + value + "\"");
    }
    if (noiseType || lockToWorld) {
        // These two live outside the block; the texmap takes them only through its stored
        // form, so they are handed to its Load as the two chunks that carry them.
        MemorySave chunks;
        if (noiseType) {
            chunks.BeginChunk(0x1010);
            std::int32_t type = *noiseType;
            chunks.Write(&type, sizeof type, nullptr);
            chunks.EndChunk();
        }
        if (lockToWorld.value_or(0) != 0) {
            chunks.BeginChunk(0x3001);
            chunks.EndChunk();
        }
        MemoryLoad load(chunks.Bytes().data(), chunks.Bytes().size());
        if (target_->Load(&load) != IO_OK)
            return Fail(error, "cannot set NoiseType or LockToWorld");
        load.RunPostLoadCallbacks();
        target_->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    return true;
}
