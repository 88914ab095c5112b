// plughost info: loads each plug-in library, reports what its entry points and class
// descriptors answer, and unloads it again.
#include "command_failure.h"
#include "commands.h"
#include "text_output.h"

#include <drox/drox_class_desc.h>
#include <hostapp/plugins/plugin_library.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr CommandFailure Fail{"info"};

struct DroxFacts {
    float pluginVersion = 0;
    std::string buildDate;
    ULONG hostVersion = 0;
    std::string copyright;
};

// The optional members keep "not given" apart from "empty": a class with no category is reported
// as null, one with an empty category as an empty string. drox is set only for classes whose
// descriptor AsDroxClassDesc accepts.
struct ClassFacts {
    std::string name;
    std::string nonLocalizedName;
    Class_ID classID;
    SClass_ID superClassID = 0;
    std::optional<std::string> category;
    int isPublic = 0;
    std::optional<DroxFacts> drox;
};

struct LibraryFacts {
    std::string file;
    std::string description;
    ULONG versionWord = 0;
    // The number NumClasses gives, kept apart from the size of classes, which is filled from
    // Classes(); the writers print the one and list the other.
    int classCount = 0;
    // Kept as an int, like isPublic, so the report shows the number itself and not just true or
    // false.
    int canAutoDefer = 0;
    std::vector<ClassFacts> classes;
};

// Copies everything into strings and numbers of its own, so the writers need neither the library
// nor its descriptors. The descriptors are called here, so the library has to be loaded while this
// runs.
LibraryFacts Gather(const PluginLibrary& library) {
    LibraryFacts facts;
    facts.file = PathToUtf8(library.File());
    facts.description = library.Description().ToUTF8();
    facts.versionWord = library.VersionWord();
    facts.classCount = library.NumClasses();
    facts.canAutoDefer = library.CanAutoDefer();
    for (const PluginClassInfo& info : library.Classes()) {
        ClassFacts c;
        c.name = info.className.ToUTF8();
        c.nonLocalizedName = info.nonLocalizedClassName.ToUTF8();
        c.classID = info.classID;
        c.superClassID = info.superClassID;
        if (info.category) c.category = info.category->ToUTF8();
        c.isPublic = info.isPublic;
        // Null for other descriptors; drox then stays empty and both writers leave out its four
        // fields.
        if (DroxClassDesc* drox = AsDroxClassDesc(info.desc)) {
            c.drox = DroxFacts{drox->PluginVersion(), drox->BuildDate().ToUTF8(),
                               drox->HostVersion(), drox->CopyrightText().ToUTF8()};
        }
        facts.classes.push_back(std::move(c));
    }
    return facts;
}

std::string Hex(ULONG word) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(word));
    return text;
}

