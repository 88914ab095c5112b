// The resource compiler: what it makes of scripts, checked through the tables
// a loaded module registered and through scripts compiled on the spot.
#include <gtest/gtest.h>
#include <resource_registry.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "fixture_modules.h"
#include "fixtures/fixture_ids.h"
#include "script_parser.h"

namespace {

namespace fs = std::filesystem;
using restest::FixtureModule;

// Style bits as plain numbers, or-ed together in the expected values below: kChild | kVisible |
// kGroup | 0x2 is 0x50020002.
constexpr DWORD kChild = 0x40000000, kVisible = 0x10000000, kTabStop = 0x10000, kGroup = 0x20000,
                kBorder = 0x800000, kVScroll = 0x200000, kSetFont = 0x40;

// A null pointer reads as an empty string, so the comparisons below do not tell an absent text
// from an empty one.
std::u16string Text(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(); }

TEST(ResourceTables, DialogTemplateKeepsHeaderControlsAndStyles) {
    FixtureModule alpha(RESFIXTURE_ALPHA);
    ASSERT_TRUE(alpha.Loaded());
    const DialogResource* d = HostFindDialogResource(alpha.Instance(), MAKEINTRESOURCEW(IDD_PANEL));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->extended);
    // The whole style word is compared, here 0x40000040, so a stray bit fails the check just as a
    // lost one does.
    EXPECT_EQ(d->style, kSetFont | kChild) << "NOT WS_VISIBLE leaves the dialog hidden";
    EXPECT_EQ(d->cx, 217);
    EXPECT_EQ(d->cy, 110);
    EXPECT_EQ(Text(d->fontName), u"MS Sans Serif");
    EXPECT_EQ(d->fontSize, 8);
    EXPECT_EQ(d->fontCharset, 1);
    EXPECT_EQ(Text(d->caption), u"");

    struct Expected {
        DWORD id;
        WORD atom;
        const char16_t* className;
        const char16_t* text;
        DWORD style;
        short x, y, cx, cy;
    };
    // Rows stand in the order of the template's controls, since the loop pairs them by index.
    // Three rows share the id 0xFFFFFFFF, which is -1 in a DWORD, so an id alone could not pick
    // out a row. Controls with a class atom are still expected to carry the class name;
    // SpinnerControl has atom 0 and is known by its name alone.
    const Expected expected[] = {
        {0xFFFFFFFF, 0x82, u"Static", u"Noise Type:", kChild | kVisible | kGroup | 0x2, 13, 6, 47,
         8},
        {IDC_FIRST_RADIO, 0x80, u"Button", u"Regular", kChild | kVisible | 0x9 | kGroup | kTabStop,
         67, 6, 42, 10},
        {IDC_SPINNER, 0, u"SpinnerControl", u"", kChild | kVisible, 129, 22, 7, 10},
        {0xFFFFFFFF, 0x82, u"Static", u"Maps", kChild | kVisible | kGroup | 0x1, 150, 50, 26, 8},
        {1054, 0x80, u"Button", u"Swap", kChild | kVisible | kTabStop, 5, 69, 31, 11},
        {IDC_LOCK, 0x80, u"Button", u"Lock", kChild | kVisible | 0x3 | kTabStop, 26, 95, 172, 10},
        {1068, 0x80, u"Button", u"Faceted", kChild | kVisible | 0x3, 77, 59, 56, 8},
        {1022, 0x85, u"ComboBox", u"", kChild | kVisible | 0x3 | kVScroll | kTabStop, 122, 72, 68,
         45},
        {0xFFFFFFFF, 0x80, u"Button", u"Usage", kChild | kVisible | 0x7, 2, 248, 213, 126},
        {1005, 0x81, u"Edit", u"", kChild | kVisible | kBorder | kTabStop | 0x80, 68, 17, 23, 10},
    };
    // A wrong count has to stop the test here, because the loop indexes expected by the template's
    // own count.
    ASSERT_EQ(d->controlCount, std::size(expected));
    for (std::size_t i = 0; i < d->controlCount; ++i) {
        const DialogControlResource& c = d->controls[i];
        const Expected& e = expected[i];
        EXPECT_EQ(c.id, e.id) << "control " << i;
        EXPECT_EQ(c.classAtom, e.atom) << "control " << i;
        EXPECT_EQ(Text(c.className), e.className) << "control " << i;
        EXPECT_EQ(Text(c.text), e.text) << "control " << i;
        EXPECT_EQ(c.style, e.style) << std::hex << "control " << i << " style " << c.style;
        EXPECT_EQ(c.x, e.x) << "control " << i;
        EXPECT_EQ(c.y, e.y) << "control " << i;
        EXPECT_EQ(c.cx, e.cx) << "control " << i;
        EXPECT_EQ(c.cy, e.cy) << "control " << i;
    }
    EXPECT_EQ(HostFindDialogResource(alpha.Instance(), MAKEINTRESOURCEW(102)), nullptr);
}

