/*
 * Turns a script and the files it includes into one flat list of tokens with macros expanded. Run
 * hands the script to ProcessFile, which strips comments, joins continued lines, and then either
 * passes a # line to Directive or tokenizes and expands the line into tokens_. An #include comes
 * back into ProcessFile, so macros_, tokens_ and filesRead_ grow across files in reading order,
 * while the #if stack belongs to one file. Strings are decoded while tokenizing, which makes the
 * code page in force at that moment matter. Errors are thrown as CompileError with a position and
 * end the run.
 */
#include "preprocessor.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "text_encoding.h"
#include "windows_constants.h"

namespace rc {
namespace {

namespace fs = std::filesystem;

// The script itself is depth 0, so a file at depth 32 is still read but may not include another.
// This turns a header that includes itself into an error instead of a stack overflow.
constexpr int kMaxIncludeDepth = 32;

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\f\v");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\f\v");
    return s.substr(b, e - b + 1);
}

// Decides by extension, case-sensitively, whether ProcessFile obeys just the directives of a file
// and drops its other lines, since C declarations mean nothing in a script.
bool IsHeader(const std::string& path) {
    const auto ext = fs::path(path).extension().string();
    return ext == ".h" || ext == ".hh" || ext == ".hpp" || ext == ".c";
}

// Comments become spaces, their newlines kept so that line numbers stay right.
std::string WithoutComments(const std::string& text, bool header) {
    // A state machine over the characters: strings have a state of their own so that the slashes
    // in "a//b" are not taken for a comment.
    std::string clean;
    clean.reserve(text.size());
    enum class State { Code, String, Char, LineComment, BlockComment } state = State::Code;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (state) {
            case State::Code:
                if (c == '/' && next == '/') {
                    state = State::LineComment;
                    ++i;
                } else if (c == '/' && next == '*') {
                    state = State::BlockComment;
                    clean += ' ';
                    ++i;
                } else {
                    if (c == '"') state = State::String;
                    // In a header the character '"' must not open a string, or the rest of the
                    // line would be read in the wrong state.
                    if (c == '\'' && header) state = State::Char;
                    clean += c;
                }
                break;
            case State::String:
                clean += c;
                if (c == '\\' && next != '\n' && next != '\0') {
                    clean += next;
                    ++i;
                } else if (c == '"') {
                    // A doubled quote is a quote inside the string, so both characters are copied
                    // and the string goes on.
                    if (next == '"') {
                        clean += next;
                        ++i;
                    } else {
                        state = State::Code;
                    }
                } else if (c == '\n') {
                    // An unclosed quote ends with its line, so comments on later lines are still
                    // recognised.
                    state = State::Code;
                }
                break;
            case State::Char:
                clean += c;
                if (c == '\\' && next != '\0') {
                    clean += next;
                    ++i;
                } else if (c == '\'' || c == '\n') {
                    state = State::Code;
                }
                break;
            case State::LineComment:
                if (c == '\n') {
                    clean += c;
                    state = State::Code;
                }
                break;
            case State::BlockComment:
                if (c == '*' && next == '/') {
                    state = State::Code;
                    ++i;
                } else if (c == '\n') {
                    clean += c;
                }
                break;
        }
    }
    return clean;
}

// One entry per line with its number, a line ending in a backslash joined with the next.
std::vector<std::pair<int, std::string>> JoinContinuedLines(const std::string& clean) {
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(clean);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const int first = number;
        std::string joined;
        while (!line.empty() && (line.back() == '\\' || (line.back() == '\r' && line.size() > 1 &&
                                                         line[line.size() - 2] == '\\'))) {
            // Erasing from the last backslash also removes a carriage return behind it, so files
            // with CRLF endings join the same way.
            line.erase(line.find_last_of('\\'));
            joined += line;
            if (!std::getline(in, line)) {
                // At the end of the text a failed getline can leave the line untouched, and
                // without the clear it would be appended a second time below.
                line.clear();
                break;
            }
            ++number;
        }
        joined += line;
        if (!joined.empty() && joined.back() == '\r') joined.pop_back();
        lines.emplace_back(first, joined);
    }
    return lines;
}

