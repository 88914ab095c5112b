// What the commands that load a scene file say of the classes it needs and no loaded
// library provides: a render refuses, a read or an edit warns once, a save refuses.
// Threads: any.
#pragma once
#include <hostapp/scenefile/scene_file.h>

#include <string>

// "scene.drs needs class "Grainfield" (texture map) from Grainfield.so, which no library in
// /opt/plughost/plugins provides"; empty when nothing is missing.
std::string MissingClassesLine(const SceneLoadResult& loaded, const std::string& scene);
