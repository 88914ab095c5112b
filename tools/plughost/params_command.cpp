// plughost params CLASS [--json]: what --set takes for the class (name, type, the range its
// panel allows, the value a new object has, whether --key can animate it) and its map slots.
#include "class_lookup.h"
#include "command_failure.h"
#include "commands.h"
#include "param_names.h"
#include "text_output.h"

#include <hostapp/core/class_directory.h>
#include <hostapp/plugins/plugin_library.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>

namespace {

constexpr CommandFailure Fail{"params"};

// Choices win over a range: a parameter that has both shows only its numbered list, such as "0
// Off, 1 On", where the number is the position in choices. With neither, the cell is "-".
std::string RangeColumn(const ParameterInfo& p) {
    if (!p.choices.empty()) {
        std::string listed;
        for (size_t i = 0; i < p.choices.size(); ++i)
            listed += (i ? ", " : "") + std::to_string(i) + " " + p.choices[i];
        return listed;
    }
    if (p.range) return NumberText(p.range->first) + " to " + NumberText(p.range->second);
    return "-";
}

const char* SuperClassName(SClass_ID id) {
    switch (id) {
        case MATERIAL_CLASS_ID: return "material";
        case TEXMAP_CLASS_ID: return "texture map";
        case UTILITY_CLASS_ID: return "utility";
        default: return "object";
    }
}

// Measures first, prints second: the rows are built as text, the header among them, so that each
// column is as wide as its longest cell before the first table line goes out. With no parameters
// the table is left out, header too, but the map slots are still listed.
void WritePlain(const std::string& name, SClass_ID sc, const std::vector<ParameterInfo>& params,
                const std::vector<std::string>& slots, bool indexed) {
    std::cout << PlainText(name) << " (" << SuperClassName(sc) << ")"
              << (indexed ? ": parameter block entries by index" : "") << "\n";
    if (params.empty()) std::cout << "  no parameters\n";
    std::vector<std::vector<std::string>> rows{
        {"NAME", "TYPE", "RANGE", "DEFAULT", "ANIMATABLE", ""}};
    for (const ParameterInfo& p : params)
        rows.push_back({p.name, p.type, RangeColumn(p), PlainText(p.defaultValue),
                        p.animatable ? "yes" : "no", PlainText(p.note)});
    // Six widths for the six cells of the header and of each parameter's row; a new column has to
    // be added in all three places, since the loop below indexes width by the row's own size.
    std::vector<size_t> width(6, 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
    if (!params.empty())
        for (const auto& row : rows) {
            std::string line = " ";
            for (size_t c = 0; c < row.size(); ++c) {
                std::string cell = " " + row[c];
                // The last cell stays unpadded. The others are a space, the text and padding up to
                // width + 2: with a width of 4, "Size" fills 6 columns, and the next cell's own
                // leading space makes the gap two.
                if (c + 1 < row.size()) cell.resize(width[c] + 2, ' ');
                line += cell;
            }
            while (line.ends_with(' ')) line.pop_back();
            std::cout << line << "\n";
        }
    if (!slots.empty()) {
        std::string listed;
        for (const std::string& s : slots) listed += (listed.empty() ? "" : ", ") + PlainText(s);
        std::cout << "map slots (--map SLOT=...): " << listed << "\n";
    }
}

// Unlike RangeColumn, this writes the limits and the choices independently, so a reader gets both
// when a parameter has both. Those keys and the note are absent, not null, when there is nothing
// to give.
void WriteJson(const std::string& name, SClass_ID sc, const std::vector<ParameterInfo>& params,
               const std::vector<std::string>& slots, bool indexed) {
    std::cout << "{\n  \"class\": " << JsonString(name) << ",\n  \"superclass\": \""
              << SuperClassName(sc) << "\",\n  \"byIndex\": " << (indexed ? "true" : "false")
              << ",\n  \"parameters\": [";
    for (size_t i = 0; i < params.size(); ++i) {
        const ParameterInfo& p = params[i];
        std::cout << (i ? "," : "") << "\n    {\"name\": " << JsonString(p.name)
                  << ", \"type\": " << JsonString(p.type);
        if (p.range)
            std::cout << ", \"min\": " << NumberText(p.range->first)
                      << ", \"max\": " << NumberText(p.range->second);
        if (!p.choices.empty()) {
            std::cout << ", \"choices\": [";
            for (size_t k = 0; k < p.choices.size(); ++k)
                std::cout << (k ? ", " : "") << JsonString(p.choices[k]);
            std::cout << "]";
        }
        std::cout << ", \"default\": " << JsonString(p.defaultValue)
                  << ", \"animatable\": " << (p.animatable ? "true" : "false");
        if (!p.note.empty()) std::cout << ", \"note\": " << JsonString(p.note);
        std::cout << "}";
    }
    std::cout << (params.empty() ? "" : "\n  ") << "],\n  \"slots\": [";
    for (size_t i = 0; i < slots.size(); ++i) std::cout << (i ? ", " : "") << JsonString(slots[i]);
    std::cout << "]\n}\n";
}

int RunParams(const std::string& className, bool json) {
    RenderHost host;
    std::string error;
    if (!host.Start(&error)) return Fail(error);
    // A utility is answered from its descriptor alone, with empty lists, and no object is created
    // for it. Any other result, null included, goes on to CreateByName, which supplies the error
    // text.
    ClassDesc* cd = FindClassNamed(className);
    if (cd && cd->SuperClassID() == UTILITY_CLASS_ID) {
        const std::string name = MSTR(cd->ClassName()).ToUTF8();
        if (json)
            WriteJson(name, UTILITY_CLASS_ID, {}, {}, false);
        else
            WritePlain(name, UTILITY_CLASS_ID, {}, {}, false);
        return 0;
    }
    ReferenceTarget* obj = CreateByName(host, className, 0, &error);
    if (!obj) return Fail(error);
    // The descriptor's name: an object need not answer one of its own.
    const SClass_ID sc = obj->SuperClassID();
    ClassDesc* desc = FindClassDesc(sc, obj->ClassID());
    MSTR shown;
    if (desc && desc->ClassName())
        shown = MSTR(desc->ClassName());
    else
        obj->GetClassName(shown, true);
    // The cast to MtlBase is unchecked, so only these two superclasses may reach SlotNames; other
    // objects get an empty slot list.
    const bool editable = sc == TEXMAP_CLASS_ID || sc == MATERIAL_CLASS_ID;
    const std::vector<ParameterInfo> params = DescribeParameters(obj);
    const std::vector<std::string> slots =
        editable ? SlotNames(static_cast<MtlBase*>(obj)) : std::vector<std::string>{};
    const bool indexed = ParametersByIndex(obj);
    if (json)
        WriteJson(shown.ToUTF8(), sc, params, slots, indexed);
    else
        WritePlain(shown.ToUTF8(), sc, params, slots, indexed);
    // Comes last, as the description, the slots and the index test above read the object. The
    // failed return above had none to delete.
    obj->DeleteMe();
    return 0;
}

}  // namespace

void AddParamsCommand(CLI::App& app) {
    struct Options {
        std::string className;
        bool json = false;
    };
    // CLI11 keeps references to these fields and fills them while parsing, after this function has
    // returned; the callback's copy of the pointer keeps them alive until then.
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand(
        "params",
        "List the parameters --set takes for a class, with ranges and defaults, and its "
        "map slots");
    cmd->add_option("class", options->className,
                    "Class name, such as Grainfield or \"Utility Material\"")
        ->required();
    cmd->add_flag("--json", options->json, "Print the same as JSON");
    cmd->callback([options] {
        // The exception carries the status out through app.parse to RunPlughost, which returns it
        // as the exit code.
        if (const int status = RunParams(options->className, options->json); status != 0)
            throw CLI::RuntimeError(status);
    });
}