// The script's logical lines, each with the number of its first line.
std::vector<std::pair<int, std::string>> LogicalLines(const std::string& text, bool header) {
    return JoinContinuedLines(WithoutComments(text, header));
}

// Script strings: "" is a quote; C escapes; bytes decoded by the code page.
std::u16string DecodeString(const std::string& raw, bool wide, int codePage,
                            const SourcePosition& where) {
    // Plain bytes gather in pending and are decoded together, because a UTF-8 character spans
    // several bytes and can't be decoded one byte at a time.
    std::u16string out;
    std::string pending;
    auto flush = [&] {
        try {
            out += DecodeToUtf16(pending, codePage);
        } catch (const std::invalid_argument& e) {
            throw CompileError(where, std::string("string: ") + e.what());
        }
        pending.clear();
    };
    auto emitUnit = [&](unsigned value) {
        // In an L string an escape is a UTF-16 code unit and bypasses the code page; otherwise it
        // is one more byte to decode. Under code page 1252, "\x80" gives U+20AC but L"\x80" gives
        // U+0080. The flush comes first so that the text before the escape stays before it.
        if (wide) {
            flush();
            out.push_back(static_cast<char16_t>(value));
        } else {
            pending.push_back(static_cast<char>(value & 0xFF));
        }
    };
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"' && i + 1 < raw.size() && raw[i + 1] == '"') {
            pending += '"';
            ++i;
            continue;
        }
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 >= raw.size()) {
            pending += c;
            continue;
        }
        const char e = raw[++i];
        switch (e) {
            case 'n': emitUnit('\n'); break;
            case 'r': emitUnit('\r'); break;
            case 't': emitUnit('\t'); break;
            case 'a': emitUnit('\a'); break;
            case 'b': emitUnit('\b'); break;
            case 'f': emitUnit('\f'); break;
            case 'v': emitUnit('\v'); break;
            case '\\': emitUnit('\\'); break;
            case '"': emitUnit('"'); break;
            case '\'': emitUnit('\''); break;
            case 'x':
            case 'X': {
                unsigned value = 0;
                int digits = 0;
                // The limit decides where the escape ends: "\x41BC" is the byte 0x41 followed by
                // the text BC, while L"\x41BC" is the single unit 0x41BC.
                const int maxDigits = wide ? 4 : 2;
                while (digits < maxDigits && i + 1 < raw.size() &&
                       std::isxdigit(static_cast<unsigned char>(raw[i + 1]))) {
                    const char h = raw[++i];
                    value = value * 16 +
                            static_cast<unsigned>(
                                std::isdigit(static_cast<unsigned char>(h))
                                    ? h - '0'
                                    : std::tolower(static_cast<unsigned char>(h)) - 'a' + 10);
                    ++digits;
                }
                emitUnit(value);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    // Up to three octal digits: "\101" is 1*64 + 0*8 + 1 = 65, an A. In a narrow
                    // string emitUnit keeps the low eight bits.
                    unsigned value = static_cast<unsigned>(e - '0');
                    int digits = 1;
                    while (digits < 3 && i + 1 < raw.size() && raw[i + 1] >= '0' &&
                           raw[i + 1] <= '7') {
                        value = value * 8 + static_cast<unsigned>(raw[++i] - '0');
                        ++digits;
                    }
                    emitUnit(value);
                } else {
                    // An unknown escape keeps its backslash, so "\q" stays two characters.
                    pending += '\\';
                    pending += e;
                }
        }
    }
    flush();
    return out;
}

