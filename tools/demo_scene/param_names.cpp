/*
 * Maps the parameter names a user types to the places on an object that hold them, and sets and
 * reads the values there. One constant table for each supported class, chosen by class ID, drives
 * it all: Add checks a setting and queues it, Apply looks the name up again and writes it, and
 * ParameterValues reads back in table order. Block values and the bitmap's file name are reached
 * directly, the rest through the object's editor panel, opened for the purpose. All Add calls come
 * before Apply, which works through the queue.
 */
#include "param_names.h"

#include <hostapp/material_editor.h>
#include <hostapp/ui_driver.h>
#include <sdk/bitmap.h>
#include <sdk/imtl.h>
#include <sdk/iparamb.h>

#include <cctype>
#include <charconv>
#include <iterator>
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

// One row of a class's table. ref and index count only for BLOCK and are -1 for the other homes;
// labels is filled only for the two panel homes.
struct NamedParam {
    const char* name;
    Home home;
    int ref;
    int index;
    // A view, not a copy, so the texts must outlive the table; the label arrays below are
    // constants at namespace scope.
    std::span<const char* const> labels;
};

constexpr NamedParam InBlock(const char* name, int ref, int index) {
    return {name, Home::BLOCK, ref, index, {}};
}
constexpr NamedParam OnPanel(const char* name, Home home, std::span<const char* const> labels) {
    return {name, home, -1, -1, labels};
}

// The position is the value: 1 clicks "Fractal". The texts are also how the buttons are found, so
// they must equal the captions on the panel.
constexpr const char* NOISE_TYPE_BUTTONS[] = {"Regular", "Fractal", "Turbulence"};
// Stops the build when the number of labels and the last noise type disagree. It checks the count,
// not the order.
static_assert(std::size(NOISE_TYPE_BUTTONS) == NOISE_TURBULENCE + 1);
constexpr const char* LOCK_TO_WORLD_BOX[] = {"Lock Texture to World Space Coords (XYZ only)"};

// The order of rows is the order in which names and values are listed, and need not follow the
// block's indexes.
constexpr NamedParam NOISE_NAMED[] = {
    InBlock("NoiseSize", NOISE_REF_PBLOCK, NOISE_PB_SIZE),
    InBlock("Color1", NOISE_REF_PBLOCK, NOISE_PB_COLOR1),
    InBlock("Color2", NOISE_REF_PBLOCK, NOISE_PB_COLOR2),
    InBlock("Phase", NOISE_REF_PBLOCK, NOISE_PB_PHASE),
    InBlock("Levels", NOISE_REF_PBLOCK, NOISE_PB_LEVELS),
    InBlock("LowThreshold", NOISE_REF_PBLOCK, NOISE_PB_LOW_THRESHOLD),
    InBlock("HighThreshold", NOISE_REF_PBLOCK, NOISE_PB_HIGH_THRESHOLD),
    OnPanel("NoiseType", Home::PANEL_CHOICE, NOISE_TYPE_BUTTONS),
    OnPanel("LockToWorld", Home::PANEL_SWITCH, LOCK_TO_WORLD_BOX),
};

constexpr NamedParam NullMtlParam(const char* name, int index) {
    return InBlock(name, NULL_MTL_REF_PBLOCK, index);
}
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

// Each block index below count has exactly one name in table.
constexpr bool NamesEachBlockParameterOnce(std::span<const NamedParam> table, int count) {
    for (int index = 0; index < count; ++index) {
        int names = 0;
        // The comparison adds 0 or 1, so names ends as the number of rows that claim this index.
        for (const NamedParam& p : table) names += p.home == Home::BLOCK && p.index == index;
        if (names != 1) return false;
    }
    // The loop above cannot notice a row whose index is negative or not below count. Such a row
    // makes this total larger than count, so the table is refused.
    int inBlock = 0;
    for (const NamedParam& p : table) inBlock += p.home == Home::BLOCK;
    return inBlock == count;
}
// A parameter added to a block's count without a row here, or a row with a repeated index, fails
// at compile time. The reference number in ref is not checked.
static_assert(NamesEachBlockParameterOnce(NOISE_NAMED, NOISE_NUM_PARAMS));
static_assert(NamesEachBlockParameterOnce(NULL_MTL_NAMED, NULL_MTL_NUM_PARAMS));

