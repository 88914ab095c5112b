// libFuzzer target: any byte string loaded as a scene with the host's and the real plug-ins'
// classes registered; a loaded render scene is rendered small, then everything is freed.
#include "plugin_scene.h"

#include <hostapp/render/renderer.h>
#include <hostapp/scenefile/scene_file.h>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!StartPluginHost()) {
        std::fprintf(stderr, "no plug-in libraries: set DROX_PLUGIN_DIR\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SceneLoadResult r = LoadScene(data, size);
    if (!r.ok) return 0;
    for (ReferenceTarget* root : r.roots.List()) {
        if (!root || root->SuperClassID() != REF_TARGET_CLASS_ID ||
            !(root->ClassID() == render::RENDER_SCENE_CLASS_ID))
            continue;
        render::RenderSettings settings;
        settings.width = 8;
        settings.height = 6;
        settings.threads = 1;
        settings.maxRayLevel = 2;
        render::Image image;
        std::string error;
        render::Render(*static_cast<render::Scene*>(root), settings, image, nullptr, &error);
    }
    return 0;
}
