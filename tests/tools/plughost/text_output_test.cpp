// Plug-in texts as plughost prints them: JSON that is always valid UTF-8, and a plain
// listing a control character cannot break.
#include "plughost_runner.h"
#include "text_output.h"

#include <hostapp/plugins/plugin_library.h>

namespace {

// Whether text is well-formed UTF-8 with no encoded surrogate.
bool IsUtf8(const std::string& text) { return ValidUtf8(text) == text; }

// U+FFFD, the replacement character, as its three UTF-8 bytes. It is a std::string so that the
// tables below can join it to literals with +. That also keeps a letter that follows from being
// read as a further hex digit of an escape.
const std::string kFffd = "\xEF\xBF\xBD";

}  // namespace

// The unit of replacement is the malformed sequence, not the byte: the three bytes ED A0 80 give
// one U+FFFD, while 80 80 gives two, because neither byte belongs to a sequence.
TEST(TextOutput, MalformedSequencesBecomeOneReplacementEach) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xF0\x9F\x8E\xA8", "caf\xC3\xA9 \xF0\x9F\x8E\xA8"},
        {"a\xED\xA0\x80"
         "b",
         "a" + kFffd + "b"},                // an unpaired high surrogate, encoded
        {"\xED\xB0\x80", kFffd},            // a low one
        {"x\xC0\xAFy", "x" + kFffd + "y"},  // over-long '/'
        {"cut \xE2\x82", "cut " + kFffd},   // a sequence cut short
        {"\x80\x80", kFffd + kFffd},        // lone continuation bytes
        {"\xF4\x90\x80\x80", kFffd},        // past U+10FFFF
        {"\xFF", kFffd},
    };
    for (const auto& c : cases) {
        // This comparison has to hold before IsUtf8 means anything, because IsUtf8 asks ValidUtf8
        // itself whether the text comes back unchanged.
        EXPECT_EQ(ValidUtf8(c.in), c.out) << c.in;
        EXPECT_TRUE(IsUtf8(JsonString(c.in))) << c.in;
    }
    EXPECT_EQ(JsonString("a\"b\\c\n\x01\x7F"), "\"a\\\"b\\\\c\\n\\u0001\\u007f\"");
    EXPECT_EQ(PlainText("a\nb\tc\x1B[2J C:\\x"), "a\\nb\\tc\\x1B[2J C:\\x");
}

TEST(TextOutput, InfoOfALibraryWithOddTextsStaysValidAndOnItsLines) {
    // The fixture library lies in plughost_fixtures, a sibling of the default plug-in folder, and
    // takes the platform's library suffix.
    const std::string odd = PathToUtf8(DefaultPluginFolder().parent_path() / "plughost_fixtures" /
                                       (std::string("odd_texts_plugin") + kPluginLibrarySuffix));
    PlughostOutcome json = Plughost({"info", "--json", odd});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(IsUtf8(json.out)) << json.out;
    // The plug-in's name holds a real newline and a real tab. The output must hold a backslash
    // with n and a backslash with t instead, and the "here" after the t is part of the name.
    EXPECT_NE(json.out.find("\"name\": \"Odd\\nName\\there\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"description\": \"lone " + kFffd + " low half\""), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"category\": \"half " + kFffd + " pair\""), std::string::npos);

    PlughostOutcome plain = Plughost({"info", odd});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(IsUtf8(plain.out));
    EXPECT_NE(plain.out.find("name:               Odd\\nName\\there\n"), std::string::npos)
        << plain.out;
    EXPECT_NE(plain.out.find("Odd\\x01Name\n"), std::string::npos) << plain.out;
    // The name's tab must have been escaped, and the listing may not use tabs to line up its
    // columns either.
    EXPECT_EQ(plain.out.find('\t'), std::string::npos);
}

TEST(TextOutput, PlainTextKeepsOneLineOfValidUtf8) {
    const struct {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"newline", "a\nb", "a\\nb"},
        {"tab", "a\tb", "a\\tb"},
        {"carriage return", "a\rb", "a\\rb"},
        {"escape", "\x1B[2J", "\\x1B[2J"},
        {"delete", "a\x7F", "a\\x7F"},
        {"nul", std::string("a\0b", 3), "a\\x00b"},
        {"lone continuation byte", "a\x80z", "a" + kFffd + "z"},
        {"truncated sequence", "a\xE2\x82", "a" + kFffd},
        {"overlong encoding", "\xC0\xAF", kFffd},
        {"valid non-ASCII", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA8",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA8"},
        {"backslash as in a Windows path", "C:\\out\\a.png", "C:\\out\\a.png"},
    };
    // The label goes into the failure message because the input may hold bytes that do not print.
    // The nul case gives its length of 3, since a string built from the bare literal would end at
    // the nul.
    for (const auto& c : cases) EXPECT_EQ(PlainText(c.in), c.out) << c.what;
}

// Whatever a refusal quotes (a class, file, parameter or value from the command line), it
// stays one line of valid UTF-8.
TEST(TextOutput, RefusalsQuotingOddNamesStayOneValidLine) {
    // One byte or sequence of each troublesome kind: newline, tab, escape, delete, a lone
    // continuation byte and an over-long pair. A single byte passed through raw would break the
    // line count or the UTF-8 check below.
    const std::string odd = "a\nb\t\x1B[2J\x7F\x80\xC0\xAF";
    const std::vector<std::vector<std::string>> lines = {
        {"params", odd},
        {"preview", odd + "Grain", "-o", "x.png"},
        {"render", odd + ".drs"},
        {"render", "-o", odd + ".txt"},
        {"preview", "Grainfield", "--set", odd + "=1", "-o", "x.png"},
        {"preview", "Grainfield", "--set", "NoiseSize=" + odd, "-o", "x.png"},
        {"clipboard", "--bitmap", "3=" + odd + ".png"},
        {"render", "--frames", odd},
        {"nosuchcommand" + odd},
    };
    for (const auto& args : lines) {
        const PlughostOutcome r = Plughost(args);
        // Not a fixed status, because the table mixes refused values with an unknown command, and
        // plughost gives these different statuses.
        EXPECT_NE(r.status, 0) << args.front();
        EXPECT_EQ(r.ErrLines(), 1) << r.err;
        EXPECT_TRUE(IsUtf8(r.err)) << r.err;
        // The expected text ends at the first replacement character, so it fits whatever the
        // command adds after the quoted name, be it "Grain", ".drs" or a closing quote.
        EXPECT_NE(r.err.find("a\\nb\\t\\x1B[2J\\x7F" + kFffd), std::string::npos) << r.err;
    }
}
