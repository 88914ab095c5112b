// plughost edit CLASS | SCENE --object N: the plug-ins' panels on a real screen. The
// Windows build opens a main window holding a material editor with the object's panel (or,
// for the Swatch Bin, the Utilities panel with the utility open and a material editor
// beside it whose map buttons hold maps to drag) and a small preview redrawn after each
// change, and runs until the user closes the main window: Ctrl+Z and Ctrl+Y undo and redo,
// --save writes the edited object to a scene file at the end, and the values (or the
// clipboard's slots) are listed on standard output. --layout lists every control's place
// on the screen once the windows are up, for a program that acts on them. A build without
// a screen (native Linux) refuses in one line, naming the command that runs the Windows
// build under Wine.
#pragma once
#include <CLI/CLI.hpp>

void AddEditCommand(CLI::App& app);
