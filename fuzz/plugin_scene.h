// What the plug-in scene fuzzer and its seed writer share: the host's own classes and the
// plug-in libraries of the build entered in the class directory.
#pragma once
#include <hostapp/core/class_directory.h>
#include <hostapp/plugins/plugin_library.h>
#include <hostapp/render/mirror_mtl.h>
#include <hostapp/render/scene.h>
#include <sdk/bitmap.h>
#include <sdk/stdmat.h>

#include <cstdio>
#include <cstdlib>

// The plug-in folder: DROX_PLUGIN_DIR, else "plugins" beside the program. Once per process;
// the libraries stay loaded until it ends.
inline bool StartPluginHost() {
    static PluginSet* plugins = nullptr;
    if (plugins) return true;
    RegisterClassDesc(GetStdMtlDesc());
    RegisterClassDesc(GetBitmapTexDesc());
    RegisterClassDesc(render::GetMirrorMtlDesc());
    RegisterClassDesc(render::GetRenderSceneDesc());
    plugins = new PluginSet();
    const char* dir = std::getenv("DROX_PLUGIN_DIR");
    for (const std::string& skipped :
         plugins->LoadFolder(dir ? std::filesystem::path(dir) : DefaultPluginFolder()))
        std::fprintf(stderr, "skipped %s\n", skipped.c_str());
    return plugins->NumLibraries() > 0;
}