// Reads a C integer with any U and L suffixes: "10L" is 10, "0x1F" is 31 and "017" is 15. A digit
// outside the base, as in "08", is an error. The result lies between 0 and 0xFFFFFFFF; a minus
// sign is a token of its own and never reaches this function.
std::int64_t ParseNumber(const std::string& spelling, const SourcePosition& where) {
    std::string digits = spelling;
    while (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l' ||
                               digits.back() == 'U' || digits.back() == 'u')) {
        digits.pop_back();
    }
    int base = 10;
    std::size_t start = 0;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        start = 2;
    } else if (digits.size() > 1 && digits[0] == '0') {
        base = 8;
        start = 1;
    }
    std::int64_t value = 0;
    for (std::size_t i = start; i < digits.size(); ++i) {
        const auto ch = static_cast<unsigned char>(digits[i]);
        // 99 exceeds every base, so a character that is no digit fails the same test as a digit
        // too large.
        int d = std::isdigit(ch) ? ch - '0' : std::isxdigit(ch) ? std::tolower(ch) - 'a' + 10 : 99;
        if (d >= base) throw CompileError(where, "bad number '" + spelling + "'");
        value = value * base + d;
        // Checked after each digit, so the 64-bit value can't overflow however long the spelling
        // is.
        if (value > 0xFFFFFFFFLL)
            throw CompileError(where, "number out of range '" + spelling + "'");
    }
    return value;
}

// #if expressions, with C's operators and precedence.
class ConditionEvaluator {
public:
    // The tokens must end with an End token: Peek doesn't check bounds, and no method steps past
    // End. They are held by reference and must outlive the evaluator.
    ConditionEvaluator(const std::vector<Token>& tokens, const SourcePosition& where)
        : tokens_(tokens), where_(where) {}
    // A complete expression has to use up the tokens, so "1 2" is refused instead of counting as
    // 1.
    std::int64_t Evaluate() {
        const auto v = LogicalOr();
        if (Peek().kind != Token::Kind::End) Fail("unexpected '" + Peek().text + "'");
        return v;
    }

private:
    const Token& Peek() const { return tokens_[pos_]; }
    bool Accept(const char* op) {
        if (Peek().kind == Token::Kind::Punct && Peek().text == op) {
            ++pos_;
            return true;
        }
        return false;
    }
    [[noreturn]] void Fail(const std::string& msg) const {
        throw CompileError(where_, "#if: " + msg);
    }

    // Each level of precedence is a method that calls the next tighter one for its operands. The
    // right operand is parsed on the left side of ||, since C++ would otherwise skip the call when
    // v is already true and leave its tokens unread.
    std::int64_t LogicalOr() {
        auto v = LogicalAnd();
        while (Accept("||")) v = (LogicalAnd() != 0) || (v != 0);
        return v;
    }
    // The operand is parsed first here too, or a false v would leave the right side's tokens in
    // the input.
    std::int64_t LogicalAnd() {
        auto v = BitOr();
        while (Accept("&&")) v = (BitOr() != 0) && (v != 0);
        return v;
    }
    std::int64_t BitOr() {
        auto v = BitXor();
        while (Accept("|")) v |= BitXor();
        return v;
    }
    std::int64_t BitXor() {
        auto v = BitAnd();
        while (Accept("^")) v ^= BitAnd();
        return v;
    }
    std::int64_t BitAnd() {
        auto v = Equality();
        while (Accept("&")) v &= Equality();
        return v;
    }
    std::int64_t Equality() {
        auto v = Relational();
        for (;;) {
            if (Accept("=="))
                v = v == Relational();
            else if (Accept("!="))
                v = v != Relational();
            else
                return v;
        }
    }
    // Accept compares the whole token, and Tokenize has already made "<=" one token, so the order
    // of these tests doesn't matter. The loop groups from the left: 5 > 3 > 1 is 1 > 1, which is
    // 0.
    std::int64_t Relational() {
        auto v = Shift();
        for (;;) {
            if (Accept("<="))
                v = v <= Shift();
            else if (Accept(">="))
                v = v >= Shift();
            else if (Accept("<"))
                v = v < Shift();
            else if (Accept(">"))
                v = v > Shift();
            else
                return v;
        }
    }
    // The mask keeps the count between 0 and 63, as a shift by the full width or more is undefined
    // in C++; a count of 64 therefore shifts by 0.
    std::int64_t Shift() {
        auto v = Additive();
        for (;;) {
            if (Accept("<<"))
                v <<= (Additive() & 63);
            else if (Accept(">>"))
                v >>= (Additive() & 63);
            else
                return v;
        }
    }
    std::int64_t Additive() {
        auto v = Multiplicative();
        for (;;) {
            if (Accept("+"))
                v += Multiplicative();
            else if (Accept("-"))
                v -= Multiplicative();
            else
                return v;
        }
    }
    std::int64_t Multiplicative() {
        auto v = Unary();
        for (;;) {
            if (Accept("*")) {
                v *= Unary();
            } else if (Accept("/") || Accept("%")) {
                // The operator has to be looked up before Unary moves pos_ past its operand.
                const bool divide = tokens_[pos_ - 1].text == "/";
                const auto d = Unary();
                if (d == 0) Fail("division by zero");
                v = divide ? v / d : v % d;
            } else {
                return v;
            }
        }
    }
    // Recursing into itself lets prefix operators stack and bind tighter than binary ones: !0 == 1
    // is (!0) == 1, which is 1. An empty #if reaches the last line and fails there.
    std::int64_t Unary() {
        if (Accept("!")) return Unary() == 0;
        if (Accept("~")) return ~Unary();
        if (Accept("-")) return -Unary();
        if (Accept("+")) return Unary();
        if (Accept("(")) {
            const auto v = LogicalOr();
            if (!Accept(")")) Fail("missing ')'");
            return v;
        }
        const Token& t = Peek();
        if (t.kind == Token::Kind::Number) {
            ++pos_;
            return t.number;
        }
        if (t.kind == Token::Kind::Identifier) {  // undefined names are 0, as in C
            ++pos_;
            return 0;
        }
        Fail("expected a value");
    }