constexpr NamedParam BITMAP_NAMED[] = {{"FileName", Home::BITMAP_FILE_NAME, -1, -1, {}}};

// A half-open range of rows, with end one past the last. It owns nothing.
struct Table {
    const NamedParam* begin;
    const NamedParam* end;
};

// An unsupported class gets two null pointers, an empty range, so callers loop over it without a
// separate test.
Table TableOf(Class_ID cls) {
    if (cls == NOISE_CLASS_ID) return {std::begin(NOISE_NAMED), std::end(NOISE_NAMED)};
    if (cls == NULL_MTL_CLASS_ID) return {std::begin(NULL_MTL_NAMED), std::end(NULL_MTL_NAMED)};
    if (cls == BMTEX_CLASS_ID) return {std::begin(BITMAP_NAMED), std::end(BITMAP_NAMED)};
    return {nullptr, nullptr};
}

// The result points into a constant table and stays valid, which is why a Gesture can keep it.
// Null means the class has no such name.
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
    // from_chars accepts no leading plus, so one is skipped here. A lone "+" then leaves nothing
    // to read and is refused below.
    if (b != e && *b == '+') ++b;
    auto [ptr, ec] = std::from_chars(b, e, v);
    // The number must use up the whole text: "1.5x" parses as far as the x and is refused.
    if (ec != std::errc() || ptr != e || b == e) return std::nullopt;
    return v;
}

std::optional<int> ParseInt(const std::string& s) {
    // The words are taken wherever a whole number is, so "on" also means 1 for a choice or an
    // integer parameter.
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
        // A comma must follow the first two numbers and none the third: "1,2" fails at i = 1 and
        // "1,2,3,4" at i = 2. Passing this also means comma is a real position when the length is
        // computed from it.
        if ((i < 2) != (comma != std::string::npos)) return std::nullopt;
        auto v = ParseFloat(s.substr(start, i < 2 ? comma - start : std::string::npos));
        if (!v) return std::nullopt;
        c[i] = *v;
        start = comma + 1;
    }
    return Color(c[0], c[1], c[2]);
}

// Null when the reference is empty or holds something other than a parameter block; the class ID
// is what permits the cast.
IParamBlock* BlockOf(ReferenceTarget* t, int ref) {
    ReferenceTarget* r = t->GetReference(ref);
    if (!r || r->ClassID() != PARAMBLOCK_CLASS_ID) return nullptr;
    return static_cast<IParamBlock*>(r);
}

// Words for Add's refusal, so the cases must agree with the parser Add picks for each type.
// Integers and switches share the default.
std::string Shape(ParamType type) {
    switch (type) {
        case TYPE_FLOAT: return "a number";
        case TYPE_RGBA:
        case TYPE_POINT3: return "three numbers r,g,b";
        default: return "a whole number";
    }
}

// For the noise type this gives "one of 0 Regular, 1 Fractal, 2 Turbulence".
std::string ChoicesOf(const NamedParam& p) {
    std::string listed;
    for (size_t i = 0; i < p.labels.size(); ++i)
        listed += (i ? ", " : "") + std::to_string(i) + " " + p.labels[i];
    return "one of " + listed;
}

// Its result is false in every case, so a caller can report and leave in one statement. error may
// be null.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// The button (radio button or check box) labelled `label` on any rollup of the open panel.
HWND ButtonLabelled(const MaterialEditor& editor, const char* label) {
    const MSTR wanted = MSTR::FromUTF8(label);
    for (int i = 0; i < editor.RollupCount(); ++i) {
        // Visits the direct children of each rollup's dialog, not windows nested deeper; the first
        // match in that order is taken.
        for (HWND c = GetWindow(editor.RollupDialog(i), GW_CHILD); c;
             c = GetWindow(c, GW_HWNDNEXT)) {
            // Both texts are cut to the buffer, so a label of 128 characters or more could not be
            // found.
            MCHAR cls[16] = {0}, text[128] = {0};
            GetClassNameW(c, cls, 16);
            GetWindowTextW(c, text, 128);
            std::string kind = MSTR(cls).ToUTF8();
            // Windows treats window class names without regard to case, so the name is folded
            // before it is compared with "button".
            for (char& ch : kind)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (kind == "button" && wanted == text) return c;
        }
    }
    return nullptr;
}