// The shortest text that reads back as the same float.
std::string FloatText(float value) {
    // to_chars ignores the locale, so the decimal mark is a point in the JSON as well. It writes
    // no terminating zero, hence the string built from start and end.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Null for any other class; WriteText then prints the number alone.
const char* SuperClassName(SClass_ID id) {
    switch (id) {
        case MATERIAL_CLASS_ID: return "material";
        case TEXMAP_CLASS_ID: return "texture map";
        case UTILITY_CLASS_ID: return "utility";
        default: return nullptr;
    }
}

std::string VersionFields(ULONG word) {
    return "release " + std::to_string(VersionWordRelease(word)) + ", API " +
           std::to_string(VersionWordApi(word)) + ", SDK revision " +
           std::to_string(VersionWordSdkRevision(word));
}

// One "label: value" line, values aligned in one column.
void Field(std::ostream& out, int indent, const std::string& label, const std::string& value) {
    std::string line(static_cast<size_t>(indent), ' ');
    line += label + ":";
    // Pads to column 24 but keeps at least one blank: "classes:" indented by 2 is 10 characters
    // and gets 14 blanks, "non-localised name:" indented by 4 is 23 and gets one. A longer label
    // pushes its value to the right.
    line.resize(std::max<size_t>(line.size() + 1, 24), ' ');
    out << line << value << "\n";
}

void WriteText(std::ostream& out, const LibraryFacts& lib) {
    out << PlainText(lib.file) << "\n";
    Field(out, 2, "description", PlainText(lib.description));
    Field(out, 2, "version word",
          Hex(lib.versionWord) + " (" + VersionFields(lib.versionWord) + ")");
    Field(out, 2, "classes", std::to_string(lib.classCount));
    Field(out, 2, "can auto-defer", std::to_string(lib.canAutoDefer));
    for (size_t i = 0; i < lib.classes.size(); ++i) {
        const ClassFacts& c = lib.classes[i];
        out << "  class " << i << ":\n";
        Field(out, 4, "name", PlainText(c.name));
        Field(out, 4, "non-localised name", PlainText(c.nonLocalizedName));
        Field(out, 4, "class ID",
              "(" + Hex(c.classID.PartA()) + ", " + Hex(c.classID.PartB()) + ")");
        const char* superName = SuperClassName(c.superClassID);
        Field(out, 4, "superclass",
              Hex(c.superClassID) + (superName ? std::string(" (") + superName + ")" : ""));
        // The quotes keep an empty category, shown as "", apart from a missing one.
        Field(out, 4, "category",
              c.category ? "\"" + PlainText(*c.category) + "\"" : std::string("(null)"));
        Field(out, 4, "public", std::to_string(c.isPublic));
        if (c.drox) {
            Field(out, 4, "plug-in version", FloatText(c.drox->pluginVersion));
            Field(out, 4, "build date", PlainText(c.drox->buildDate));
            Field(out, 4, "host version", Hex(c.drox->hostVersion));
            Field(out, 4, "copyright", PlainText(c.drox->copyright));
        }
    }
}

// Writes one object of the array that RunInfo opens and closes. It ends without a comma or
// newline, because only RunInfo knows whether another library follows.
void WriteJson(std::ostream& out, const LibraryFacts& lib) {
    out << "  {\n";
    out << "    \"file\": " << JsonString(lib.file) << ",\n";
    out << "    \"description\": " << JsonString(lib.description) << ",\n";
    // The words go out as strings because JSON has no hexadecimal numbers.
    out << "    \"versionWord\": " << JsonString(Hex(lib.versionWord)) << ",\n";
    out << "    \"release\": " << VersionWordRelease(lib.versionWord) << ",\n";
    out << "    \"api\": " << VersionWordApi(lib.versionWord) << ",\n";
    out << "    \"sdkRevision\": " << VersionWordSdkRevision(lib.versionWord) << ",\n";
    out << "    \"classCount\": " << lib.classCount << ",\n";
    out << "    \"canAutoDefer\": " << lib.canAutoDefer << ",\n";
    out << "    \"classes\": [";
    for (size_t i = 0; i < lib.classes.size(); ++i) {
        const ClassFacts& c = lib.classes[i];
        out << (i ? ",\n" : "\n") << "      {\n";
        out << "        \"name\": " << JsonString(c.name) << ",\n";
        out << "        \"nonLocalizedName\": " << JsonString(c.nonLocalizedName) << ",\n";
        out << "        \"classId\": [" << JsonString(Hex(c.classID.PartA())) << ", "
            << JsonString(Hex(c.classID.PartB())) << "],\n";
        out << "        \"superClassId\": " << JsonString(Hex(c.superClassID)) << ",\n";
        out << "        \"category\": "
            << (c.category ? JsonString(*c.category) : std::string("null")) << ",\n";
        // No comma yet: the drox fields may or may not follow, so their block starts with the
        // comma itself.
        out << "        \"public\": " << c.isPublic;
        if (c.drox) {
            out << ",\n        \"pluginVersion\": " << FloatText(c.drox->pluginVersion) << ",\n";
            out << "        \"buildDate\": " << JsonString(c.drox->buildDate) << ",\n";
            out << "        \"hostVersion\": " << JsonString(Hex(c.drox->hostVersion)) << ",\n";
            out << "        \"copyright\": " << JsonString(c.drox->copyright);
        }
        out << "\n      }";
    }
    // With no classes the bracket closes on the same line, giving "[]".
    out << (lib.classes.empty() ? "]\n" : "\n    ]\n") << "  }";
}

// Loads, gathers and writes one library at a time, so the report of one is written before the next
// is loaded. Without paths it takes the libraries of the default folder, and finding none there
// fails before any JSON has been started.
int RunInfo(bool json, const std::vector<std::string>& paths) {
    std::vector<std::filesystem::path> files;
    for (const std::string& p : paths) files.emplace_back(p);
    if (paths.empty()) {
        const std::filesystem::path folder = DefaultPluginFolder();
        files = FindPluginLibraries(folder);
        if (files.empty()) return Fail("no plug-in libraries in " + PathToUtf8(folder));
    }

    int status = 0;
    if (json) std::cout << "[";
    bool first = true;
    // Every library stays loaded until the end, so a class ID an earlier one has is seen as
    // the other commands see it.
    PluginSet libraries;
    for (const std::filesystem::path& file : files) {
        std::string error;
        std::vector<std::string> skipped;
        if (!libraries.Load(file, &error, &skipped)) {
            // One library that fails to load does not stop the others; the status is kept, so the
            // command still reports the failure at the end.
            status = Fail(error);
            continue;
        }
        for (const std::string& line : skipped) PrintLine("plughost info: " + line);
        // The library just loaded is the last of the set.
        const LibraryFacts facts = Gather(libraries.Library(libraries.NumLibraries() - 1));
        if (json) {
            // first changes only after a library has been written, so one that fails to load
            // leaves no stray comma or blank line.
            std::cout << (first ? "\n" : ",\n");
            WriteJson(std::cout, facts);
        } else {
            if (!first) std::cout << "\n";
            WriteText(std::cout, facts);
        }
        first = false;
    }
    // When nothing was loaded this closes the array as "[]".
    if (json) std::cout << (first ? "]\n" : "\n]\n");
    // Flushed while the set still holds the libraries; it is destroyed when the function returns.
    std::cout.flush();
    return status;
}

}  // namespace

void AddInfoCommand(CLI::App& app) {
    CLI::App* info = app.add_subcommand("info",
                                        "Lists what each plug-in library tells the host (default: "
                                        "the plug-in folder beside plughost)");
    struct Options {
        bool json = false;
        std::vector<std::string> paths;
    };
    // CLI11 keeps references to these fields and fills them while parsing, after this function has
    // returned. The callback's copy of the pointer keeps them alive until then.
    auto options = std::make_shared<Options>();
    info->add_flag("--json", options->json, "Print the same as JSON");
    info->add_option("paths", options->paths, "Plug-in library files");
    info->callback([options] {
        // The exception carries the exit status out through CLI11's parse; a status of 0 just
        // returns.
        if (const int status = RunInfo(options->json, options->paths); status != 0)
            throw CLI::RuntimeError(status);
    });
}
