#include "script_parser.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "windows_constants.h"

namespace rc {
namespace {

constexpr std::uint32_t WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_TABSTOP = 0x00010000,
                        WS_GROUP = 0x00020000, WS_BORDER = 0x00800000, WS_POPUP = 0x80000000,
                        WS_SYSMENU = 0x00080000, WS_CAPTION = 0x00C00000, DS_SETFONT = 0x40;

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::u16string ascii16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

bool isMemoryFlag(const std::string& word) {
    static const char* const kFlags[] = {"DISCARDABLE", "PRELOAD", "LOADONCALL",
                                         "MOVEABLE",    "FIXED",   "PURE",
                                         "IMPURE",      "SHARED",  "NONSHARED"};
    return std::any_of(std::begin(kFlags), std::end(kFlags),
                       [&](const char* f) { return word == f; });
}

struct PredefinedClass {
    const char* name;
    std::uint16_t atom;
};
constexpr PredefinedClass kClasses[] = {{"Button", 0x80},  {"Edit", 0x81},      {"Static", 0x82},
                                        {"ListBox", 0x83}, {"ScrollBar", 0x84}, {"ComboBox", 0x85}};

// Controls with a fixed class: the statement, its class, its styles beyond
// WS_CHILD | WS_VISIBLE, and whether it starts with a text.
struct ControlKind {
    const char* keyword;
    std::uint16_t atom;
    std::uint32_t style;
    bool hasText;
};
constexpr ControlKind kControlKinds[] = {
    {"LTEXT", 0x82, 0x0 | WS_GROUP, true},
    {"RTEXT", 0x82, 0x2 | WS_GROUP, true},
    {"CTEXT", 0x82, 0x1 | WS_GROUP, true},
    {"PUSHBUTTON", 0x80, 0x0 | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", 0x80, 0x1 | WS_TABSTOP, true},
    {"GROUPBOX", 0x80, 0x7, true},
    {"CHECKBOX", 0x80, 0x2 | WS_TABSTOP, true},
    {"AUTOCHECKBOX", 0x80, 0x3 | WS_TABSTOP, true},
    {"RADIOBUTTON", 0x80, 0x4 | WS_TABSTOP, true},
    {"AUTORADIOBUTTON", 0x80, 0x9 | WS_TABSTOP, true},
    {"STATE3", 0x80, 0x5 | WS_TABSTOP, true},
    {"AUTO3STATE", 0x80, 0x6 | WS_TABSTOP, true},
    {"PUSHBOX", 0x80, 0xA | WS_TABSTOP, true},
    {"EDITTEXT", 0x81, 0x0 | WS_BORDER | WS_TABSTOP, false},
    {"COMBOBOX", 0x85, 0x1 | WS_TABSTOP, false},
    {"LISTBOX", 0x83, 0x1 | WS_BORDER, false},
    {"SCROLLBAR", 0x84, 0x0, false},
};

class Parser {
public:
    Parser(const std::vector<Token>& tokens, const ParseOptions& options)
        : t_(tokens), options_(options) {}

    ResourceScript parse() {
        while (!atEnd()) resource();
        return std::move(script_);
    }

private:
    // --- token access ---
    const Token& peek(std::size_t ahead = 0) const {
        return t_[std::min(pos_ + ahead, t_.size() - 1)];
    }
    bool atEnd() const { return peek().kind == Token::Kind::End; }
    const Token& next() {
        const Token& tok = peek();
        if (!atEnd()) ++pos_;
        return tok;
    }
    bool isWord(const Token& tok, const char* word) const {
        return tok.kind == Token::Kind::Identifier && upper(tok.text) == word;
    }
    bool isPunct(const Token& tok, const char* p) const {
        return tok.kind == Token::Kind::Punct && tok.text == p;
    }
    bool acceptPunct(const char* p) {
        if (!isPunct(peek(), p)) return false;
        ++pos_;
        return true;
    }
    bool acceptWord(const char* word) {
        if (!isWord(peek(), word)) return false;
        ++pos_;
        return true;
    }
    [[noreturn]] void fail(const std::string& message) const {
        const Token& tok = peek();
        const std::string near =
            tok.kind == Token::Kind::End ? "end of file" : "'" + tok.text + "'";
        throw CompileError(tok.where, message + " near " + near);
    }
    void expectComma() {
        if (!acceptPunct(",")) fail("expected ','");
    }
    bool acceptBegin() { return acceptWord("BEGIN") || acceptPunct("{"); }
    bool acceptEnd() { return acceptWord("END") || acceptPunct("}"); }
    void expectBegin() {
        if (!acceptBegin()) fail("expected BEGIN");
    }
    std::u16string expectString() {
        if (peek().kind != Token::Kind::String) fail("expected a string");
        return next().wide;
    }

    // --- numeric expressions: | ^ & + - * / % with C precedence, unary - ~ ---
    std::int64_t primary() {
        if (acceptPunct("(")) {
            const auto v = orExpression();
            if (!acceptPunct(")")) fail("expected ')'");
            return v;
        }
        if (acceptPunct("-")) return -primary();
        if (acceptPunct("~")) return ~primary();
        if (acceptPunct("+")) return primary();
        if (acceptWord("NOT")) return ~primary();
        if (peek().kind == Token::Kind::Number) return next().number;
        if (peek().kind == Token::Kind::Identifier) fail("unknown name '" + peek().text + "'");
        fail("expected a number");
    }
    std::int64_t multiplicative() {
        auto v = primary();
        for (;;) {
            if (acceptPunct("*")) {
                v *= primary();
            } else if (isPunct(peek(), "/") || isPunct(peek(), "%")) {
                const bool divide = next().text == "/";
                const auto d = primary();
                if (d == 0) fail("division by zero");
                v = divide ? v / d : v % d;
            } else {
                return v;
            }
        }
    }
    std::int64_t additive() {
        auto v = multiplicative();
        for (;;) {
            if (acceptPunct("+"))
                v += multiplicative();
            else if (acceptPunct("-"))
                v -= multiplicative();
            else
                return v;
        }
    }
    std::int64_t andExpression() {
        auto v = additive();
        while (acceptPunct("&")) v &= additive();
        return v;
    }
    std::int64_t xorExpression() {
        auto v = andExpression();
        while (acceptPunct("^")) v ^= andExpression();
        return v;
    }
    std::int64_t orExpression() {
        auto v = xorExpression();
        while (acceptPunct("|")) v |= xorExpression();
        return v;
    }
    std::uint32_t number32() { return static_cast<std::uint32_t>(orExpression()); }
    std::int16_t coordinate() {
        const auto v = orExpression();
        if (v < std::numeric_limits<std::int16_t>::min() ||
            v > std::numeric_limits<std::int16_t>::max()) {
            fail("coordinate out of range");
        }
        return static_cast<std::int16_t>(v);
    }
    std::uint16_t number16() {
        const auto v = orExpression();
        if (v < -0x8000 || v > 0xFFFF) fail("value does not fit 16 bits");
        return static_cast<std::uint16_t>(v);
    }

    // A style: terms joined by '|' added to the default; "NOT term" removes bits.
    std::uint32_t style(std::uint32_t base) {
        std::uint32_t value = base;
        do {
            if (acceptWord("NOT")) {
                value &= ~static_cast<std::uint32_t>(xorExpression());
            } else {
                value |= static_cast<std::uint32_t>(xorExpression());
            }
        } while (acceptPunct("|"));
        return value;
    }

    bool startsNumber(const Token& tok) const {
        return tok.kind == Token::Kind::Number || isPunct(tok, "(") || isPunct(tok, "-") ||
               isPunct(tok, "~");
    }

    ResourceId resourceId() {
        ResourceId id;
        if (startsNumber(peek())) {
            id.number = number16();
        } else if (peek().kind == Token::Kind::Identifier) {
            id.name = ascii16(upper(next().text));
        } else if (peek().kind == Token::Kind::String) {
            std::u16string s = next().wide;
            for (auto& c : s) {
                if (c < 0x80) c = static_cast<char16_t>(std::toupper(c));
            }
            id.name = s;
        } else {
            fail("expected a resource id");
        }
        return id;
    }

    void skipMemoryFlags() {
        while (peek().kind == Token::Kind::Identifier && isMemoryFlag(upper(peek().text))) ++pos_;
    }

    // Optional statements before a block that this compiler does not keep.
    bool skipCommonStatement() {
        if (acceptWord("LANGUAGE")) {
            orExpression();
            expectComma();
            orExpression();
            return true;
        }
        if (acceptWord("CHARACTERISTICS") || acceptWord("VERSION")) {
            orExpression();
            return true;
        }
        return false;
    }

    void skipBlock() {
        int depth = 0;
        do {
            if (atEnd()) fail("unterminated block");
            if (acceptBegin()) {
                ++depth;
            } else if (acceptEnd()) {
                --depth;
            } else {
                next();
            }
        } while (depth > 0);
    }

    // --- resources ---
    void resource() {
        if (acceptWord("LANGUAGE")) {
            orExpression();
            expectComma();
            orExpression();
            return;
        }
        if (acceptWord("STRINGTABLE")) {
            stringTable();
            return;
        }
        const int line = peek().where.line;
        const std::string file = peek().where.file;
        const ResourceId id = resourceId();
        if (peek().kind != Token::Kind::Identifier && peek().kind != Token::Kind::Number) {
            fail("expected a resource type");
        }
        const std::string type = upper(peek().text);
        next();
        if (type == "DIALOG" || type == "DIALOGEX") {
            dialog(id, type == "DIALOGEX");
        } else if (type == "BITMAP") {
            bitmap(id);
        } else {
            skipUnknownResource(line, file);
        }
    }

    // Unknown resource types: either a file name on the same line or a block.
    void skipUnknownResource(int line, const std::string& file) {
        while (!atEnd()) {
            const Token& tok = peek();
            if (tok.kind == Token::Kind::String && tok.where.line == line &&
                tok.where.file == file) {
                next();
                return;
            }
            if (isWord(tok, "BEGIN") || isPunct(tok, "{")) {
                skipBlock();
                return;
            }
            next();
        }
    }

    void stringTable() {
        skipMemoryFlags();
        while (skipCommonStatement()) {
        }
        expectBegin();
        while (!acceptEnd()) {
            if (atEnd()) fail("STRINGTABLE without END");
            const Token& at = peek();
            const std::uint16_t id = number16();
            acceptPunct(",");
            std::u16string text = expectString();
            if (text.size() > 0xFFFF) throw CompileError(at.where, "string too long");
            if (script_.strings.count(id))
                throw CompileError(at.where, "string " + std::to_string(id) + " defined twice");
            script_.strings.emplace(id, std::move(text));
        }
    }

    void dialog(const ResourceId& id, bool extended) {
        Dialog d;
        d.id = id;
        d.extended = extended;
        skipMemoryFlags();
        d.x = coordinate();
        expectComma();
        d.y = coordinate();
        expectComma();
        d.cx = coordinate();
        expectComma();
        d.cy = coordinate();
        if (extended && acceptPunct(",")) d.helpId = number32();
        d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        bool captionSet = false;
        for (;;) {
            if (acceptWord("STYLE")) {
                // The statement's style replaces the default, keeping what CAPTION and FONT added.
                d.style = style(0) | (captionSet ? WS_CAPTION : 0) |
                          (d.fontName.empty() ? 0 : DS_SETFONT);
            } else if (acceptWord("EXSTYLE")) {
                d.exStyle = style(0);
            } else if (acceptWord("CAPTION")) {
                d.caption = expectString();
                d.style |= WS_CAPTION;
                captionSet = true;
            } else if (acceptWord("FONT")) {
                d.fontSize = number16();
                expectComma();
                d.fontName = expectString();
                if (d.fontName.empty()) fail("empty font name");
                if (extended && acceptPunct(",")) {
                    d.fontWeight = number16();
                    if (acceptPunct(",")) {
                        d.fontItalic = static_cast<std::uint8_t>(number16() != 0);
                        if (acceptPunct(",")) d.fontCharset = static_cast<std::uint8_t>(number16());
                    }
                }
                d.style |= DS_SETFONT;
            } else if (acceptWord("CLASS")) {
                d.className = peek().kind == Token::Kind::String
                                  ? expectString()
                                  : ascii16(std::to_string(number16()));
            } else if (acceptWord("MENU")) {
                resourceId();
            } else if (!skipCommonStatement()) {
                break;
            }
        }
        expectBegin();
        while (!acceptEnd()) {
            if (atEnd()) fail("dialog without END");
            d.controls.push_back(control(extended));
            // A DIALOG template keeps 16-bit control ids.
            if (!extended) d.controls.back().id &= 0xFFFF;
        }
        script_.dialogs.push_back(std::move(d));
    }

    void controlText(DialogControl& c) {
        if (peek().kind == Token::Kind::String) {
            c.text = expectString();
        } else {
            c.textResource = number16();
        }
    }

    void rectangle(DialogControl& c) {
        c.x = coordinate();
        expectComma();
        c.y = coordinate();
        expectComma();
        c.cx = coordinate();
        expectComma();
        c.cy = coordinate();
    }

    void controlClass(DialogControl& c) {
        std::string name;
        if (peek().kind == Token::Kind::String) {
            const std::u16string wide = expectString();
            c.className = wide;
            if (std::all_of(wide.begin(), wide.end(), [](char16_t ch) { return ch < 0x80; })) {
                name = std::string(wide.begin(), wide.end());
            }
        } else if (peek().kind == Token::Kind::Identifier) {
            name = next().text;
            c.className = ascii16(name);
        } else {
            const std::uint16_t atom = number16();
            for (const auto& k : kClasses) {
                if (k.atom == atom) {
                    c.classAtom = atom;
                    c.className = ascii16(k.name);
                }
            }
            if (c.classAtom == 0) fail("unknown control class number");
            return;
        }
        for (const auto& k : kClasses) {
            if (upper(name) == upper(k.name)) {
                c.classAtom = k.atom;
                c.className = ascii16(k.name);
            }
        }
    }

    void controlTail(DialogControl& c, bool extended, bool withStyle, std::uint32_t defaultStyle) {
        c.style = defaultStyle;
        // CONTROL has its style before the rectangle; the others after it.
        if (withStyle && acceptPunct(",")) c.style = style(defaultStyle);
        if (acceptPunct(",")) {
            c.exStyle = style(0);
            if (acceptPunct(",")) {
                if (!extended) fail("help id in a DIALOG control (use DIALOGEX)");
                c.helpId = number32();
            }
        }
    }

    DialogControl control(bool extended) {
        if (peek().kind != Token::Kind::Identifier) fail("expected a control statement");
        const std::string keyword = upper(next().text);
        DialogControl c;
        if (keyword == "CONTROL") {
            controlText(c);
            expectComma();
            c.id = number32();
            expectComma();
            controlClass(c);
            expectComma();
            c.style = style(WS_CHILD | WS_VISIBLE);
            expectComma();
            rectangle(c);
            const std::uint32_t s = c.style;
            controlTail(c, extended, false, s);
            return c;
        }
        const auto kind = std::find_if(std::begin(kControlKinds), std::end(kControlKinds),
                                       [&](const ControlKind& k) { return keyword == k.keyword; });
        if (kind == std::end(kControlKinds)) {
            --pos_;
            fail("unsupported control statement");
        }
        c.classAtom = kind->atom;
        for (const auto& k : kClasses) {
            if (k.atom == kind->atom) c.className = ascii16(k.name);
        }
        if (kind->hasText) {
            controlText(c);
            expectComma();
        }
        c.id = number32();
        expectComma();
        rectangle(c);
        controlTail(c, extended, true, WS_CHILD | WS_VISIBLE | kind->style);
        return c;
    }

    void bitmap(const ResourceId& id) {
        skipMemoryFlags();
        const Token& at = peek();
        if (at.kind != Token::Kind::String) fail("expected the bitmap's file name");
        const std::string name = at.text;
        next();
        const std::string path =
            options_.files ? options_.files->findFile(name, options_.scriptDir, true) : name;
        std::ifstream in(path, std::ios::binary);
        if (path.empty() || !in) throw CompileError(at.where, "cannot open bitmap '" + name + "'");
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        if (bytes.size() < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M') {
            throw CompileError(at.where, "'" + name + "' is not a BMP file");
        }
        script_.dependencies.push_back(path);
        Bitmap b;
        b.id = id;
        b.dib.assign(bytes.begin() + 14, bytes.end());
        script_.bitmaps.push_back(std::move(b));
    }

    const std::vector<Token>& t_;
    const ParseOptions& options_;
    std::size_t pos_ = 0;
    ResourceScript script_;
};

}  // namespace

ResourceScript parseScript(const std::vector<Token>& tokens, const ParseOptions& options) {
    return Parser(tokens, options).parse();
}

ResourceScript compileScript(const std::string& path, const std::vector<std::string>& includeDirs,
                             const std::vector<std::pair<std::string, std::string>>& defines) {
    Preprocessor pp(includeDirs);
    for (const auto& [name, value] : defines) pp.define(name, value);
    const std::vector<Token> tokens = pp.run(path);
    ParseOptions options;
    options.scriptDir = std::filesystem::path(path).parent_path().string();
    options.files = &pp;
    ResourceScript script = parseScript(tokens, options);
    std::vector<std::string> deps = pp.filesRead();
    deps.insert(deps.end(), script.dependencies.begin(), script.dependencies.end());
    script.dependencies = std::move(deps);
    return script;
}

}  // namespace rc
