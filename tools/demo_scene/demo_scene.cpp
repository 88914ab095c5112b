/*
 * Fills the class directory, creates objects from it by class name, and puts together two fixed
 * scenes. Start comes before Create, which finds only classes that are registered. BuildDemoScene
 * gets its textures and utility materials through Create and sets their parameters by name,
 * stopping at the first failure with what it has added still in the scene; BuildPreviewScene needs
 * no host, as its material comes from the caller. CheckBitmaps is independent of the scenes and
 * walks the references below one object.
 */
#include "demo_scene.h"

#include "param_names.h"

#include <hostapp/core/ref_ptr.h>
#include <hostapp/core/class_directory.h>
#include <hostapp/render/mirror_mtl.h>
#include <hostapp/bitmap/picture_cache.h>
#include <sdk/bitmap.h>
#include <sdk/hold.h>
#include <sdk/stdmat.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <set>
#include <vector>

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// wanted must already be in lower case, since only the class's own name is folded here. A null
// name matches nothing.
bool NameMatches(const MCHAR* name, const std::string& wanted) {
    return name && Lower(MSTR(name).ToUTF8()) == wanted;
}

// Builds the mesh from the recipe and gives the node both. The node then moves into the scene, so
// the caller gets a reference to it and no ownership.
render::RenderNode& AddBall(render::Scene& s, const MCHAR* name, Point3 at, float radius,
                            Mtl* mtl) {
    render::MeshRecipe r{render::MeshRecipe::Sphere, radius, 0.0f, 48};
    auto node =
        std::make_unique<render::RenderNode>(name, std::make_shared<render::Mesh>(r.Build()), r);
    node->SetTransform({at, {}, {1, 1, 1}});
    return s.AddNode(std::move(node), mtl);
}

// Takes a whole transform where AddBall takes a position, because a plane may have to be turned:
// the mirror is stood up by a quarter turn, 1.5707964 radians.
render::RenderNode& AddPlane(render::Scene& s, const MCHAR* name, const render::NodeTransform& tm,
                             float w, float l, Mtl* mtl) {
    render::MeshRecipe r{render::MeshRecipe::Plane, w, l, 4};
    auto node =
        std::make_unique<render::RenderNode>(name, std::make_shared<render::Mesh>(r.Build()), r);
    node->SetTransform(tm);
    return s.AddNode(std::move(node), mtl);
}

StdMat* Matte(Color c) {
    StdMat* m = NewDefaultStdMat();
    if (m) m->SetDiffuse(c, 0);
    return m;
}

// Sets parameters by name at time 0.
bool Set(ReferenceTarget* t, std::initializer_list<std::pair<const char*, const char*>> values,
         std::string* error) {
    // Add only queues, so a bad name or value returns before Apply has touched the object.
    ParameterSetter setter(t);
    for (const auto& [name, value] : values)
        if (!setter.Add(name, value, error)) return false;
    return setter.Apply(0, false, error);
}

}  // namespace

// plugins_ is destroyed after this body has run, so the libraries are still held while the undo
// history lets go of its objects.
RenderHost::~RenderHost() { theHold.ResetAll(); }

bool RenderHost::Start(std::string* /*error*/) {
    RegisterClassDesc(GetStdMtlDesc());
    RegisterClassDesc(GetBitmapTexDesc());
    RegisterClassDesc(render::GetMirrorMtlDesc());
    RegisterClassDesc(render::GetRenderSceneDesc());
    // A skipped library does not make Start fail; its classes are then unknown to Create, which
    // reports them by name when they are asked for.
    for (const std::string& skipped : plugins_.LoadFolder(DefaultPluginFolder()))
        std::cerr << "plughost: skipped " << skipped << "\n";
    return true;
}