    const std::vector<Token>& tokens_;
    SourcePosition where_;
    std::size_t pos_ = 0;
};

}  // namespace

Preprocessor::Preprocessor(std::vector<std::string> includeDirs)
    : includeDirs_(std::move(includeDirs)), codePage_(kCodePageWestern) {
    // Built-in constants are stored as decimal text, so they expand like a script's own macros and
    // a later #define or #undef can replace or remove them.
    for (const auto& constant : WindowsConstants()) {
        macros_[constant.name] = Macro{std::to_string(constant.value), {"<built-in>", 0}, false};
    }
    // RC_INVOKED is the customary sign by which headers hide C declarations from a resource
    // compiler, and _WIN32 selects their Windows branches even when the tool runs elsewhere.
    macros_["RC_INVOKED"] = Macro{"1", {"<built-in>", 0}, false};
    macros_["_WIN32"] = Macro{"1", {"<built-in>", 0}, false};
}

// Has to be called before Run to affect it. It replaces a built-in of the same name, and the value
// is not tokenized until the macro is used.
void Preprocessor::Define(const std::string& name, const std::string& value) {
    macros_[name] = Macro{value, {"<command line>", 0}, false};
}

// A quoted name is looked for beside the including file first, then in includeDirs_ in order; a
// name in <> skips the first step. The first match wins, and an empty result means not found.
// Paths are normalised, so "sub/../b.h" is reported as "b.h".
std::string Preprocessor::FindFile(const std::string& name, const std::string& fromDir,
                                   bool quoted) const {
    // Only a regular file is found; a name the system cannot even look up (too long, say)
    // is simply not found, so the caller reports it at its position.
    auto isFile = [](const fs::path& candidate) {
        std::error_code ec;
        return fs::is_regular_file(candidate, ec);
    };
    const fs::path p(name);
    if (p.is_absolute()) return isFile(p) ? name : std::string();
    if (quoted && isFile(fs::path(fromDir) / p))
        return (fs::path(fromDir) / p).lexically_normal().string();
    for (const auto& dir : includeDirs_) {
        if (isFile(fs::path(dir) / p)) return (fs::path(dir) / p).lexically_normal().string();
    }
    return {};
}

std::vector<Token> Preprocessor::Run(const std::string& scriptPath) {
    tokens_.clear();
    filesRead_.clear();
    ProcessFile(scriptPath, 0);
    Token end;
    end.where = {scriptPath, 0};
    tokens_.push_back(end);
    return std::move(tokens_);
}

