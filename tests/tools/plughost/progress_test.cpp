// Render progress as the commands print it: a bar with times on a terminal, one line per
// tenth elsewhere, nothing for a render shorter than the quiet time.
#include "render_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// What the progress wrote into a temporary file.
struct Captured {
    // Null when no temporary file can be made, so each test asserts on it before writing or
    // calling Text, which has no check of its own.
    std::FILE* file = std::tmpfile();
    ~Captured() {
        if (file) std::fclose(file);
    }
    std::string Text() {
        // Writing and reading share one stream, so the pending output is flushed and the position
        // set back to the start before the first read. Without the rewind the loop would begin at
        // the end and find nothing.
        std::fflush(file);
        std::rewind(file);
        std::string text;
        // An int keeps EOF apart from a byte of value 0xFF.
        for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
        return text;
    }
};

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(RenderProgress, OffATerminalOneLinePerTenthWithTheTimeLeft) {
    Captured out;
    ASSERT_NE(out.file, nullptr);
    // The quiet second ends at 4 % of the tiles, before the first tenth, so none of the ten lines
    // is lost. At tile 24, 2.4 s have passed and 2.4 * 216 / 24 = 21.6 s remain, printed as 0:02
    // and 0:22.
    RenderProgress progress(out.file, false, "a.png", 1.0);
    // 240 tiles over 24 seconds: a tenth every 2.4 s.
    for (int done = 1; done <= 240; ++done) progress.Update(done, 240, done * 0.1);
    const std::string text = out.Text();
    EXPECT_EQ(Count(text, "\n"), 10) << text;
    EXPECT_EQ(Count(text, "a.png: "), 10) << text;
    EXPECT_NE(text.find("a.png:  10% after 0:02, about 0:22 left\n"), std::string::npos) << text;
    EXPECT_NE(text.find("a.png:  50% after 0:12, about 0:12 left\n"), std::string::npos) << text;
    EXPECT_NE(text.find("a.png: 100% after 0:24, about 0:00 left\n"), std::string::npos) << text;
}

TEST(RenderProgress, ShortRendersStaySilentOffATerminal) {
    Captured out;
    ASSERT_NE(out.file, nullptr);
    RenderProgress progress(out.file, false, "a.png", 1.0);
    // The last update comes at 0.5 s, half the quiet time, so even the finished render prints
    // nothing.
    for (int done = 1; done <= 50; ++done) progress.Update(done, 50, done * 0.01);
    EXPECT_EQ(out.Text(), "");
}

TEST(RenderProgress, QuietStartThenOnlyTenthsStillToCome) {
    Captured out;
    ASSERT_NE(out.file, nullptr);
    RenderProgress progress(out.file, false, "a.png", 1.0);
    // Tenths passed in the quiet time are not made up for later, and a jump over several tenths
    // gives one line: 30 % to 60 % prints once, 60 % to 100 % once, two lines in all.
    progress.Update(3, 10, 0.5);   // 30 %, still quiet
    progress.Update(6, 10, 1.5);   // 60 %: first line
    progress.Update(6, 10, 1.6);   // the same tenth again
    progress.Update(10, 10, 2.0);  // done
    const std::string text = out.Text();
    EXPECT_EQ(Count(text, "\n"), 2) << text;
    EXPECT_NE(text.find(" 60% after"), std::string::npos) << text;
    EXPECT_NE(text.find("100% after"), std::string::npos) << text;
}

TEST(RenderProgress, OnATerminalABarWithElapsedAndRemainingClearedAtTheEnd) {
    Captured out;
    ASSERT_NE(out.file, nullptr);
    RenderProgress progress(out.file, true, "a.png");
    // A quarter done in 30 s leaves 30 * 3 = 90 s, shown as 1:30, and fills 10 of the bar's 40
    // cells.
    progress.Update(1, 4, 30.0);
    progress.Update(4, 4, 120.0);
    const std::string text = out.Text();
    EXPECT_NE(text.find("[##########                              ]  25%  0:30 elapsed, 1:30 left"),
              std::string::npos)
        << text;
    EXPECT_EQ(Count(text, "\n"), 0) << "the bar is redrawn in place";
    // Carriage return, then the escape sequence that erases to the end of the line; nothing may
    // follow it, or text would remain on the terminal.
    EXPECT_TRUE(text.ends_with("\r\033[K")) << text;
}
