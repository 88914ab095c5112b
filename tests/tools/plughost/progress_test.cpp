// Render progress as the commands print it: a bar with times on a terminal, one line per
// tenth elsewhere, nothing for a render shorter than the quiet time.
#include "render_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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

namespace {

// The drawn lines of a bar: the texts between carriage returns.
std::vector<std::string> Redraws(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while ((at = text.find('\r', at)) != std::string::npos) {
        const size_t end = text.find('\r', at + 1);
        lines.push_back(text.substr(at + 1, end == std::string::npos ? end : end - at - 1));
        at += 1;
    }
    return lines;
}

}  // namespace

TEST(RenderProgress, OnATerminalAtMostTenRedrawsASecondAndTheLastAlways) {
    Captured out;
    ASSERT_NE(out.file, nullptr);
    RenderProgress progress(out.file, ProgressTerminal{true, 80, true}, "a.png");
    // 1,000 tiles in 2 seconds, as a small render on many threads reports them.
    for (int done = 1; done <= 1000; ++done) progress.Update(done, 1000, done * 0.002);
    const std::string text = out.Text();
    const int bars = Count(text, "[");
    // The first, one per tenth of a second after it, and the finished one.
    EXPECT_LE(bars, 1 + 20 + 1) << text;
    EXPECT_GE(bars, 19) << text;
    EXPECT_NE(text.find("100%"), std::string::npos) << "the finished bar is drawn";
}

TEST(RenderProgress, TheBarFitsTheTerminalAndNamesTheFileAndFrameAtAnyWidth) {
    const std::string label = "anim_0002.png (frame 3 of 10)";
    for (int columns : {120, 80, 50, 40, 34, 30, 12}) {
        Captured out;
        ASSERT_NE(out.file, nullptr);
        RenderProgress progress(out.file, ProgressTerminal{true, columns, true}, label);
        for (int done = 1; done <= 20; ++done) progress.Update(done, 20, done * 0.5);
        const std::vector<std::string> lines = Redraws(out.Text());
        ASSERT_GE(lines.size(), 2u) << columns;
        for (const std::string& line : lines)
            EXPECT_LT(line.size(), static_cast<size_t>(columns)) << columns << ": " << line;
        // The last line is the clearing; the one before it the finished bar.
        const std::string& last = lines[lines.size() - 2];
        if (columns >= 80) {
            EXPECT_TRUE(last.starts_with(label + " [")) << last;
        }
        if (columns >= 64) {
            EXPECT_NE(last.find("elapsed"), std::string::npos) << last;
        }
        EXPECT_NE(last.find("100%"), std::string::npos) << columns << ": " << last;
        if (columns >= 36) {
            EXPECT_TRUE(last.starts_with(label + " ")) << columns << ": " << last;
        } else {
            // Narrower, the file's name goes from its start; the frame and the share stay.
            EXPECT_TRUE(last.ends_with(columns >= 30 ? "of 10) 100%" : "10) 100%"))
                << columns << ": " << last;
        }
    }
}

TEST(RenderProgress, AFrameOfARangeShowsTheWholeRangesTimeLeft) {
    // Frame 3 of 10: seven more to come, the two done took 10 s each.
    const RangeSoFar range{7, 10.0};
    Captured bar;
    ASSERT_NE(bar.file, nullptr);
    RenderProgress onTerminal(bar.file, ProgressTerminal{true, 120, true}, "a_0002.png");
    onTerminal.SetRange(range);
    onTerminal.Update(1, 4, 2.0);  // 2 s in, 6 s of this frame left, then 70 s
    EXPECT_NE(bar.Text().find("0:02 elapsed, 0:06 left, all frames 1:16 left"), std::string::npos)
        << bar.Text();
    Captured lines;
    ASSERT_NE(lines.file, nullptr);
    RenderProgress offTerminal(lines.file, false, "a_0002.png", 0.0);
    // Before any frame is done, the others are taken to last as long as this one.
    offTerminal.SetRange(RangeSoFar{2, 0.0});
    offTerminal.Update(5, 10, 4.0);
    EXPECT_EQ(lines.Text(),
              "a_0002.png:  50% after 0:04, about 0:04 left, all frames about 0:20 left\n");
}

TEST(RenderProgress, WithoutEscapeSequencesPlainCarriageReturnsAndSpaces) {
    Captured out;
    ASSERT_NE(out.file, nullptr);
    RenderProgress progress(out.file, ProgressTerminal{true, 80, false}, "a.png");
    progress.Update(1, 4, 30.0);
    progress.Update(4, 4, 120.0);
    const std::string text = out.Text();
    EXPECT_EQ(text.find('\033'), std::string::npos) << text;
    EXPECT_NE(text.find("a.png [##########"), std::string::npos) << text;
    const std::vector<std::string> lines = Redraws(text);
    ASSERT_GE(lines.size(), 3u) << text;
    EXPECT_EQ(lines[lines.size() - 2].find_first_not_of(' '), std::string::npos)
        << "the bar is blanked at the end";
    EXPECT_EQ(lines.back(), "");
}

TEST(RenderProgress, ABarLeftUnfinishedIsClearedSoTheReasonStartsItsOwnLine) {
    for (bool vt : {true, false}) {
        SCOPED_TRACE(vt ? "escape sequences" : "plain");
        Captured out;
        ASSERT_NE(out.file, nullptr);
        RenderProgress progress(out.file, ProgressTerminal{true, 80, vt}, "a.png");
        progress.Update(1, 4, 30.0);  // the render fails here
        const size_t drawn = out.Text().size();
        progress.End();
        progress.End();
        const std::string text = out.Text();
        const std::vector<std::string> lines = Redraws(text.substr(drawn));
        if (vt) {
            EXPECT_EQ(lines, std::vector<std::string>{"\033[K"}) << text;
        } else {
            ASSERT_EQ(lines.size(), 2u) << text;
            EXPECT_EQ(lines[0].find_first_not_of(' '), std::string::npos) << text;
            EXPECT_GE(lines[0].size(), Redraws(text.substr(0, drawn)).back().size()) << text;
            EXPECT_EQ(lines[1], "") << "the line is left empty for what comes next";
        }
    }
    Captured quiet;
    ASSERT_NE(quiet.file, nullptr);
    RenderProgress offTerminal(quiet.file, false, "a.png");
    offTerminal.Update(1, 4, 30.0);
    const std::string before = quiet.Text();
    offTerminal.End();
    EXPECT_EQ(quiet.Text(), before) << "lines off a terminal need no clearing";
}
