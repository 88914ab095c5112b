// plughost clipboard: opens the Swatch Bin utility (and its floater when a slot of the
// floater is named), drops the maps the user names into its slots, and reports what
// each of the fifteen slots holds, one line per slot.
#pragma once
#include <CLI/CLI.hpp>
#include <windows.h>

#include <ostream>

void AddClipboardCommand(CLI::App& app);

// Also for plughost edit: the Swatch Bin's floater among this thread's visible windows (null
// while it is closed; another program's on the same desktop never), and the slots' listing,
// "slot N: CAPTION" a line, from the rollup's slot buttons (0 to 9) and the floater's
// (10 to 14).
HWND FindSwatchBinFloater();
void PrintClipboardSlots(HWND rollup, HWND floater, std::ostream& out);
