// Errors of the resource compiler: the first one stops compilation.
#pragma once
#include <stdexcept>
#include <string>

namespace rc {

struct SourcePosition {
    std::string file;
    int line = 0;
};

class CompileError : public std::runtime_error {
public:
    CompileError(const SourcePosition& where, const std::string& message)
        : std::runtime_error(where.file + ":" + std::to_string(where.line) +
                             ": error: " + message) {}
};

}  // namespace rc