// The first class that fits, in directory order, decides the outcome: if it is a utility or
// creates nothing, no later class of the same name is tried.
ReferenceTarget* RenderHost::Create(const std::string& className, SClass_ID sclass,
                                    std::string* error) {
    const std::string wanted = Lower(className);
    for (ClassDesc* cd : AllClassDescs()) {
        // Tested before the names, so a class of another kind that shares the name is passed over
        // instead of ending the search.
        if (sclass != 0 && cd->SuperClassID() != sclass) continue;
        if (!NameMatches(cd->ClassName(), wanted) &&
            !NameMatches(cd->NonLocalizedClassName(), wanted) &&
            !NameMatches(cd->InternalName(), wanted))
            continue;
        if (cd->SuperClassID() == UTILITY_CLASS_ID) {
            // A utility is not a reference target; its objects are opened, not placed.
            if (error)
                *error =
                    "class \"" + className + "\" is a utility: open it with plughost clipboard";
            return nullptr;
        }
        // The cast relies on the utility check above, since a utility's object is no
        // ReferenceTarget.
        auto* obj = static_cast<ReferenceTarget*>(cd->Create(FALSE));
        if (!obj && error) *error = "class \"" + className + "\" could not create an object";
        return obj;
    }
    if (error) *error = "unknown class \"" + className + "\"";
    return nullptr;
}

// Compares descriptors by address, not by name, so two libraries with a class of the same name are
// told apart. Entries with takenBy set do not count.
std::string RenderHost::LibraryOf(const ClassDesc* cd) const {
    for (int i = 0; i < plugins_.NumLibraries(); ++i)
        for (const PluginClassInfo& info : plugins_.Library(i).Classes())
            if (info.desc == cd && !info.takenBy)
                return PathToUtf8(plugins_.Library(i).File().filename());
    return {};
}

namespace {

// Reads one bitmap map's file; false naming it when it is missing or no readable PNG.
bool CheckBitmap(BitmapTex* bm, TimeValue time, std::string* error) {
    Interval valid = FOREVER;
    bm->Update(time, valid);
    if (bm->GetBitmap(time)) return true;
    std::string file = MSTR(bm->GetMapName()).ToUTF8();
    // The loader's own reason comes first, then the map's last load result; an empty file name
    // overrides both in the message.
    const std::string reason = bitmap::BitmapLoadReason(bm);
    const std::string why = !reason.empty()                               ? reason
                            : bm->LastLoadResult() == BMMRES_FILENOTFOUND ? "no such file"
                                                                          : "not a readable PNG";
    if (error)
        *error = "cannot read bitmap \"" + file + "\": " + (file.empty() ? "no file name" : why);
    return false;
}

}  // namespace

// Depth first, references in order, with a stack of our own: a chain of maps as deep as a
// scene file allows must not cost the program's stack.
bool CheckBitmaps(ReferenceTarget* root, TimeValue t, std::string* error) {
    // A map shared by several materials is read once, and references that form a loop come to an
    // end.
    std::set<ReferenceTarget*> seen;
    std::vector<ReferenceTarget*> pending{root};
    while (!pending.empty()) {
        ReferenceTarget* target = pending.back();
        pending.pop_back();
        if (!target || !seen.insert(target).second) continue;
        // Both IDs must match before the cast to BitmapTex. A failed bitmap ends the walk, so
        // error names just one file.
        if (target->SuperClassID() == TEXMAP_CLASS_ID && target->ClassID() == BMTEX_CLASS_ID &&
            !CheckBitmap(static_cast<BitmapTex*>(target), t, error))
            return false;
        // Pushed in reverse because the stack pops the last one first: for references A and B, B
        // goes in before A and A is visited first. This decides which bad file is reported.
        for (int i = target->NumRefs() - 1; i >= 0; --i) pending.push_back(target->GetReference(i));
    }
    return true;
}

