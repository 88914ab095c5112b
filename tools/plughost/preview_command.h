// plughost preview CLASS: a material-editor sample of one plug-in class (a texmap shown on a
// standard material's diffuse, or a material), parameters set by name, to PNG; --frames N
// renders an animation, one numbered file per frame.
#pragma once
#include <CLI/CLI.hpp>

void AddPreviewCommand(CLI::App& app);
