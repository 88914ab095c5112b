/*
 * Loads a scene file, changes parameters of its materials and maps in memory, lists the result
 * and, given an output name, writes it out. RunScene drives the rest: Objects flattens the loaded
 * scene into one list, and a position in that list is the index used by the settings, the error
 * texts and the listing alike. Apply splits each setting, resolves its object through FindObject
 * and hands name and value to a ParameterSetter. The first failure ends the run with status 1,
 * before anything is listed or written if a setting caused it.
 */
#include "scene_command.h"

#include "demo_scene.h"
#include "missing_classes.h"
#include "param_names.h"
#include "render_command.h"

#include <hostapp/core/class_directory.h>
#include <hostapp/scenefile/scene_file.h>
#include <sdk/imtl.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <set>

namespace {

struct SceneOptions {
    std::string scene;
    std::vector<std::string> sets, keys;
    std::string output;
};

int Fail(const std::string& why) {
    PrintLine("plughost scene: " + why);
    return 1;
}

// The materials and texture maps, each once, depth first from the roots, with a stack of
// our own: the order edit's --object counts in.
std::vector<MtlBase*> Objects(const SceneRoots& roots) {
    std::vector<MtlBase*> out;
    std::set<ReferenceTarget*> seen;
    std::vector<ReferenceTarget*> pending;
    const std::vector<ReferenceTarget*> list = roots.List();
    // Reversed because the stack is popped from the back, so the first root is visited first.
    pending.assign(list.rbegin(), list.rend());
    while (!pending.empty()) {
        ReferenceTarget* t = pending.back();
        pending.pop_back();
        // An object reached by several references is listed where it is first met, and a loop of
        // references ends here. Empty reference slots are dropped too.
        if (!t || !seen.insert(t).second) continue;
        const SClass_ID sc = t->SuperClassID();
        if (sc == MATERIAL_CLASS_ID || sc == TEXMAP_CLASS_ID)
            out.push_back(static_cast<MtlBase*>(t));
        // Pushed last to first: with references A and B, A is popped next and all below it is
        // visited before B.
        for (int i = t->NumRefs() - 1; i >= 0; --i) pending.push_back(t->GetReference(i));
    }
    return out;
}

std::string ClassOf(MtlBase* object) {
    ClassDesc* cd = FindClassDesc(object->SuperClassID(), object->ClassID());
    const MCHAR* name = cd ? cd->ClassName() : nullptr;
    return name ? MSTR(name).ToUTF8() : std::string("(unknown class)");
}

// OBJECT (an index or a name) of OBJECT.PARAM=VALUE; null with a reason.
MtlBase* FindObject(const std::vector<MtlBase*>& objects, const std::string& which,
                    std::string* error) {
    // Text made only of digits is taken as an index and never tried as a name, so an object named
    // "12" can be reached only by its index.
    if (!which.empty() && std::all_of(which.begin(), which.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        // Seven digits or more count as out of range without being converted, so std::stoul cannot
        // throw on a huge number. Leading zeros are accepted: "007" is index 7.
        const size_t i = which.size() <= 6 ? std::stoul(which) : objects.size();
        if (i < objects.size()) return objects[i];
        *error = "object " + which + ": the scene has " + std::to_string(objects.size()) +
                 " materials and maps (0 to " + std::to_string(objects.size() - 1) + ")";
        return nullptr;
    }
    // All matches are collected, not just the first, so a name shared by objects 2 and 5 is
    // refused with "2, 5" in the message.
    std::vector<size_t> named;
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]->GetName().ToUTF8() == which) named.push_back(i);
    if (named.size() == 1) return objects[named[0]];
    if (named.empty()) {
        *error = "no object named \"" + which + "\" (plughost scene FILE lists them)";
    } else {
        std::string indices;
        for (size_t i : named) indices += (indices.empty() ? "" : ", ") + std::to_string(i);
        *error = "object \"" + which + "\" names several (" + indices + "): give its index";
    }
    return nullptr;
}

