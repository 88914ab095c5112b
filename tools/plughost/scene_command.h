// plughost scene FILE: reads a scene file, lists its materials and maps (index, class, name,
// parameters), sets parameters (--set OBJECT.PARAM=VALUE) and animation keys (--key
// FRAME:OBJECT.PARAM=VALUE) on any of them, and with -o writes the scene to another file.
// OBJECT is the index the listing gives or the object's name; PARAM a name as params lists
// it, checked as preview checks them.
#pragma once
#include <CLI/CLI.hpp>

void AddSceneCommand(CLI::App& app);
