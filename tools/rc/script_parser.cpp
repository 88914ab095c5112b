/*
 * Turns the preprocessed tokens of a resource script into a ResourceScript by recursive descent,
 * and for a whole script also runs the preprocessor first. Parser walks the token list with one
 * shared position: small accept and expect helpers move it, the expression methods build on them,
 * and the statement methods build on both. Resource picks a handler by keyword, and the handlers
 * append strings, dialogs and bitmaps to one result that is moved out at the end. Errors leave as
 * a CompileError carrying a source position, so no partial result is returned. The token list must
 * end with an End token, which stops every lookahead.
 */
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

// Goes through unsigned char because toupper is undefined for negative values, which a plain char
// above 0x7F may hold.
std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Widens unit by unit without decoding, so it is right only for bytes below 0x80.
std::u16string Ascii16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Compares exactly, so the caller passes the word already in upper case.
bool IsMemoryFlag(const std::string& word) {
    static const char* const kFlags[] = {"DISCARDABLE", "PRELOAD", "LOADONCALL",
                                         "MOVEABLE",    "FIXED",   "PURE",
                                         "IMPURE",      "SHARED",  "NONSHARED"};
    return std::any_of(std::begin(kFlags), std::end(kFlags),
                       [&](const char* f) { return word == f; });
}

// Pairs a window class name with the number stored in classAtom. The table is searched both ways:
// by name or number for CONTROL, by number for statements with a fixed class.
struct PredefinedClass {
    const char* name;
    std::uint16_t atom;
};
constexpr PredefinedClass kClasses[] = {{"Button", 0x80},  {"Edit", 0x81},      {"Static", 0x82},
                                        {"ListBox", 0x83}, {"ScrollBar", 0x84}, {"ComboBox", 0x85}};

// Controls with a fixed class: the statement, its class, its styles beyond
// WS_CHILD | WS_VISIBLE, and whether it starts with a text.
struct ControlKind {
    // Must be upper case, since Control looks up the keyword after passing it through Upper.
    const char* keyword;
    std::uint16_t atom;
    std::uint32_t style;
    bool hasText;
};
// The full default is WS_CHILD | WS_VISIBLE | style: LTEXT starts from 0x50020000 and PUSHBUTTON
// from 0x50010000. Each class number used here must also be in kClasses, or the control would be
// left without a class name.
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
    // Keeps references to both arguments, so they must outlive the parser.
    Parser(const std::vector<Token>& tokens, const ParseOptions& options)
        : t_(tokens), options_(options) {}

    // Good for one call: the result is moved out and the position stays at the end.
    ResourceScript Parse() {
        while (!AtEnd()) Resource();
        return std::move(script_);
    }

