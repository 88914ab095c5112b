/*
 * Sets parameters of noise texmaps, null materials and bitmap texmaps from name and value strings.
 * A table per class says where each name is stored, and both steps of ParameterSetter look names
 * up there. Add checks a name and the form of its value against the target and queues the pair as
 * text, without changing the target. Apply parses the queued text again and writes it, relying on
 * Add's checks instead of repeating them. Apply therefore needs the same target, with its
 * parameter blocks still as Add saw them.
 */
#include "param_names.h"

#include <hostapp/scene_file.h>
#include <sdk/bitmap.h>
#include <sdk/ioapi.h>
#include <sdk/imtl.h>
#include <sdk/iparamb.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <sstream>

#include "noise_ids.h"
#include "null_mtl_ids.h"

namespace {

// Where a named parameter lives: in a parameter block, or in one of the plain members that
// a class keeps outside its block.
enum class Home {
    BLOCK,            // index `index` of the block in reference `ref`
    NOISE_TYPE,       // the texmap's NoiseType
    LOCK_TO_WORLD,    // the texmap's LockToWorld
    BITMAP_FILE_NAME  // the bitmap map's file name, set through SetMapName
};

// ref and index count only for Home::BLOCK; Member fills them with -1, so home has to be tested
// before they are used.
struct NamedParam {
    const char* name;
    Home home;
    int ref;
    int index;
};

constexpr NamedParam InBlock(const char* name, int ref, int index) {
    return {name, Home::BLOCK, ref, index};
}
constexpr NamedParam Member(const char* name, Home home) { return {name, home, -1, -1}; }

// The order here is the order in which ParameterNames and the "known:" error text list the names.
// A new Home value also needs a branch in both Add and Apply.
constexpr NamedParam NOISE_NAMED[] = {
    InBlock("NoiseSize", NOISE_REF_PBLOCK, NOISE_PB_SIZE),
    InBlock("Color1", NOISE_REF_PBLOCK, NOISE_PB_COLOR1),
    InBlock("Color2", NOISE_REF_PBLOCK, NOISE_PB_COLOR2),
    InBlock("Phase", NOISE_REF_PBLOCK, NOISE_PB_PHASE),
    InBlock("Levels", NOISE_REF_PBLOCK, NOISE_PB_LEVELS),
    InBlock("LowThreshold", NOISE_REF_PBLOCK, NOISE_PB_LOW_THRESHOLD),
    InBlock("HighThreshold", NOISE_REF_PBLOCK, NOISE_PB_HIGH_THRESHOLD),
    Member("NoiseType", Home::NOISE_TYPE),
    Member("LockToWorld", Home::LOCK_TO_WORLD),
};

constexpr NamedParam NullMtlParam(const char* name, int index) {
    return InBlock(name, NULL_MTL_REF_PBLOCK, index);
}
// All of these live in one block, so an entry is only a name and an index; the value's type is not
// kept here but asked of the block.
constexpr NamedParam NULL_MTL_NAMED[] = {
    NullMtlParam("SubMtlOn", NULL_MTL_PB_SUB_MTL_ON),
    NullMtlParam("SubMtlAmount", NULL_MTL_PB_SUB_MTL_AMOUNT),
    NullMtlParam("TwoSided", NULL_MTL_PB_TWO_SIDED),
    NullMtlParam("FaceMap", NULL_MTL_PB_FACE_MAP),
    NullMtlParam("Faceted", NULL_MTL_PB_FACETED),
    NullMtlParam("SuperSample", NULL_MTL_PB_SUPER_SAMPLE),
    NullMtlParam("RTShadows", NULL_MTL_PB_RT_SHADOWS),
    NullMtlParam("Wire", NULL_MTL_PB_WIRE),
    NullMtlParam("WireSize", NULL_MTL_PB_WIRE_SIZE),
    NullMtlParam("WireUnits", NULL_MTL_PB_WIRE_UNITS),
    NullMtlParam("IOROn", NULL_MTL_PB_IOR_ON),
    NullMtlParam("IOR", NULL_MTL_PB_IOR),
    NullMtlParam("BumpOn", NULL_MTL_PB_BUMP_ON),
    NullMtlParam("BumpAmount", NULL_MTL_PB_BUMP_AMOUNT),
    NullMtlParam("DisplacementOn", NULL_MTL_PB_DISPLACEMENT_ON),
    NullMtlParam("DisplacementAmount", NULL_MTL_PB_DISPLACEMENT_AMOUNT),
    NullMtlParam("ColorOn", NULL_MTL_PB_COLOR_ON),
    NullMtlParam("ColorAmount", NULL_MTL_PB_COLOR_AMOUNT),
    NullMtlParam("Color", NULL_MTL_PB_COLOR),
    NullMtlParam("TransOn", NULL_MTL_PB_TRANS_ON),
    NullMtlParam("TransAmount", NULL_MTL_PB_TRANS_AMOUNT),
    NullMtlParam("Transparency", NULL_MTL_PB_TRANSPARENCY),
    NullMtlParam("PreMultiply", NULL_MTL_PB_PRE_MULTIPLY),
    NullMtlParam("RayLevelLow", NULL_MTL_PB_RAY_LEVEL_LOW),
    NullMtlParam("RayLevelHigh", NULL_MTL_PB_RAY_LEVEL_HIGH),
    NullMtlParam("RayLevelInvert", NULL_MTL_PB_RAY_LEVEL_INVERT),
    NullMtlParam("OutOfBoundsMode", NULL_MTL_PB_OUT_OF_BOUNDS_MODE),
};

constexpr NamedParam BITMAP_NAMED[] = {Member("FileName", Home::BITMAP_FILE_NAME)};

// A half-open range. For a class without a table both ends are null, so loops over it run zero
// times and no caller needs a special case.
struct Table {
    const NamedParam* begin;
    const NamedParam* end;
};

Table TableOf(Class_ID cls) {
    if (cls == NOISE_CLASS_ID) return {std::begin(NOISE_NAMED), std::end(NOISE_NAMED)};
    if (cls == NULL_MTL_CLASS_ID) return {std::begin(NULL_MTL_NAMED), std::end(NULL_MTL_NAMED)};
    if (cls == BMTEX_CLASS_ID) return {std::begin(BITMAP_NAMED), std::end(BITMAP_NAMED)};
    return {nullptr, nullptr};
}

// The match is exact, including case. The result points into a constant table, so it stays valid
// and need not be freed.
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
    // from_chars does not accept a leading plus, so it is stepped over here.
    if (b != e && *b == '+') ++b;
    auto [ptr, ec] = std::from_chars(b, e, v);
    // The whole string has to be used up: "1.5x" stops at the x and is refused, as are an empty
    // string and a number out of range.
    if (ec != std::errc() || ptr != e || b == e) return std::nullopt;
    return v;
}