// One --set or --key's OBJECT.PARAM=VALUE applied at t, a key when asKey.
bool Apply(const std::vector<MtlBase*>& objects, const std::string& setting, TimeValue t,
           bool asKey, std::string* error) {
    // The first "=" ends the parameter name and the last dot before it starts it, so
    // "Wood.01.blur=a=b" gives object "Wood.01", parameter "blur" and value "a=b". An empty object
    // or parameter name is refused here; an empty value goes on to the setter.
    const size_t eq = setting.find('=');
    const size_t dot = eq == std::string::npos ? eq : setting.rfind('.', eq);
    if (eq == std::string::npos || dot == std::string::npos || dot == 0 || dot + 1 == eq) {
        *error = "\"" + setting + "\" must be OBJECT.PARAM=VALUE";
        return false;
    }
    MtlBase* object = FindObject(objects, setting.substr(0, dot), error);
    if (!object) return false;
    ParameterSetter setter(object);
    std::string warning;
    if (!setter.Add(setting.substr(dot + 1, eq - dot - 1), setting.substr(eq + 1), error,
                    &warning) ||
        !setter.Apply(t, asKey, error))
        return false;
    if (!warning.empty()) PrintLine("plughost scene: warning: " + warning);
    return true;
}

int RunScene(const SceneOptions& o) {
    std::string error;
    if (!o.output.empty() && !CheckOutputFile(Utf8Path(o.output), &error, OutputKind::SCENE))
        return Fail(error);
    // Declared before loaded, so it is destroyed after it; saving also asks it for the library of
    // each class.
    RenderHost host;
    if (!host.Start(&error)) return Fail(error);
    SceneLoadResult loaded = LoadSceneFile(Utf8Path(o.scene));
    if (!loaded.ok) return Fail("cannot load " + o.scene + ": " + loaded.error);
    // The loader keeps nothing of those objects, so the file written would lack them.
    if (const std::string missing = MissingClassesLine(loaded, o.scene); !missing.empty()) {
        if (!o.output.empty()) return Fail("cannot write " + o.output + ": " + missing);
        PrintLine("plughost scene: warning: " + missing + "; they are left out");
    }
    // Taken once, before any setting, so an index means the same object in every --set, every
    // --key and the listing.
    const std::vector<MtlBase*> objects = Objects(loaded.roots);
    for (const std::string& s : o.sets)
        if (!Apply(objects, s, 0, false, &error)) return Fail(error);
    for (const std::string& k : o.keys) {
        // Only the first colon separates the frame, so object names and values may contain colons:
        // "30:Wood.blur=1" sets a key one second in.
        const size_t colon = k.find(':');
        int frame = 0;
        if (colon == std::string::npos)
            return Fail("key \"" + k + "\" must be FRAME:OBJECT.PARAM=VALUE");
        if (!ParseFrame(k.substr(0, colon), frame, &error))
            return Fail("key \"" + k + "\": " + error);
        if (!Apply(objects, k.substr(colon + 1), FrameToTicks(frame), true, &error))
            return Fail("key \"" + k + "\": " + error);
    }
    // Runs after the settings, so the values shown include them.
    for (size_t i = 0; i < objects.size(); ++i) {
        std::cout << i << " " << ClassOf(objects[i]) << " \"" << objects[i]->GetName().ToUTF8()
                  << "\"\n";
        for (const std::string& line : ParameterValues(objects[i]))
            std::cout << "  " << line << "\n";
    }
    // Without an output name the changes show in the listing only and are then dropped.
    if (o.output.empty()) return 0;
    const SceneSaveResult saved =
        SaveSceneFile(Utf8Path(o.output), loaded.roots.List(),
                      [&host](const ClassDesc* cd) { return host.LibraryOf(cd); });
    if (!saved.ok) return Fail("cannot write " + o.output + ": " + saved.error);
    PrintLine("plughost scene: wrote " + o.output);
    return 0;
}

}  // namespace

void AddSceneCommand(CLI::App& app) {
    // Shared with the callback, because the parser fills these fields and runs the callback after
    // this function has returned.
    auto o = std::make_shared<SceneOptions>();
    CLI::App* cmd = app.add_subcommand(
        "scene",
        "List a scene file's materials and maps, set parameters and keys on them, write it");
    cmd->add_option("scene", o->scene, "Scene file to read (.drs)")->required();
    cmd->add_option("--set", o->sets, "OBJECT.PARAM=VALUE: OBJECT an index or a name as listed");
    cmd->add_option("--key", o->keys, "Animation key FRAME:OBJECT.PARAM=VALUE");
    cmd->add_option("-o,--output", o->output, "Scene file to write (.drs)");
    cmd->callback([o] {
        // Throwing is how a callback passes its exit status out through CLI11's parse.
        if (const int status = RunScene(*o); status != 0) throw CLI::RuntimeError(status);
    });
}