// A .bmp file starts with a 14-byte file header that a bitmap resource does not carry, so the
// resource must equal everything after those bytes.
TEST(ResourceTables, BitmapIsTheFileWithoutItsFileHeader) {
    FixtureModule alpha(RESFIXTURE_ALPHA);
    ASSERT_TRUE(alpha.Loaded());
    const BitmapResource* b =
        HostFindBitmapResource(alpha.Instance(), MAKEINTRESOURCEW(IDB_CHECKER));
    ASSERT_NE(b, nullptr);
    std::ifstream in(fs::path(RESFIXTURE_SOURCE_DIR) / "checker.bmp", std::ios::binary);
    // The extra parentheses around the first iterator keep this line from being parsed as a
    // function declaration.
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Sizes are settled first because memcmp below reads b->size bytes from offset 14. Adding 14
    // on this side, not subtracting it from file.size(), keeps an unreadable or short file from
    // wrapping to a huge unsigned value.
    ASSERT_EQ(b->size + 14, file.size());
    EXPECT_EQ(std::memcmp(b->data, file.data() + 14, b->size), 0);
}

// A resource named in the script is found by its name in any case, as Windows finds it.
TEST(ResourceTables, ANamedResourceIsFoundWhateverTheCaseOfTheName) {
    FixtureModule alpha(RESFIXTURE_ALPHA);
    ASSERT_TRUE(alpha.Loaded());
    const BitmapResource* numbered =
        HostFindBitmapResource(alpha.Instance(), MAKEINTRESOURCEW(IDB_CHECKER));
    ASSERT_NE(numbered, nullptr);
    for (const WCHAR* name : {u"Checker", u"CHECKER", u"checker"}) {
        const BitmapResource* named = HostFindBitmapResource(alpha.Instance(), name);
        // The name is narrowed unit by unit for the message, which is enough for these ASCII
        // names.
        ASSERT_NE(named, nullptr) << std::string(name,
                                                 name + std::char_traits<WCHAR>::length(name));
        EXPECT_EQ(named->size, numbered->size);
    }
    // The known name plus one letter must miss, which rules out a match on the prefix alone.
    EXPECT_EQ(HostFindBitmapResource(alpha.Instance(), u"checkers"), nullptr);
}

TEST(ResourceTables, UnloadedModuleWithdrawsItsTables) {
    FixtureModule beta(RESFIXTURE_BETA);
    ASSERT_TRUE(beta.Loaded());
    // Copied out before Unload, because the old handle value is what the later lookups ask about.
    const HINSTANCE instance = beta.Instance();
    // Finding the string now makes the later null a result of unloading and not of a wrong id.
    ASSERT_NE(HostFindStringResource(instance, IDS_NAME), nullptr);
    beta.Unload();
    EXPECT_EQ(HostFindStringResource(instance, IDS_NAME), nullptr);
    WCHAR buffer[8];
    EXPECT_EQ(LoadStringW(instance, IDS_NAME, buffer, 8), 0);
}

