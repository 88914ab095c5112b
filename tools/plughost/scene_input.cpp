/*
 * Turns a file name into loaded scene objects and finds those a command can edit or preview. A
 * name is first probed through the file system, so one that cannot be opened gets the system's
 * reason before the loader sees it, while the loader's own errors get another prefix. The loaded
 * roots are then walked as a reference graph to list materials and texture maps.
 */
#include "scene_input.h"

#include "render_command.h"

#include <hostapp/plugins/plugin_library.h>
#include <sdk/stdmat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <system_error>

namespace {

// The seen set drops duplicates and also ends the recursion on cyclic references. An object is
// pushed before its references are visited, so a material comes before the maps first reached
// through it.
void Collect(ReferenceTarget* t, std::set<ReferenceTarget*>& seen, std::vector<MtlBase*>& out) {
    if (!t || !seen.insert(t).second) return;
    const SClass_ID sc = t->SuperClassID();
    if (sc == MATERIAL_CLASS_ID || sc == TEXMAP_CLASS_ID) out.push_back(static_cast<MtlBase*>(t));
    for (int i = 0; i < t->NumRefs(); ++i) Collect(t->GetReference(i), seen, out);
}

// Why name cannot be opened for reading, in the system's words; empty when it can.
std::string WhyUnreadable(const std::string& name) {
    const std::filesystem::path file = Utf8Path(name);
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status))
        return std::make_error_code(std::errc::no_such_file_or_directory).message();
    if (std::filesystem::is_directory(status))
        return std::make_error_code(std::errc::is_a_directory).message();
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    // Cleared so that a value left by an earlier call is not reported as the reason for this open.
    // A stream that fails without setting errno gets the fixed text.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) return errno ? std::strerror(errno) : "cannot be opened";
    return {};
}

}  // namespace

bool IsSceneFileName(const std::string& text) {
    // A bare ".drs" has four characters and no name, so it is refused; "a.DRS" passes once
    // lowered.
    if (text.size() <= 4) return false;
    std::string ext = text.substr(text.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".drs";
}

SceneLoadResult ReadSceneFile(const std::string& name) {
    if (const std::string why = WhyUnreadable(name); !why.empty()) {
        SceneLoadResult refused;
        refused.error = "cannot read " + name + ": " + why;
        return refused;
    }
    SceneLoadResult loaded = LoadSceneFile(Utf8Path(name));
    if (!loaded.ok) loaded.error = "cannot load " + name + ": " + loaded.error;
    return loaded;
}

std::vector<MtlBase*> EditableObjects(const SceneRoots& roots) {
    std::set<ReferenceTarget*> seen;
    std::vector<MtlBase*> out;
    for (ReferenceTarget* r : roots.List()) Collect(r, seen, out);
    return out;
}

Mtl* SampleMaterial(MtlBase* object, std::string* error) {
    if (object->SuperClassID() != TEXMAP_CLASS_ID) return static_cast<Mtl*>(object);
    StdMat* standard = NewDefaultStdMat();
    if (!standard) {
        if (error) *error = "out of memory";
        return nullptr;
    }
    standard->SetSubTexmap(ID_DI, static_cast<Texmap*>(object));
    standard->EnableMap(ID_DI, TRUE);
    return standard;
}
