// plughost clipboard: opens the Swatch Bin utility (and its floater when a slot of the
// floater is named), drops the maps the user names into its slots, and reports what
// each of the fifteen slots holds, one line per slot.
#pragma once
#include <CLI/CLI.hpp>

void AddClipboardCommand(CLI::App& app);