void Preprocessor::ProcessFile(const std::string& path, int depth) {
    std::error_code ec;
    std::ifstream in;
    // A directory can be opened as a stream on Linux and would then read as an empty file, hence
    // the test for a regular file.
    if (fs::is_regular_file(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open()) throw CompileError({path, 0}, "cannot open file");
    filesRead_.push_back(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // A UTF-8 byte order mark switches the code page and must go, or the first line would begin
    // with characters Tokenize rejects. For an included file, IncludeDirective puts the old code
    // page back afterwards.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);
        codePage_ = kCodePageUtf8;
    }
    const bool header = IsHeader(path);
    const std::string dir = fs::path(path).parent_path().string();
    std::vector<Conditional> stack;
    for (const auto& [number, line] : LogicalLines(text, header)) {
        const SourcePosition where{path, number};
        const std::string trimmed = Trim(line);
        // Directives are passed on even inside a skipped branch, because Directive has to see the
        // nested #if and #endif there.
        if (!trimmed.empty() && trimmed[0] == '#') {
            Directive(Trim(trimmed.substr(1)), where, dir, stack, depth);
            continue;
        }
        if (header || trimmed.empty()) continue;
        // The innermost entry is enough, as an entry can't be active unless the ones around it
        // are.
        if (!stack.empty() && !stack.back().active) continue;
        std::set<std::string> expanding;
        ExpandInto(Tokenize(line, where), tokens_, expanding);
    }
    if (!stack.empty()) throw CompileError({path, 0}, "missing #endif");
}

void Preprocessor::Directive(const std::string& line, const SourcePosition& where,
                             const std::string& dir, std::vector<Conditional>& stack, int depth) {
    // The name ends at the first character that can't belong to one, so "#include<a.h>" works
    // without a blank.
    std::size_t nameEnd = 0;
    while (nameEnd < line.size() && IsIdentChar(line[nameEnd])) ++nameEnd;
    const std::string name = line.substr(0, nameEnd);
    const std::string rest = Trim(line.substr(nameEnd));
    if (name == "if" || name == "ifdef" || name == "ifndef" || name == "elif" || name == "else" ||
        name == "endif") {
        ConditionalDirective(name, rest, where, stack);
        return;
    }
    // Conditionals were handled above, so from here on a skipped branch can't define macros,
    // include files or raise #error.
    if (!stack.empty() && !stack.back().active) return;

    if (name == "define") {
        DefineDirective(rest, where);
    } else if (name == "undef") {
        macros_.erase(Trim(rest));
    } else if (name == "include") {
        IncludeDirective(rest, where, dir, depth);
    } else if (name == "pragma") {
        PragmaDirective(rest, where);
    } else if (name == "error") {
        throw CompileError(where, "#error " + rest);
    }
    // #line and unknown directives are ignored, as the platform's compiler does.
}

void Preprocessor::ConditionalDirective(const std::string& name, const std::string& rest,
                                        const SourcePosition& where,
                                        std::vector<Conditional>& stack) {
    const bool active = stack.empty() || stack.back().active;
    if (name == "if" || name == "ifdef" || name == "ifndef") {
        bool value = false;
        // Inside a skipped branch the condition is not evaluated, so errors in it don't count, but
        // an entry is still pushed for its #endif to pop.
        if (active) {
            if (name == "if") {
                value = EvaluateCondition(rest, where);
            } else {
                std::string macro = rest.substr(0, rest.find_first_of(" \t"));
                value = macros_.count(macro) != 0;
                if (name == "ifndef") value = !value;
            }
        }
        stack.push_back({active && value, value, active});
    } else if (name == "elif") {
        if (stack.empty()) throw CompileError(where, "#elif without #if");
        auto& c = stack.back();
        // The order of the tests matters: the expression is evaluated only if no earlier branch
        // was taken. With #if 0, #elif 1, #elif 1, #else, the first #elif sets taken, and the two
        // branches after it stay inactive.
        const bool value = c.parentActive && !c.taken && EvaluateCondition(rest, where);
        c.active = value;
        c.taken = c.taken || value;
    } else if (name == "else") {
        if (stack.empty()) throw CompileError(where, "#else without #if");
        auto& c = stack.back();
        c.active = c.parentActive && !c.taken;
        // Marking it taken keeps a later #elif or #else of the same group inactive.
        c.taken = true;
    } else {
        if (stack.empty()) throw CompileError(where, "#endif without #if");
        stack.pop_back();
    }
}

void Preprocessor::DefineDirective(const std::string& rest, const SourcePosition& where) {
    std::size_t e = 0;
    while (e < rest.size() && IsIdentChar(rest[e])) ++e;
    if (e == 0) throw CompileError(where, "#define without a name");
    Macro m;
    m.where = where;
    // As in C, a parenthesis makes parameters only when it touches the name: A(x) is
    // function-like, A (1) has the body "(1)". Such a macro is recorded without complaint and
    // refused in ExpandInto when used, so headers may define them freely.
    m.functionLike = e < rest.size() && rest[e] == '(';
    m.body = Trim(rest.substr(e));
    macros_[rest.substr(0, e)] = m;
}

void Preprocessor::IncludeDirective(const std::string& rest, const SourcePosition& where,
                                    const std::string& dir, int depth) {
    if (rest.size() < 2 || (rest[0] != '"' && rest[0] != '<')) {
        throw CompileError(where, "#include expects \"file\" or <file>");
    }
    const char close = rest[0] == '"' ? '"' : '>';
    const auto end = rest.find(close, 1);
    if (end == std::string::npos) throw CompileError(where, "unterminated #include");
    const std::string file = rest.substr(1, end - 1);
    // The disk is searched before the built-in list, so a project's own file wins over a platform
    // header of the same name.
    const std::string found = FindFile(file, dir, close == '"');
    if (found.empty()) {
        // The platform's own headers: their constants are built in.
        if (IsPlatformHeader(file)) return;
        throw CompileError(where, "cannot find include file '" + file + "'");
    }
    if (depth >= kMaxIncludeDepth) throw CompileError(where, "#include nested too deeply");
    // A code page set by the included file ends with that file, whereas the macros it defines
    // stay.
    const int savedCodePage = codePage_;
    ProcessFile(found, depth + 1);
    codePage_ = savedCodePage;
}

void Preprocessor::PragmaDirective(const std::string& rest, const SourcePosition& where) {
    const auto open = rest.find("code_page");
    if (open == std::string::npos) return;
    const auto lp = rest.find('(', open);
    const auto rp = rest.find(')', open);
    if (lp == std::string::npos || rp == std::string::npos)
        throw CompileError(where, "bad code_page pragma");
    const std::string arg = Trim(rest.substr(lp + 1, rp - lp - 1));
    if (arg == "DEFAULT") {
        codePage_ = kCodePageWestern;
        return;
    }
    const auto cp = ParseNumber(arg, where);
    if (cp != kCodePageUtf8 && cp != kCodePageWestern) {
        throw CompileError(where, "unsupported code page " + arg + " (use 65001 or 1252)");
    }
    codePage_ = static_cast<int>(cp);
}

bool Preprocessor::EvaluateCondition(const std::string& expression, const SourcePosition& where) {
    // defined NAME / defined(NAME) are resolved before macro expansion.
    std::vector<Token> raw = Tokenize(expression, where);
    // If A is defined as 0, expanding first would turn "defined A" into "defined 0" and lose the
    // name. So each use becomes a number token, 1 or 0, and what remains is then expanded.
    std::vector<Token> resolved;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i].kind == Token::Kind::Identifier && raw[i].text == "defined") {
            std::size_t j = i + 1;
            const bool paren = j < raw.size() && raw[j].text == "(";
            if (paren) ++j;
            if (j >= raw.size() || raw[j].kind != Token::Kind::Identifier) {
                throw CompileError(where, "defined without a name");
            }
            Token t;
            t.kind = Token::Kind::Number;
            t.number = macros_.count(raw[j].text) ? 1 : 0;
            t.text = std::to_string(t.number);
            t.where = where;
            resolved.push_back(t);
            if (paren) {
                ++j;
                if (j >= raw.size() || raw[j].text != ")")
                    throw CompileError(where, "defined( without ')'");
            }
            // Leaves i on the last token used, the name or its closing parenthesis, for the loop
            // to step past.
            i = j;
        } else {
            resolved.push_back(raw[i]);
        }
    }
    std::vector<Token> expanded;
    std::set<std::string> expanding;
    ExpandInto(resolved, expanded, expanding);
    // The evaluator relies on this closing token to stop.
    Token end;
    end.where = where;
    expanded.push_back(end);
    return ConditionEvaluator(expanded, where).Evaluate() != 0;
}