// Adds to the scene's lights and nodes without clearing them, so it expects an empty scene. Each
// Create or Set that fails has already written its reason to error.
bool BuildDemoScene(RenderHost& host, render::Scene& scene, std::string* error) {
    // The superclass passed to Create is what makes the downcast to Texmap valid; the lambda for
    // materials below relies on the same.
    auto texmap = [&](const char* name) {
        return static_cast<Texmap*>(host.Create(name, TEXMAP_CLASS_ID, error));
    };
    auto utility = [&] {
        return static_cast<Mtl*>(host.Create("Utility Material", MATERIAL_CLASS_ID, error));
    };

    scene.camera.position = Point3(0.0f, -150.0f, 62.0f);
    scene.camera.target = Point3(0.0f, 0.0f, 14.0f);
    scene.camera.fovDegrees = 55.0f;
    scene.background.color1 = Color(0.55f, 0.65f, 0.8f);
    scene.ambient = Color(0.08f, 0.08f, 0.1f);
    scene.lights.push_back({Point3(-90.0f, -110.0f, 150.0f), Color(1.0f, 0.97f, 0.9f), 1.0f, true});

    AddPlane(scene, _M("Ground"), {}, 400.0f, 400.0f, Matte(Color(0.75f, 0.72f, 0.68f)));

    // Grainfield-mapped ball, fractal noise between two colours.
    Texmap* grain = texmap("Grainfield");
    if (!grain) return false;
    StdMat* grainMtl = Matte(Color(1, 1, 1));
    grainMtl->SetSubTexmap(ID_DI, grain);
    grainMtl->EnableMap(ID_DI, TRUE);
    // NoiseType 1 is Fractal, the second label in the parameter table. It is clicked on the
    // texture's panel after the other four values have gone into its parameter block.
    if (!Set(grain,
             {{"NoiseType", "1"},
              {"NoiseSize", "9"},
              {"Color1", "0.1,0.25,0.6"},
              {"Color2", "0.95,0.85,0.3"},
              {"Levels", "4"}},
             error))
        return false;
    // The centre's height equals the radius, 20 here, so the ball rests on the ground at height 0.
    // The other balls follow the same rule; change both numbers together.
    AddBall(scene, _M("Grain Ball"), Point3(-38.0f, -10.0f, 20.0f), 20.0f, grainMtl);

    // Ball with Grainfield bump through the utility material.
    Mtl* bumpy = utility();
    if (!bumpy) return false;
    Texmap* bump = texmap("Grainfield");
    if (!bump) return false;
    bumpy->SetSubMtl(0, Matte(Color(0.85f, 0.3f, 0.25f)));
    bumpy->SetSubTexmap(0, bump);
    // The bump texture and the material are separate objects, so each needs its own Set. SubMtlOn
    // and BumpOn switch on the two slots filled just above.
    if (!Set(bump, {{"NoiseType", "2"}, {"NoiseSize", "5"}}, error) ||
        !Set(bumpy, {{"SubMtlOn", "1"}, {"BumpOn", "1"}, {"BumpAmount", "0.4"}}, error))
        return false;
    AddBall(scene, _M("Bump Ball"), Point3(4.0f, 5.0f, 16.0f), 16.0f, bumpy);

    // Ball that casts no ray-traced shadow.
    Mtl* noShadow = utility();
    if (!noShadow) return false;
    noShadow->SetSubMtl(0, Matte(Color(0.3f, 0.75f, 0.35f)));
    if (!Set(noShadow, {{"SubMtlOn", "1"}, {"RTShadows", "0"}}, error)) return false;
    AddBall(scene, _M("No Shadow Ball"), Point3(40.0f, -30.0f, 14.0f), 14.0f, noShadow);

    // Mirror at the back, and a ball only reflections see (ray-level band 1 to 100).
    AddPlane(scene, _M("Mirror"), {{10.0f, 70.0f, 40.0f}, {1.5707964f, 0.0f, 0.35f}, {1, 1, 1}},
             150.0f, 80.0f, MakeRef<render::MirrorMtl>().release());
    Mtl* hidden = utility();
    if (!hidden) return false;
    hidden->SetSubMtl(0, Matte(Color(0.95f, 0.55f, 0.1f)));
    // Only the low end of the band is set; the upper end stays at the value the new material came
    // with.
    if (!Set(hidden, {{"SubMtlOn", "1"}, {"RayLevelLow", "1"}}, error)) return false;
    AddBall(scene, _M("Reflected Ball"), Point3(30.0f, 30.0f, 12.0f), 12.0f, hidden);
    return true;
}

void BuildPreviewScene(render::Scene& scene, Mtl* mtl) {
    scene.camera.position = Point3(0.0f, -100.0f, 0.0f);
    scene.camera.target = Point3(0.0f, 0.0f, 0.0f);
    // At distance 100 a 30 degree view reaches about 27 units to each side, so the ball of radius
    // 20 fits with a margin.
    scene.camera.fovDegrees = 30.0f;
    scene.background = {Color(0.15f, 0.15f, 0.15f), Color(0.55f, 0.55f, 0.55f), 8};
    scene.ambient = Color(0.1f, 0.1f, 0.1f);
    scene.lights.push_back({Point3(-40.0f, -100.0f, 40.0f), Color(1, 1, 1), 1.0f, true});
    AddBall(scene, _M("Sample"), Point3(0, 0, 0), 20.0f, mtl);
}
