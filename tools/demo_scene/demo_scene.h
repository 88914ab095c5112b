// What plughost's commands and the golden tests share: the host's classes and the plug-in
// libraries entered in the class directory, objects made by class name, and the built-in
// scenes.
// Threads: user-interface thread only.
#pragma once
#include <hostapp/plugins/plugin_library.h>
#include <hostapp/render/scene.h>
#include <sdk/imtl.h>

#include <memory>
#include <string>
#include <vector>

class RenderHost {
public:
    RenderHost() = default;
    // Drops the undo history first: it may keep objects of the libraries about to go.
    ~RenderHost();
    RenderHost(const RenderHost&) = delete;
    RenderHost& operator=(const RenderHost&) = delete;

    // Registers the host's own classes and loads every library in the plug-in folder; a
    // library that fails is reported in one line on the error stream and skipped.
    bool Start(std::string* error);
    // A new object of the class whose name (shown, non-localised or internal, any case) is
    // given, of superclass sclass (0 for any); null with a reason.
    ReferenceTarget* Create(const std::string& className, SClass_ID sclass, std::string* error);
    // The file name of the loaded library a class came from, empty for the host's classes;
    // valid while the host runs.
    std::string LibraryOf(const ClassDesc* cd) const;

private:
    PluginSet plugins_;
};

// The demo: a Grainfield-mapped ball on a ground plane under a shadowing light, a mirror
// showing a ball the camera does not see directly (Overcoat, ray-level band from 1), a ball
// with Grainfield bump, and a ball whose ray-traced shadows are off.
bool BuildDemoScene(RenderHost& host, render::Scene& scene, std::string* error);

// Reads the file of every bitmap map reachable from root; false naming the first file that
// is missing or no readable PNG.
bool CheckBitmaps(ReferenceTarget* root, TimeValue t, std::string* error);

// A material-editor sample: a sphere on a checkered background, lit from the front,
// carrying mtl.
void BuildPreviewScene(render::Scene& scene, Mtl* mtl);
