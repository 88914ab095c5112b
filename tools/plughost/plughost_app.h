// The whole plughost program apart from main: its commands, --version, and the top that turns
// a parse error into CLI11's message and an allocation failure into one line, each with a
// non-zero status.
#pragma once

// What main returns for these arguments (argv[0] the program).
int RunPlughost(int argc, const char* const* argv);
// "plughost 1.0 (host release ..., API ..., SDK revision ...)".
const char* PlughostVersion();