private:
    // --- token access ---
    const Token& Peek(std::size_t ahead = 0) const {
        // Clamps to the last token, so looking past the end yields End again. An empty list would
        // make size() - 1 wrap, hence the need for at least the End token.
        return t_[std::min(pos_ + ahead, t_.size() - 1)];
    }
    bool AtEnd() const { return Peek().kind == Token::Kind::End; }
    const Token& Next() {
        const Token& tok = Peek();
        // End is never consumed, so loops that call Next have to test AtEnd themselves or they
        // would not finish.
        if (!AtEnd()) ++pos_;
        return tok;
    }
    bool IsWord(const Token& tok, const char* word) const {
        // Only the token is upper-cased, so word must be given in upper case; keywords in the
        // script then match in either case.
        return tok.kind == Token::Kind::Identifier && Upper(tok.text) == word;
    }
    bool IsPunct(const Token& tok, const char* p) const {
        return tok.kind == Token::Kind::Punct && tok.text == p;
    }
    bool AcceptPunct(const char* p) {
        if (!IsPunct(Peek(), p)) return false;
        // Needs no end test: the token just matched is punctuation, so at least End follows it.
        ++pos_;
        return true;
    }
    bool AcceptWord(const char* word) {
        if (!IsWord(Peek(), word)) return false;
        ++pos_;
        return true;
    }
    // Reports the current token, the first one not yet consumed. Code that has already read the
    // offending token must step back or throw with a saved position.
    [[noreturn]] void Fail(const std::string& message) const {
        const Token& tok = Peek();
        const std::string near =
            tok.kind == Token::Kind::End ? "end of file" : "'" + tok.text + "'";
        throw CompileError(tok.where, message + " near " + near);
    }
    void ExpectComma() {
        if (!AcceptPunct(",")) Fail("expected ','");
    }
    // The word and the brace are interchangeable, and a block opened with one may be closed with
    // the other.
    bool AcceptBegin() { return AcceptWord("BEGIN") || AcceptPunct("{"); }
    bool AcceptEnd() { return AcceptWord("END") || AcceptPunct("}"); }
    void ExpectBegin() {
        if (!AcceptBegin()) Fail("expected BEGIN");
    }
    std::u16string ExpectString() {
        if (Peek().kind != Token::Kind::String) Fail("expected a string");
        return Next().wide;
    }

    // --- numeric expressions: | ^ & + - * / % with C precedence, unary - ~ ---
    std::int64_t Primary() {
        // Each method below handles one precedence level and calls the next tighter one for its
        // operands; parentheses restart at the loosest. For 2 | 1 + 4 & 6 the sum gives 5, the &
        // gives 4 and the | gives 6.
        if (AcceptPunct("(")) {
            const auto v = OrExpression();
            if (!AcceptPunct(")")) Fail("expected ')'");
            return v;
        }
        // The operand is another Primary, so a sign binds tighter than any binary operator: -2 * 3
        // is (-2) * 3.
        if (AcceptPunct("-")) return -Primary();
        if (AcceptPunct("~")) return ~Primary();
        if (AcceptPunct("+")) return Primary();
        // Has to come before the identifier test below, which would reject NOT as an unknown name.
        if (AcceptWord("NOT")) return ~Primary();
        if (Peek().kind == Token::Kind::Number) return Next().number;
        // Macros were expanded by the preprocessor, so a name still here has no definition to give
        // it a value.
        if (Peek().kind == Token::Kind::Identifier) Fail("unknown name '" + Peek().text + "'");
        Fail("expected a number");
    }
    std::int64_t Multiplicative() {
        auto v = Primary();
        for (;;) {
            if (AcceptPunct("*")) {
                v *= Primary();
            } else if (IsPunct(Peek(), "/") || IsPunct(Peek(), "%")) {
                // Remembers the operator before the operand is parsed, because Next has already
                // moved past it.
                const bool divide = Next().text == "/";
                const auto d = Primary();
                if (d == 0) Fail("division by zero");
                v = divide ? v / d : v % d;
            } else {
                return v;
            }
        }
    }
    std::int64_t Additive() {
        auto v = Multiplicative();
        for (;;) {
            // Looping rather than recursing makes equal operators group from the left: 7 - 2 - 1
            // is 4, not 6.
            if (AcceptPunct("+"))
                v += Multiplicative();
            else if (AcceptPunct("-"))
                v -= Multiplicative();
            else
                return v;
        }
    }
    std::int64_t AndExpression() {
        auto v = Additive();
        while (AcceptPunct("&")) v &= Additive();
        return v;
    }
    std::int64_t XorExpression() {
        auto v = AndExpression();
        while (AcceptPunct("^")) v ^= AndExpression();
        return v;
    }
    std::int64_t OrExpression() {
        auto v = XorExpression();
        while (AcceptPunct("|")) v |= XorExpression();
        return v;
    }
    // Keeps the low 32 bits without a range check, so -1 becomes 0xFFFFFFFF.
    std::uint32_t Number32() { return static_cast<std::uint32_t>(OrExpression()); }
    std::int16_t Coordinate() {
        const auto v = OrExpression();
        if (v < std::numeric_limits<std::int16_t>::min() ||
            v > std::numeric_limits<std::int16_t>::max()) {
            Fail("coordinate out of range");
        }
        return static_cast<std::int16_t>(v);
    }
    std::uint16_t Number16() {
        const auto v = OrExpression();
        // Accepts signed and unsigned spellings of a 16-bit value, -32768 to 65535; -1 is stored
        // as 0xFFFF.
        if (v < -0x8000 || v > 0xFFFF) Fail("value does not fit 16 bits");
        return static_cast<std::uint16_t>(v);
    }

    // A style: terms joined by '|' added to the default; "NOT term" removes bits.
    std::uint32_t Style(std::uint32_t base) {
        std::uint32_t value = base;
        do {
            if (AcceptWord("NOT")) {
                // Terms are read one level below '|', which leaves each '|' to this loop so that
                // NOT covers only its own term. From a base of 0x50000000, NOT 0x10000000 | 0x1
                // clears one bit, then sets another, giving 0x40000001. Terms apply from left to
                // right, so a later one can restore a bit removed earlier.
                value &= ~static_cast<std::uint32_t>(XorExpression());
            } else {
                value |= static_cast<std::uint32_t>(XorExpression());
            }
        } while (AcceptPunct("|"));
        return value;
    }

    bool StartsNumber(const Token& tok) const {
        return tok.kind == Token::Kind::Number || IsPunct(tok, "(") || IsPunct(tok, "-") ||
               IsPunct(tok, "~");
    }

    // Fills either number or name and leaves the other at its default, which the comparison of ids
    // relies on. A numeric id may be an expression: (1 + 2) gives 3.
    ResourceId ParseResourceId() {
        ResourceId id;
        if (StartsNumber(Peek())) {
            id.number = Number16();
        } else if (Peek().kind == Token::Kind::Identifier) {
            id.name = Ascii16(Upper(Next().text));
        } else if (Peek().kind == Token::Kind::String) {
            std::u16string s = Next().wide;
            for (auto& c : s) {
                // Upper-cases ASCII only; other code units stay as written and are kept out of
                // toupper.
                if (c < 0x80) c = static_cast<char16_t>(std::toupper(c));
            }
            id.name = s;
        } else {
            Fail("expected a resource id");
        }
        return id;
    }

    void SkipMemoryFlags() {
        while (Peek().kind == Token::Kind::Identifier && IsMemoryFlag(Upper(Peek().text))) ++pos_;
    }

    // Optional statements before a block that this compiler does not keep.
    bool SkipCommonStatement() {
        // Reads the operands as full expressions and drops them; returning true lets callers loop
        // until no such statement is left.
        if (AcceptWord("LANGUAGE")) {
            OrExpression();
            ExpectComma();
            OrExpression();
            return true;
        }
        if (AcceptWord("CHARACTERISTICS") || AcceptWord("VERSION")) {
            OrExpression();
            return true;
        }
        return false;
    }

    void SkipBlock() {
        // Call it with the opening BEGIN or brace as the current token. Nested blocks are counted,
        // so BEGIN BEGIN END END goes 1, 2, 1, 0 and stops after the outer END. Starting elsewhere
        // would consume a single token and return at depth 0.
        int depth = 0;
        do {
            // Without this test an unclosed block would loop forever, as Next does not move past
            // End.
            if (AtEnd()) Fail("unterminated block");
            if (AcceptBegin()) {
                ++depth;
            } else if (AcceptEnd()) {
                --depth;
            } else {
                Next();
            }
        } while (depth > 0);
    }

    // --- resources ---
    void Resource() {
        // LANGUAGE and STRINGTABLE have no id before them, so they are tested first;
        // ParseResourceId would otherwise take the word as a resource name.
        if (AcceptWord("LANGUAGE")) {
            OrExpression();
            ExpectComma();
            OrExpression();
            return;
        }
        if (AcceptWord("STRINGTABLE")) {
            StringTable();
            return;
        }
        // Where the declaration starts, saved before the id is consumed. SkipUnknownResource uses
        // both line and file, since equal line numbers can occur in different files.
        const int line = Peek().where.line;
        const std::string file = Peek().where.file;
        const ResourceId id = ParseResourceId();
        // A type may also be a number; its spelling matches no known keyword, so such a resource
        // is skipped.
        if (Peek().kind != Token::Kind::Identifier && Peek().kind != Token::Kind::Number) {
            Fail("expected a resource type");
        }
        const std::string type = Upper(Peek().text);
        Next();
        if (type == "DIALOG" || type == "DIALOGEX") {
            ParseDialog(id, type == "DIALOGEX");
        } else if (type == "BITMAP") {
            ParseBitmap(id);
        } else {
            SkipUnknownResource(line, file);
        }
    }

    // Unknown resource types: either a file name on the same line or a block.
    void SkipUnknownResource(int line, const std::string& file) {
        while (!AtEnd()) {
            const Token& tok = Peek();
            // A string on the declaration's own line is taken as the file name and ends the
            // resource. Strings on other lines are passed over while looking for a block.
            if (tok.kind == Token::Kind::String && tok.where.line == line &&
                tok.where.file == file) {
                Next();
                return;
            }
            if (IsWord(tok, "BEGIN") || IsPunct(tok, "{")) {
                SkipBlock();
                return;
            }
            Next();
        }
    }

    void StringTable() {
        SkipMemoryFlags();
        while (SkipCommonStatement()) {
        }
        ExpectBegin();
        while (!AcceptEnd()) {
            if (AtEnd()) Fail("STRINGTABLE without END");
            // Kept so that the errors below point at the entry's id rather than at whatever
            // follows its text.
            const Token& at = Peek();
            const std::uint16_t id = Number16();
            // The comma is optional; a string cannot continue an expression, so the id ends
            // correctly without one.
            AcceptPunct(",");
            std::u16string text = ExpectString();
            if (text.size() > 0xFFFF) throw CompileError(at.where, "string too long");
            // The map is shared by all STRINGTABLE blocks, so a repeat in a later block is refused
            // too. Ids are compared after conversion to 16 bits: -1 and 65535 are the same id.
            if (script_.strings.count(id))
                throw CompileError(at.where, "string " + std::to_string(id) + " defined twice");
            script_.strings.emplace(id, std::move(text));
        }
    }

    void ParseDialog(const ResourceId& id, bool extended) {
        Dialog d;
        d.id = id;
        d.extended = extended;
        SkipMemoryFlags();
        d.x = Coordinate();
        ExpectComma();
        d.y = Coordinate();
        ExpectComma();
        d.cx = Coordinate();
        ExpectComma();
        d.cy = Coordinate();
        // Only DIALOGEX takes a help id. In a DIALOG the extra comma is left unread and makes
        // ExpectBegin fail.
        if (extended && AcceptPunct(",")) d.helpId = Number32();
        // The default when no STYLE statement appears, 0x80880000; a CAPTION raises it to
        // 0x80C80000.
        d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        bool captionSet = false;
        for (;;) {
            if (AcceptWord("STYLE")) {
                // The statement's style replaces the default, keeping what CAPTION and FONT added.
                d.style = Style(0) | (captionSet ? WS_CAPTION : 0) |
                          (d.fontName.empty() ? 0 : DS_SETFONT);
            } else if (AcceptWord("EXSTYLE")) {
                d.exStyle = Style(0);
            } else if (AcceptWord("CAPTION")) {
                d.caption = ExpectString();
                d.style |= WS_CAPTION;
                // A separate flag is needed because CAPTION "" also counts as a caption, so the
                // text being empty proves nothing.
                captionSet = true;
            } else if (AcceptWord("FONT")) {
                d.fontSize = Number16();
                ExpectComma();
                d.fontName = ExpectString();
                // Refusing an empty name lets STYLE use fontName to tell whether a FONT statement
                // came before it.
                if (d.fontName.empty()) Fail("empty font name");
                // Weight, italic and charset are positional: each can be given only after the one
                // before it, and only in DIALOGEX. Omitted ones stay 0.
                if (extended && AcceptPunct(",")) {
                    d.fontWeight = Number16();
                    if (AcceptPunct(",")) {
                        d.fontItalic = static_cast<std::uint8_t>(Number16() != 0);
                        if (AcceptPunct(",")) d.fontCharset = static_cast<std::uint8_t>(Number16());
                    }
                }
                d.style |= DS_SETFONT;
            } else if (AcceptWord("CLASS")) {
                d.className = Peek().kind == Token::Kind::String
                                  ? ExpectString()
                                  : Ascii16(std::to_string(Number16()));
            } else if (AcceptWord("MENU")) {
                // Parsed only to move past it; the menu id is not kept.
                ParseResourceId();
            } else if (!SkipCommonStatement()) {
                // The first token that begins no known statement ends the options, and ExpectBegin
                // then decides whether it is valid.
                break;
            }
        }
        ExpectBegin();
        while (!AcceptEnd()) {
            if (AtEnd()) Fail("dialog without END");
            d.controls.push_back(Control(extended));
            // A DIALOG template keeps 16-bit control ids.
            if (!extended) d.controls.back().id &= 0xFFFF;
        }
        script_.dialogs.push_back(std::move(d));
    }

    // A string becomes the text; anything else must be a 16-bit number and goes to textResource,
    // leaving text empty.
    void ControlText(DialogControl& c) {
        if (Peek().kind == Token::Kind::String) {
            c.text = ExpectString();
        } else {
            c.textResource = Number16();
        }
    }

    void Rectangle(DialogControl& c) {
        c.x = Coordinate();
        ExpectComma();
        c.y = Coordinate();
        ExpectComma();
        c.cx = Coordinate();
        ExpectComma();
        c.cy = Coordinate();
    }

    // Accepts a class as a string, a bare word or a number. Predefined classes end up with their
    // number and the table's spelling, so "BUTTON" gives 0x80 and Button. Any other name is kept
    // as written with classAtom 0, while a number outside the table is an error.
    void ControlClass(DialogControl& c) {
        std::string name;
        if (Peek().kind == Token::Kind::String) {
            const std::u16string wide = ExpectString();
            c.className = wide;
            // A name with non-ASCII characters leaves name empty, which matches no predefined
            // class, and className keeps the original text.
            if (std::all_of(wide.begin(), wide.end(), [](char16_t ch) { return ch < 0x80; })) {
                name = std::string(wide.begin(), wide.end());
            }
        } else if (Peek().kind == Token::Kind::Identifier) {
            name = Next().text;
            c.className = Ascii16(name);
        } else {
            const std::uint16_t atom = Number16();
            for (const auto& k : kClasses) {
                if (k.atom == atom) {
                    c.classAtom = atom;
                    c.className = Ascii16(k.name);
                }
            }
            if (c.classAtom == 0) Fail("unknown control class number");
            return;
        }
        for (const auto& k : kClasses) {
            if (Upper(name) == Upper(k.name)) {
                c.classAtom = k.atom;
                c.className = Ascii16(k.name);
            }
        }
    }

    // Reads the optional values after the rectangle, in fixed order: style where allowed, extended
    // style, help id. For EDITTEXT 10, 1, 2, 3, 4, 0x80, 0x200 the default 0x50810000 becomes
    // 0x50810080 and the extended style is 0x200.
    void ControlTail(DialogControl& c, bool extended, bool withStyle, std::uint32_t defaultStyle) {
        c.style = defaultStyle;
        // CONTROL has its style before the rectangle; the others after it.
        if (withStyle && AcceptPunct(",")) c.style = Style(defaultStyle);
        if (AcceptPunct(",")) {
            c.exStyle = Style(0);
            if (AcceptPunct(",")) {
                if (!extended) Fail("help id in a DIALOG control (use DIALOGEX)");
                c.helpId = Number32();
            }
        }
    }

    DialogControl Control(bool extended) {
        if (Peek().kind != Token::Kind::Identifier) Fail("expected a control statement");
        const std::string keyword = Upper(Next().text);
        DialogControl c;
        if (keyword == "CONTROL") {
            ControlText(c);
            ExpectComma();
            c.id = Number32();
            ExpectComma();
            ControlClass(c);
            ExpectComma();
            c.style = Style(WS_CHILD | WS_VISIBLE);
            ExpectComma();
            Rectangle(c);
            // ControlTail begins by assigning its default to the style, so the style already read
            // is passed back in to survive.
            const std::uint32_t s = c.style;
            ControlTail(c, extended, false, s);
            return c;
        }
        const auto kind = std::find_if(std::begin(kControlKinds), std::end(kControlKinds),
                                       [&](const ControlKind& k) { return keyword == k.keyword; });
        if (kind == std::end(kControlKinds)) {
            // Steps back onto the keyword so that Fail names it instead of the token after it.
            --pos_;
            Fail("unsupported control statement");
        }
        c.classAtom = kind->atom;
        for (const auto& k : kClasses) {
            if (k.atom == kind->atom) c.className = Ascii16(k.name);
        }
        if (kind->hasText) {
            ControlText(c);
            ExpectComma();
        }
        c.id = Number32();
        ExpectComma();
        Rectangle(c);
        ControlTail(c, extended, true, WS_CHILD | WS_VISIBLE | kind->style);
        return c;
    }

    void ParseBitmap(const ResourceId& id) {
        SkipMemoryFlags();
        // The reference stays valid after Next, because the parser never changes the token list;
        // later errors use it to point at the file name.
        const Token& at = Peek();
        if (at.kind != Token::Kind::String) Fail("expected the bitmap's file name");
        // Takes the raw bytes between the quotes, not the decoded text, as the path.
        const std::string name = at.text;
        Next();
        // FindFile searches the script's folder before the include folders and returns an empty
        // string when nothing is found. Without a finder the name is used as written.
        const std::string path =
            options_.files ? options_.files->FindFile(name, options_.scriptDir, true) : name;
        std::error_code ec;
        std::ifstream in;
        // The error_code form reports a failed lookup as false instead of throwing, so an absent
        // file, a folder and a failed open all reach the same CompileError.
        if (!path.empty() && std::filesystem::is_regular_file(path, ec))
            in.open(path, std::ios::binary);
        if (!in.is_open()) throw CompileError(at.where, "cannot open bitmap '" + name + "'");
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        // The size is tested first, so reading the two signature bytes stays in bounds. At least
        // 12 bytes must follow the 14-byte file header.
        if (bytes.size() < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M') {
            throw CompileError(at.where, "'" + name + "' is not a BMP file");
        }
        // Recorded only once the file has passed the checks; CompileScript later adds these paths
        // to the preprocessor's list.
        script_.dependencies.push_back(path);
        Bitmap b;
        b.id = id;
        b.dib.assign(bytes.begin() + 14, bytes.end());
        script_.bitmaps.push_back(std::move(b));
    }

    const std::vector<Token>& t_;
    const ParseOptions& options_;
    // Index of the next unread token. It only moves forward, except for the one step back in
    // Control before an error.
    std::size_t pos_ = 0;
    ResourceScript script_;
};

}  // namespace

