// Writes seed scenes for the plug-in scene fuzzer: material-editor previews of the
// plug-ins' classes (a sphere on a checkered background, lit from the front) saved by
// the host's own saver.
#include "plugin_scene.h"

#include <hostapp/core/ref_ptr.h>
#include <hostapp/scenefile/scene_file.h>
#include <sdk/imtl.h>

#include <memory>
#include <string>

namespace {

// After the plug-in host has started, main assembles materials from plug-in and built-in classes
// and passes each to SavePreview, which puts it on a sphere in a fresh scene and saves that scene.
// The host must start first, because Make finds plug-in classes through their registered
// descriptors. A failed save does not stop the later ones; it only turns the exit status to 1.
constexpr Class_ID kGrainfield(0x7C904D20, 0x05233275);
constexpr Class_ID kOvercoat(0x624D6FC7, 0x11B75EC3);

// Gives null when no descriptor matches. Create returns an untyped pointer, so it is taken as an
// Animatable and then narrowed to T. Neither cast checks anything: T must be the kind that sc
// names.
template <class T>
T* Make(SClass_ID sc, Class_ID id) {
    ClassDesc* cd = FindClassDesc(sc, id);
    return cd ? static_cast<T*>(static_cast<Animatable*>(cd->Create(FALSE))) : nullptr;
}

bool SavePreview(const std::string& file, Mtl* mtl) {
    RefPtr<render::Scene> scene = MakeRef<render::Scene>();
    scene->camera.position = Point3(0, -60, 0);
    scene->background = {Color(0.2f, 0.2f, 0.2f), Color(0.6f, 0.6f, 0.6f), 4};
    render::PointLight light;
    light.position = Point3(-30, -60, 30);
    scene->lights.push_back(light);
    // The recipe is used twice: Build makes the mesh from it, and the node also receives the
    // recipe itself.
    render::MeshRecipe r{render::MeshRecipe::Sphere, 20.0f, 0.0f, 8};
    scene->AddNode(std::make_unique<render::RenderNode>(
                       _M("Sample"), std::make_shared<render::Mesh>(r.Build()), r),
                   mtl);
    render::MeshRecipe p{render::MeshRecipe::Plane, 80.0f, 80.0f, 1};
    scene->AddNode(std::make_unique<render::RenderNode>(
                       _M("Ground"), std::make_shared<render::Mesh>(p.Build()), p),
                   NewDefaultStdMat());
    SceneSaveResult saved = SaveSceneFile(file, {scene.get()});
    // The result carries its own status and error text, so the scene can be released before they
    // are read.
    scene.reset();
    if (!saved.ok) std::fprintf(stderr, "%s: %s\n", file.c_str(), saved.error.c_str());
    return saved.ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_plugin_seeds <dir>\n");
        return 2;
    }
    if (!StartPluginHost()) {
        std::fprintf(stderr, "no plug-in libraries: set DROX_PLUGIN_DIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    bool ok = true;

    StdMat* grain = NewDefaultStdMat();
    grain->SetSubTexmap(ID_DI, Make<Texmap>(TEXMAP_CLASS_ID, kGrainfield));
    ok &= SavePreview(dir + "/preview_grainfield.drxs", grain);

    // The finished chain is over, then under as its sub-material, then a in the diffuse slot, with
    // b and the bitmap in a's slots 0 and 1. A third Grainfield sits in over's own map slot, so
    // the file nests maps at several depths.
    auto* a = Make<Texmap>(TEXMAP_CLASS_ID, kGrainfield);
    auto* b = Make<Texmap>(TEXMAP_CLASS_ID, kGrainfield);
    auto* bitmap = static_cast<BitmapTex*>(GetBitmapTexDesc()->Create(FALSE));
    bitmap->SetMapName(_M("missing.png"), false);
    a->SetSubTexmap(0, b);
    a->SetSubTexmap(1, bitmap);
    auto* over = Make<Mtl>(MATERIAL_CLASS_ID, kOvercoat);
    StdMat* under = NewDefaultStdMat();
    under->SetSubTexmap(ID_DI, a);
    over->SetSubMtl(0, under);
    over->SetSubTexmap(0, Make<Texmap>(TEXMAP_CLASS_ID, kGrainfield));
    ok &= SavePreview(dir + "/preview_overcoat.drxs", over);

    // The mirror material comes straight from a host descriptor, so it needs no lookup by class
    // ID.
    ok &= SavePreview(dir + "/preview_mirror.drxs",
                      static_cast<Mtl*>(render::GetMirrorMtlDesc()->Create(FALSE)));
    return ok ? 0 : 1;
}