// The words come first, so switches can be given as true, on, false or off. Otherwise only a
// complete decimal integer passes: "2.0" stops at the point and is refused, and so is a number too
// large for an int.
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
        // The first two parts must be followed by a comma and the third must not. "1,0.5,0" splits
        // into 1, 0.5 and 0, while "1,2" fails on its second part and "1,2,3,4" on its third.
        if ((i < 2) != (comma != std::string::npos)) return std::nullopt;
        auto v = ParseFloat(s.substr(start, i < 2 ? comma - start : std::string::npos));
        if (!v) return std::nullopt;
        c[i] = *v;
        // On the last round comma is npos and this wraps to 0, which is harmless as start is not
        // read again.
        start = comma + 1;
    }
    return Color(c[0], c[1], c[2]);
}

IParamBlock* BlockOf(ReferenceTarget* t, int ref) {
    ReferenceTarget* r = t->GetReference(ref);
    // The class is checked before the cast, since a reference slot may be empty or hold something
    // other than a parameter block.
    if (!r || r->ClassID() != PARAMBLOCK_CLASS_ID) return nullptr;
    return static_cast<IParamBlock*>(r);
}

// Words the error message only. Its grouping has to follow the parser choice in Add, where any
// type other than float, colour or point is read as a whole number.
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

