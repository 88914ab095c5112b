// plughost preview CLASS: a material-editor sample of one plug-in class (a texmap shown on a
// standard material's diffuse, or a material), parameters set by name, to PNG. A material
// with a sub-material slot can wrap the host's standard material (--wrap, --wrap-set), and
// any map slot of the class can take a texmap by class name or a PNG as a bitmap map (--map,
// --map-set). --frames N renders an animation, one numbered file per frame.
#pragma once
#include <CLI/CLI.hpp>

void AddPreviewCommand(CLI::App& app);