// One module is reached by two routes, from the loader's handle and from an address inside the
// module, and both must give the same result. Null input gives null on either route.
TEST(ResourceTables, ModuleHandleOfHandleAndOfAddressAgree) {
    FixtureModule alpha(RESFIXTURE_ALPHA);
    ASSERT_TRUE(alpha.Loaded());
    EXPECT_EQ(HostModuleHandleOf(alpha.Handle()), HostModuleHandleOfAddress(alpha.ExportAddress()));
    EXPECT_EQ(HostModuleHandleOf(nullptr), nullptr);
    EXPECT_EQ(HostModuleHandleOfAddress(nullptr), nullptr);
    EXPECT_EQ(DisableThreadLibraryCalls(alpha.Instance()), TRUE);
}

// Scripts compiled from a scratch folder.
class CompileScript : public ::testing::Test {
protected:
    // The test's own name is part of the folder name, so tests of this fixture do not write into
    // each other's folders.
    void SetUp() override {
        dir_ =
            fs::temp_directory_path() /
            ("drox-rc-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Creates the parent folders first, so a name such as inc/ids.h works. Binary mode keeps line
    // ends and raw bytes such as \xE9 as given. The stream is a temporary that closes at the end
    // of its statement, so the file is complete before the returned path is used.
    std::string Write(const std::string& name, const std::string& content) {
        const fs::path p = dir_ / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    // The script is written as t.rc each time, which is why the expected errors start with that
    // name. The rc:: qualifier is needed because the fixture class is itself called CompileScript.
    rc::ResourceScript Compile(const std::string& script) {
        return rc::CompileScript(Write("t.rc", script), {});
    }
    fs::path dir_;
};

TEST_F(CompileScript, PreprocessorSelectsBranchesAndExpandsMacros) {
    // IDS_B expands textually to (100 + 1)+1, which is 102. The C declaration on the last line
    // must be passed over without an error.
    Write("inc/ids.h",
          "#pragma once\n#define BASE 100\n#define IDS_A (BASE + 1)\n#define IDS_B IDS_A+1\n"
          "int ignored_declaration;\n");
    // FLAVOUR is 3, so the first branch is taken and the #elif must stay out although its
    // condition is true. The later table mixes entries with and without a comma after the id, and
    // gives ids in hex (0x10 is 16) and as a product (2 * 3 is 6).
    const auto s = Compile(
        "#include \"inc/ids.h\"\n"
        "#include <windows.h>\n"
        "#define FLAVOUR 3\n"
        "#if defined(FLAVOUR) && FLAVOUR > 2\n"
        "STRINGTABLE BEGIN IDS_A \"yes\" END\n"
        "#elif 1\n"
        "STRINGTABLE BEGIN IDS_A \"elif\" END\n"
        "#else\n"
        "STRINGTABLE BEGIN IDS_A \"no\" END\n"
        "#endif\n"
        "#ifdef APSTUDIO_INVOKED\n"
        "1 TEXTINCLUDE BEGIN \"resource.h\\0\" END\n"
        "#endif\n"
        "/* a comment\n spanning lines */ STRINGTABLE // trailing\n"
        "BEGIN\n  IDS_B, \"b\"\n  0x10 \"hex\"\n  2 * 3 \"six\"\nEND\n");
    const std::map<std::uint16_t, std::u16string> expected = {
        {101, u"yes"}, {102, u"b"}, {16, u"hex"}, {6, u"six"}};
    // Comparing the whole map also catches an entry that should not be there.
    EXPECT_EQ(s.strings, expected);
    // The size is asserted before index 1 is used; the header written above must be the second
    // dependency.
    ASSERT_GE(s.dependencies.size(), 2u);
    EXPECT_NE(s.dependencies[1].find("ids.h"), std::string::npos);
}

TEST_F(CompileScript, TextsDecodeByCodePageAndEscapes) {
    const auto s = Compile(
        "STRINGTABLE BEGIN\n"
        "1 \"caf\xE9 \x80\"\n"        // Windows-1252 is the default code page
        "2 L\"\\x20AC\\x00e9\"\n"     // wide escapes are code units
        "3 \"tab\\there\\101\\n\"\n"  // C escapes, octal included
        "END\n"
        "#pragma code_page(65001)\n"
        "STRINGTABLE BEGIN 4 \"caf\xC3\xA9 \xF0\x9F\x98\x80\" END\n");
    EXPECT_EQ(s.strings.at(1), u"café €");
    EXPECT_EQ(s.strings.at(2), u"€é");
    EXPECT_EQ(s.strings.at(3),
              u"tab\there"
              u"A\n");
    EXPECT_EQ(s.strings.at(4), u"café 😀");
}

TEST_F(CompileScript, OtherResourceTypesAreSkipped) {
    // The version block nests one BEGIN and END pair in another, so the skip has to end at the
    // outer END for the string table to be seen. No app.ico is written to the folder, so the icon
    // line has to pass without that file.
    const auto s = Compile(
        "1 VERSIONINFO FILEVERSION 1,0,0,0\nBEGIN BLOCK \"StringFileInfo\" BEGIN END END\n"
        "2 ICON \"app.ico\"\n"
        "STRINGTABLE BEGIN 7 \"kept\" END\n");
    EXPECT_EQ(s.strings.size(), 1u);
    EXPECT_EQ(s.strings.at(7), u"kept");
}

TEST_F(CompileScript, FaultyScriptsStopWithTheirPosition) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"STRINGTABLE BEGIN\n1 \"a\"\n1 \"b\"\nEND\n", "t.rc:3: error: string 1 defined twice"},
        {"STRINGTABLE BEGIN\n1 \"open\nEND\n", "t.rc:2: error: unterminated string"},
        {"STRINGTABLE BEGIN\nIDS_UNKNOWN \"x\"\nEND\n",
         "t.rc:2: error: unknown name 'IDS_UNKNOWN'"},
        {"#include \"absent.h\"\n", "t.rc:1: error: cannot find include file 'absent.h'"},
        {"#if 1\nSTRINGTABLE BEGIN END\n", "missing #endif"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  FANCYBOX \"x\", 1, 0, 0, 1, 1\nEND\n",
         "t.rc:3: error: unsupported control"},
        {"1 BITMAP \"absent.bmp\"\n", "t.rc:1: error: cannot open bitmap 'absent.bmp'"},
        {"STRINGTABLE BEGIN\n1 \"x\"\n", "STRINGTABLE without END"},
        {"#pragma code_page(65001)\nSTRINGTABLE BEGIN 1 \"\xC3\" END\n", "t.rc:2: error: string: "},
        {"1 BITMAP \"sub\"\n", "t.rc:1: error: cannot open bitmap 'sub'"},
        {"#include \"sub\"\n", "t.rc:1: error: cannot find include file 'sub'"},
    };
    // The last two table cases name this folder where a file is wanted. A path that exists is
    // therefore not enough to be accepted as a bitmap or an include.
    fs::create_directories(dir_ / "sub");
    // A name longer than any the file system can look up.
    const std::string longName(5000, 'n');
    // Case keeps bare pointers, so both strings are named variables that live until the loop is
    // done.
    const std::string longInclude = "#include \"" + longName + ".h\"\n";
    const std::string longBitmap = "1 BITMAP \"" + longName + ".bmp\"\n";
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({longInclude.c_str(), "t.rc:1: error: cannot find include file 'nnn"});
    all.push_back({longBitmap.c_str(), "t.rc:1: error: cannot open bitmap 'nnn"});
    for (const Case& c : all) {
        // A script that compiles is reported by ADD_FAILURE, and so is a wrong message by the
        // check in the handler. An exception of another type, such as a file system error for the
        // overlong name, is not caught here and fails the test too.
        try {
            Compile(c.script);
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const rc::CompileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << "got: " << e.what() << "\nwanted: " << c.message;
        }
    }
}

}  // namespace