// value is the position of a radio button for a choice, and for a switch the wanted state, where
// non-zero is checked.
struct Gesture {
    const NamedParam* param;
    int value;
};

// Opens the object's panel in a material editor showing time t, clicks what each gesture
// names, and closes the panel again.
bool ActOnPanel(MtlBase* thing, TimeValue t, const std::vector<Gesture>& gestures,
                std::string* error) {
    MaterialEditor editor;
    // The time is set before the panel opens, so the panel comes up at t.
    editor.SetTime(t);
    if (!ui_driver::OpenPanel(editor, thing)) return Fail(error, "the object opened no panel");
    bool ok = true;
    for (const Gesture& g : gestures) {
        const bool choice = g.param->home == Home::PANEL_CHOICE;
        // A choice uses its value as the index into labels, which Add has checked to be in range.
        // A switch has one label, at 0, whatever its value.
        HWND button = ButtonLabelled(editor, g.param->labels[choice ? g.value : 0]);
        if (!button) {
            ok = Fail(error, std::string("the panel shows no control for ") + g.param->name);
            // Leaves the loop rather than the function, so that the panel is still closed below.
            break;
        }
        const bool checked = SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
        // Clicks only when the state differs, since clicking a checked box would clear it.
        // LockToWorld=0 on a checked box compares true with false and clicks; on a clear box it
        // does nothing. A choice wants its button checked, whatever the number.
        if (checked != (choice || g.value != 0)) ui_driver::Click(button);
    }
    ui_driver::ClosePanel(editor);
    return ok;
}

}  // namespace

std::vector<std::string> ParameterNames(Class_ID cls) {
    std::vector<std::string> out;
    Table t = TableOf(cls);
    for (const NamedParam* p = t.begin; p != t.end; ++p) out.push_back(p->name);
    return out;
}

// Changes nothing on the target. A setting joins the queue only after its text has parsed for its
// home and type, and Apply depends on that when it uses the parse results without testing them.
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
    } else if (p->home == Home::PANEL_CHOICE) {
        const std::optional<int> v = ParseInt(value);
        // Keeps the value usable as an index into labels: with three noise types, 0 to 2 pass.
        ok = v && *v >= 0 && *v < static_cast<int>(p->labels.size());
        shape = ChoicesOf(*p);
    } else if (p->home == Home::PANEL_SWITCH) {
        ok = ParseInt(value).has_value();
        shape = "a whole number";
    } else {
        IParamBlock* pb = BlockOf(target_, p->ref);
        // Has to come before the type is asked for, as the object may hold no block there or one
        // with fewer entries than the table names.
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
    // Keeps the text, not the number; Apply parses it again by the type the block then reports.
    pending_.push_back({name, value});
    return true;
}

// Writes file names and block values in the order they were added, and gathers panel values to
// click at the end, so the panel is opened once however many there are. The queue is not emptied,
// so a second call sets the same values again.
bool ParameterSetter::Apply(TimeValue t, bool asKey, std::string* error) {
    Class_ID cls = target_->ClassID();
    std::vector<Gesture> gestures;
    for (const auto& [name, value] : pending_) {
        // Not null, because Add found this name in the same class's table.
        const NamedParam* p = Find(cls, name);
        if (p->home == Home::BITMAP_FILE_NAME) {
            static_cast<BitmapTex*>(target_)->SetMapName(MSTR::FromUTF8(value).data(), false);
            continue;
        }
        if (p->home == Home::PANEL_CHOICE || p->home == Home::PANEL_SWITCH) {
            gestures.push_back({p, *ParseInt(value)});
            continue;
        }
        IParamBlock* pb = BlockOf(target_, p->ref);
        ParamType type = pb->GetParameterType(p->index);
        // A parameter that is already animated skips SetAnimated. The order matters: it must be
        // animated before SetValue for the value at t to become a key.
        if (asKey && !pb->IsAnimated(p->index) && !pb->SetAnimated(p->index))
            return Fail(error, name + " cannot be animated");
        BOOL set = FALSE;
        if (type == TYPE_FLOAT)
            set = pb->SetValue(p->index, t, *ParseFloat(value));
        else if (type == TYPE_RGBA)
            set = pb->SetValue(p->index, t, *ParseColor(value));
        else if (type == TYPE_POINT3) {
            // ParseColor reads points as well; r, g and b become x, y and z unchanged, but the
            // block must be given a value of its own type.
            Color c = *ParseColor(value);
            set = pb->SetValue(p->index, t, Point3(c.r, c.g, c.b));
        } else
            set = pb->SetValue(p->index, t, *ParseInt(value));
        if (!set) return Fail(error, "cannot set " + name + " to \"" + value + "\"");
    }
    // Tables name panel values only for texture maps and materials.
    return gestures.empty() || ActOnPanel(static_cast<MtlBase*>(target_), t, gestures, error);
}

