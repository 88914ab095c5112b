// The script's tokens after C-style preprocessing: #include (a script's own
// headers; the platform's headers are built in), #define / #undef of object-like
// macros, #if / #ifdef / #ifndef / #elif / #else / #endif, #pragma code_page.
// Headers (.h) contribute only their directives, as with the platform's compiler.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace rc {

struct Token {
    enum class Kind { Identifier, Number, String, Punct, End };
    Kind kind = Kind::End;
    std::string text;     // spelling; for strings the raw bytes between the quotes
    std::u16string wide;  // decoded text of a string
    std::int64_t number = 0;
    SourcePosition where;
};

class Preprocessor {
public:
    explicit Preprocessor(std::vector<std::string> includeDirs);

    void Define(const std::string& name, const std::string& value);
    // Tokens of the whole script, macros expanded, ending with one End token.
    std::vector<Token> Run(const std::string& scriptPath);
    // Every file read (the script first), for the build's dependency tracking.
    const std::vector<std::string>& FilesRead() const { return filesRead_; }
    // The file a script names: an absolute name as it is, any other first from fromDir when
    // quoted, then in the include folders; empty when none of them is a regular file.
    std::string FindFile(const std::string& name, const std::string& fromDir, bool quoted) const;

private:
    struct Macro {
        std::string body;
        SourcePosition where;
        bool functionLike = false;
    };
    struct Conditional {
        bool active;  // this branch is being read
        bool taken;   // some branch of this #if was taken
        bool parentActive;
    };

    void ProcessFile(const std::string& path, int depth);
    void Directive(const std::string& line, const SourcePosition& where, const std::string& dir,
                   std::vector<Conditional>& stack, int depth);
    // #if, #ifdef, #ifndef, #elif, #else and #endif, on the stack of open conditionals.
    void ConditionalDirective(const std::string& name, const std::string& rest,
                              const SourcePosition& where, std::vector<Conditional>& stack);
    void DefineDirective(const std::string& rest, const SourcePosition& where);
    // Reads the file named, found from dir and then the include folders, where it stands.
    void IncludeDirective(const std::string& rest, const SourcePosition& where,
                          const std::string& dir, int depth);
    // #pragma code_page(N); other pragmas are ignored.
    void PragmaDirective(const std::string& rest, const SourcePosition& where);
    bool EvaluateCondition(const std::string& expression, const SourcePosition& where);
    std::vector<Token> Tokenize(const std::string& text, const SourcePosition& where) const;
    void ExpandInto(const std::vector<Token>& tokens, std::vector<Token>& out,
                    std::set<std::string>& expanding) const;

    std::vector<std::string> includeDirs_;
    std::map<std::string, Macro> macros_;
    std::vector<Token> tokens_;
    std::vector<std::string> filesRead_;
    int codePage_;
};

}  // namespace rc
