// Parses a preprocessed resource script: STRINGTABLE, DIALOG, DIALOGEX and
// BITMAP resources. Other resource types (VERSIONINFO, ICON, ...) are skipped.
#pragma once
#include <string>
#include <vector>

#include "preprocessor.h"
#include "resource_script.h"

namespace rc {

// resolveFile finds a file named by the script (bitmaps), or returns "".
struct ParseOptions {
    std::string scriptDir;
    const Preprocessor* files = nullptr;
};

ResourceScript ParseScript(const std::vector<Token>& tokens, const ParseOptions& options);

// Preprocesses and parses a script file; the entry point of the compiler.
ResourceScript CompileScript(const std::string& path, const std::vector<std::string>& includeDirs,
                             const std::vector<std::pair<std::string, std::string>>& defines = {});

}  // namespace rc