// The temporary parser lives only for this call, so the references it holds to both arguments
// remain valid.
ResourceScript ParseScript(const std::vector<Token>& tokens, const ParseOptions& options) {
    return Parser(tokens, options).Parse();
}

ResourceScript CompileScript(const std::string& path, const std::vector<std::string>& includeDirs,
                             const std::vector<std::pair<std::string, std::string>>& defines) {
    Preprocessor pp(includeDirs);
    // Definitions must be in place before Run, which evaluates the script's conditionals and
    // expands its macros.
    for (const auto& [name, value] : defines) pp.Define(name, value);
    const std::vector<Token> tokens = pp.Run(path);
    ParseOptions options;
    options.scriptDir = std::filesystem::path(path).parent_path().string();
    // A plain pointer to the local preprocessor, which therefore has to stay alive until
    // ParseScript returns; bitmap names are looked up through it.
    options.files = &pp;
    ResourceScript script = ParseScript(tokens, options);
    // Puts the files read by the preprocessor first and the bitmaps after them, which keeps the
    // script itself at the front of the list.
    std::vector<std::string> deps = pp.FilesRead();
    deps.insert(deps.end(), script.dependencies.begin(), script.dependencies.end());
    script.dependencies = std::move(deps);
    return script;
}

}  // namespace rc
