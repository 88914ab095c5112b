// The whole plughost program apart from main: its commands, --version, and the top that turns
// a refusal of the command line into one line and status 2, a refused value or file into one
// line and status 1 (command_failure.h has the rule), and an allocation failure into one line.
#pragma once

// What main returns for these arguments (argv[0] the program).
int RunPlughost(int argc, const char* const* argv);
// "plughost 1.0 (host release ..., API ..., SDK revision ...)".
const char* PlughostVersion();