// On failure nothing is queued, so earlier pairs are unaffected. Only the form of a value is
// checked, not its range.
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
    if (p->home == Home::BITMAP_FILE_NAME) {
        ok = !value.empty();
        shape = "a file name";
    } else if (p->home != Home::BLOCK) {
        ok = ParseInt(value).has_value();
        shape = "a whole number";
    } else {
        IParamBlock* pb = BlockOf(target_, p->ref);
        // The table's index is compared with the block's real size, because the block found may
        // have fewer parameters than the table expects.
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
    // Pairs are kept in the order given and repeats are allowed; Apply works through them in turn,
    // so the last value for a name wins.
    pending_.push_back({name, value});
    return true;
}

// Writes the pairs one by one and stops at the first failure, leaving those already written in
// place. The queue is not emptied, so a second call writes the same values again. t and asKey
// affect block parameters only.
bool ParameterSetter::Apply(TimeValue t, bool asKey, std::string* error) {
    Class_ID cls = target_->ClassID();
    std::optional<int> noiseType, lockToWorld;
    for (const auto& [name, value] : pending_) {
        // Not null, because Add queues only names that Find knows for this class.
        const NamedParam* p = Find(cls, name);
        if (p->home == Home::BITMAP_FILE_NAME) {
            // The cast holds because only the table for BMTEX_CLASS_ID has an entry with this
            // home.
            static_cast<BitmapTex*>(target_)->SetMapName(MSTR::FromUTF8(value).data(), false);
            continue;
        }
        // These are only noted here and written together after the loop, so they take effect after
        // all block values.
        if (p->home == Home::NOISE_TYPE || p->home == Home::LOCK_TO_WORLD) {
            (p->home == Home::NOISE_TYPE ? noiseType : lockToWorld) = *ParseInt(value);
            continue;
        }
        IParamBlock* pb = BlockOf(target_, p->ref);
        ParamType type = pb->GetParameterType(p->index);
        // The parameter is made animated before its value goes in; one that already is stays as it
        // is.
        if (asKey && !pb->IsAnimated(p->index) && !pb->SetAnimated(p->index))
            return Fail(error, name + " cannot be animated");
        BOOL set = FALSE;
        if (type == TYPE_FLOAT)
            set = pb->SetValue(p->index, t, *ParseFloat(value));
        else if (type == TYPE_RGBA)
            set = pb->SetValue(p->index, t, *ParseColor(value));
        else if (type == TYPE_POINT3) {
            // SetValue is overloaded by value type, so a point parameter needs a Point3 although
            // its text is parsed like a colour.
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
            // The chunk's body is the type as four bytes, lowest first, whatever the machine's own
            // byte order.
            unsigned char word[4];
            WriteLE32(static_cast<std::uint32_t>(*noiseType), word);
            chunks.BeginChunk(NOISE_TYPE_CHUNK);
            chunks.Write(word, sizeof word, nullptr);
            chunks.EndChunk();
        }
        // This chunk has no body; its presence is the whole message. A LockToWorld of 7 therefore
        // writes the same as 1, and 0 writes no chunk.
        if (lockToWorld.value_or(0) != 0) {
            chunks.BeginChunk(NOISE_WORLD_LOCK_CHUNK);
            chunks.EndChunk();
        }
        MemoryLoad load(chunks.Bytes().data(), chunks.Bytes().size());
        if (target_->Load(&load) != IO_OK)
            return Fail(error, "cannot set NoiseType or LockToWorld");
        load.RunPostLoadCallbacks();
        // Load bypasses the block's SetValue, so dependents are told of the change here, after the
        // post-load callbacks have run.
        target_->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    return true;
}
