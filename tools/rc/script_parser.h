// Parses a preprocessed resource script: STRINGTABLE, DIALOG, DIALOGEX and
// BITMAP resources. Other resource types (VERSIONINFO, ICON, ...) are skipped.
#pragma once
#include <string>
#include <vector>

#include "preprocessor.h"
#include "resource_script.h"

namespace rc {

// A file the script names (a bitmap) is looked for from scriptDir and then in the include
// folders of files; with no preprocessor the name is taken as it stands.
struct ParseOptions {
    std::string scriptDir;
    const Preprocessor* files = nullptr;
};

ResourceScript ParseScript(const std::vector<Token>& tokens, const ParseOptions& options);

// Preprocesses and parses a script file; the entry point of the compiler.
ResourceScript CompileScript(const std::string& path, const std::vector<std::string>& includeDirs,
                             const std::vector<std::pair<std::string, std::string>>& defines = {});

}  // namespace rc