namespace {

// Takes a float so the shortest text is the float's own: 0.1f prints as 0.1, while widened to
// double it would print as 0.10000000149011612.
std::string NumberText(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// Writes each type in the form Add accepts, such as "0.1,0.25,0.6" for a colour, so a listed value
// can be given back. index must be below the block's NumParams; the caller checks that.
std::string BlockValueText(IParamBlock* pb, int index, TimeValue t) {
    Interval valid = FOREVER;
    switch (pb->GetParameterType(index)) {
        case TYPE_FLOAT: return NumberText(pb->GetFloat(index, t));
        case TYPE_RGBA: {
            const Color c = pb->GetColor(index, t);
            return NumberText(c.r) + "," + NumberText(c.g) + "," + NumberText(c.b);
        }
        case TYPE_POINT3: {
            Point3 v;
            pb->GetValue(index, t, v, valid);
            return NumberText(v.x) + "," + NumberText(v.y) + "," + NumberText(v.z);
        }
        default: return std::to_string(pb->GetInt(index, t));
    }
}

// What the open panel shows for a value that lives only there.
std::string PanelValueText(const MaterialEditor& editor, const NamedParam& p) {
    for (std::size_t i = 0; i < p.labels.size(); ++i) {
        HWND button = ButtonLabelled(editor, p.labels[i]);
        const bool checked = button && SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
        // A switch has a single label and is answered on the first pass. A choice goes on to the
        // first checked button, whose position is its value: Turbulence gives "2", and no checked
        // button gives "?".
        if (p.home == Home::PANEL_SWITCH) return checked ? "1" : "0";
        if (checked) return std::to_string(i);
    }
    return "?";
}

}  // namespace

// Gives one entry for each row of the class's table, with "?" where a value cannot be read, and an
// empty list for a class without a table.
std::vector<std::string> ParameterValues(ReferenceTarget* target, TimeValue t) {
    std::vector<std::string> out;
    const Table table = TableOf(target->ClassID());
    // Stays null until the first panel value is met and then serves the later ones, so a class
    // whose values all lie in its block opens no window.
    std::unique_ptr<MaterialEditor> editor;
    for (const NamedParam* p = table.begin; p != table.end; ++p) {
        std::string value = "?";
        if (p->home == Home::BITMAP_FILE_NAME) {
            value = MSTR(static_cast<BitmapTex*>(target)->GetMapName()).ToUTF8();
        } else if (p->home == Home::BLOCK) {
            IParamBlock* pb = BlockOf(target, p->ref);
            if (pb && p->index < pb->NumParams()) value = BlockValueText(pb, p->index, t);
        } else {
            if (!editor) {
                editor = std::make_unique<MaterialEditor>();
                editor->SetTime(t);
                // A panel that fails to open leaves editor null again: this value stays "?", the
                // next panel value makes a new attempt, and the final ClosePanel is not called for
                // it.
                if (!ui_driver::OpenPanel(*editor, static_cast<MtlBase*>(target))) editor.reset();
            }
            if (editor) value = PanelValueText(*editor, *p);
        }
        out.push_back(std::string(p->name) + "=" + value);
    }
    if (editor) ui_driver::ClosePanel(*editor);
    return out;
}
