// The subcommands of plughost: each adds itself to the application with its options and
// its action. A failing action ends the program with CLI::RuntimeError(status).
#pragma once
#include <CLI/CLI.hpp>

// info [--json] [paths...]: what each plug-in library tells the host.
void AddInfoCommand(CLI::App& app);

// params CLASS [--json]: the parameters a user can set on the class, and its map slots.
void AddParamsCommand(CLI::App& app);