// Every token gets the position of the line passed in. A string in a macro body is decoded when
// the macro is used, with the code page of that moment, because ExpandInto tokenizes bodies on
// use.
std::vector<Token> Preprocessor::Tokenize(const std::string& text,
                                          const SourcePosition& where) const {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token t;
        t.where = where;
        const bool wideString = (c == 'L' || c == 'l') && i + 1 < text.size() && text[i + 1] == '"';
        if (c == '"' || wideString) {
            std::size_t j = i + (wideString ? 2 : 1);
            std::string raw;
            for (;;) {
                if (j >= text.size()) throw CompileError(where, "unterminated string");
                // This loop just finds the closing quote; escapes and doubled quotes are copied
                // unchanged for DecodeString. Copying a backslash with its partner keeps \" from
                // ending the string.
                if (text[j] == '\\' && j + 1 < text.size()) {
                    raw += text[j];
                    raw += text[j + 1];
                    j += 2;
                } else if (text[j] == '"') {
                    if (j + 1 < text.size() && text[j + 1] == '"') {
                        raw += "\"\"";
                        j += 2;
                    } else {
                        ++j;
                        break;
                    }
                } else {
                    raw += text[j++];
                }
            }
            t.kind = Token::Kind::String;
            t.text = raw;
            t.wide = DecodeString(raw, wideString, codePage_, where);
            i = j;
        } else if (IsIdentStart(c)) {
            std::size_t j = i;
            while (j < text.size() && IsIdentChar(text[j])) ++j;
            t.kind = Token::Kind::Identifier;
            t.text = text.substr(i, j - i);
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Takes letters too, so that "0x1F" and "10L" stay whole and "12abc" is reported by
            // ParseNumber as a bad number.
            std::size_t j = i;
            while (j < text.size() && IsIdentChar(text[j])) ++j;
            t.kind = Token::Kind::Number;
            t.text = text.substr(i, j - i);
            t.number = ParseNumber(t.text, where);
            i = j;
        } else {
            static const char* const kTwoChar[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
            t.kind = Token::Kind::Punct;
            t.text = std::string(1, c);
            // A two-character operator replaces the single character, so "<<" is one token, not
            // two.
            for (const char* op : kTwoChar) {
                if (text.compare(i, 2, op) == 0) t.text = op;
            }
            if (std::string(",|&+-*/%()~^!<>={}").find(c) == std::string::npos) {
                throw CompileError(where, std::string("unexpected character '") + c + "'");
            }
            i += t.text.size();
        }
        out.push_back(std::move(t));
    }
    return out;
}

void Preprocessor::ExpandInto(const std::vector<Token>& tokens, std::vector<Token>& out,
                              std::set<std::string>& expanding) const {
    for (const auto& t : tokens) {
        // A name already being expanded is passed through, which ends cycles: with A defined as B
        // and B as A, the text A becomes B and then a final A.
        if (t.kind != Token::Kind::Identifier || expanding.count(t.text)) {
            out.push_back(t);
            continue;
        }
        const auto it = macros_.find(t.text);
        if (it == macros_.end()) {
            out.push_back(t);
            continue;
        }
        if (it->second.functionLike)
            throw CompileError(t.where, "function-like macro '" + t.text + "' is not supported");
        expanding.insert(t.text);
        // The body takes the position of the use, so errors point at the script line. Its tokens
        // are inserted without parentheses: with A defined as 1+2, A*3 is 1+2*3, which is 7.
        std::vector<Token> body = Tokenize(it->second.body, t.where);
        ExpandInto(body, out, expanding);
        // Released once its body is done, so a second A on the same line expands again.
        expanding.erase(t.text);
    }
}

}  // namespace rc
