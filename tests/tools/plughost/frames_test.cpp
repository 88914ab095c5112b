// Frame ranges, their file names, --skip-existing and --tile bands: any part of a range
// writes the bytes the whole range does, and a frame's bands join into the bytes of the
// frame rendered whole.
#include "frame_range.h"
#include "plughost_runner.h"
#include "png_corpus.h"
#include "png_scratch_dir.h"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Runs the tool against files in the scratch folder. Paths meant for the command line go through P
// as strings, while checks on the results use dir_ directly.
class PlughostFrames : public PngScratchDir {
protected:
    std::string P(const std::string& name) const { return (dir_ / name).string(); }
    // For runs that must succeed. The ASSERT returns only from this helper, not from the calling
    // test, so a failed run is recorded and the test carries on into its later checks.
    void Run(std::vector<std::string> args) {
        const PlughostOutcome r = Plughost(args);
        ASSERT_EQ(r.status, 0) << r.err;
    }
};

// The two keys move Phase from 0 at frame 0 to 4 at frame 9, so that frames differ from one
// another. Comparing frames between runs means something only because of that.
const std::vector<std::string> kAnimation = {"preview", "Grainfield", "--key", "0:Phase=0",
                                             "--key",   "9:Phase=4",  "-s",    "24x18"};

// Takes the arguments by value and appends to the copy, so shared lists such as kAnimation stay as
// they are.
std::vector<std::string> With(std::vector<std::string> args, std::vector<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

}  // namespace

// The count is (last - first) / step + 1, rounded down: 8-15:3 gives 7 / 3 + 1 = 3, for frames 8,
// 11 and 14. The last frame stays 15 as written, even though no step lands on it. Rows such as
// -5--2 check that a minus sign is told from the dash between the ends.
TEST(FrameRange, ParsesRangesStepsAndTheCountForm) {
    struct Case {
        const char* text;
        bool countForm;
        int first, last, step, count;
    } cases[] = {
        {"0-31", false, 0, 31, 1, 32},
        {"8-15:3", false, 8, 15, 3, 3},
        {"-5--2", false, -5, -2, 1, 4},
        {"-3-3:2", false, -3, 3, 2, 4},
        {"4-4", false, 4, 4, 1, 1},
        {"7", true, 0, 6, 1, 7},
        {"0-9:100", false, 0, 9, 100, 1},
        {"-100000-100000:200000", false, -100000, 100000, 200000, 2},
    };
    for (const Case& c : cases) {
        FrameRange r;
        std::string error;
        ASSERT_TRUE(ParseFrameRange(c.text, c.countForm, r, &error)) << c.text << ": " << error;
        EXPECT_EQ(r.first, c.first) << c.text;
        EXPECT_EQ(r.last, c.last) << c.text;
        EXPECT_EQ(r.step, c.step) << c.text;
        EXPECT_EQ(r.Count(), c.count) << c.text;
        FrameRange again;
        // Reads the printed form back with the count form off, even for the row that was given as
        // a count. Text() must therefore write a range: "7" has to come back as frames 0 to 6.
        ASSERT_TRUE(ParseFrameRange(r.Text(), false, again, &error)) << r.Text();
        EXPECT_EQ(again.Text(), r.Text());
    }
}

// FORM covers text that does not make a range, including ends in the wrong order and a step below
// 1. VALUE covers numbers beyond the limits. The count 100002 is a VALUE because its last frame
// would be 100001, and the twenty-digit number must be reported as out of range although it
// overflows 64 bits.
TEST(FrameRange, RefusesWhatIsNoRangeInOneLine) {
    struct Case {
        const char* text;
        bool countForm;
        const char* says;
        TextFault fault = TextFault::FORM;
    } cases[] = {
        {"7", false, "must be A-B or A-B:STEP"},
        {"0", true, "N (frames 0 to N-1)"},
        {"100002", true, "N (frames 0 to N-1)", TextFault::VALUE},
        {"5-3", false, "end before they start"},
        {"1-2:0", false, "step must be at least 1"},
        {"0-1:200001", false, "steps go up to 200000", TextFault::VALUE},
        {"1-2:-1", false, "must be A-B"},
        {"1-2:", false, "must be A-B"},
        {"1-", false, "must be A-B"},
        {"-", false, "must be A-B"},
        {"", false, "must be A-B"},
        {"1 -2", false, "must be A-B"},
        {"1-2junk", false, "must be A-B"},
        {"a-b", false, "must be A-B"},
        {"0-100001", false, "-100000 to 100000", TextFault::VALUE},
        {"-100001-0", false, "-100000 to 100000", TextFault::VALUE},
        {"99999999999999999999-1", false, "-100000 to 100000", TextFault::VALUE},
    };
    for (const Case& c : cases) {
        FrameRange r;
        std::string error;
        // Starts as the opposite of the expected kind, so a parser that never sets it fails the
        // check below.
        TextFault fault = c.fault == TextFault::FORM ? TextFault::VALUE : TextFault::FORM;
        EXPECT_FALSE(ParseFrameRange(c.text, c.countForm, r, &error, &fault)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(fault, c.fault) << c.text;
    }
}

// The number has at least four digits, not counting the minus sign, and longer ones are not cut.
// It goes before the last extension only, so anim.v2.png keeps its ".v2" and a dot in the folder
// name is left alone.
TEST(FrameRange, FilesAreNumberedByTheFrameBesideTheName) {
    struct Case {
        const char* file;
        int frame;
        const char* named;
    } cases[] = {
        {"out/anim.png", 40, "out/anim_0040.png"},
        {"anim.png", 0, "anim_0000.png"},
        {"anim.png", -3, "anim_-0003.png"},
        {"anim.png", 12345, "anim_12345.png"},
        {"a.b/anim.v2.png", 7, "a.b/anim.v2_0007.png"},
    };
    // As text: the folder keeps the separator it was written with (Windows takes both).
    for (const Case& c : cases)
        EXPECT_EQ(FramePath(c.file, c.frame).string(), c.named) << c.file << " " << c.frame;
    // The band's part is added after the frame number, so the bands of different frames never
    // share a name.
    EXPECT_EQ(BandPath("out/anim_0040.png", 3, 8).string(), "out/anim_0040.band03of08.png");
}

// Walks the bands from the top and requires each to begin where the last one ended, which rules
// out gaps and overlaps together.
TEST(TileBand, BandsCoverEveryRowOnceInOrder) {
    for (int height : {1, 2, 7, 49, 480}) {
        // A picture cannot have more bands than rows, so the height caps the count.
        for (int count = 1; count <= std::min(height, 40); ++count) {
            int next = 0;
            for (int i = 1; i <= count; ++i) {
                TileBand band;
                std::string error;
                ASSERT_TRUE(ParseTileBand(std::to_string(i) + "/" + std::to_string(count), height,
                                          band, &error))
                    << error;
                EXPECT_EQ(band.top, next) << i << "/" << count << " of " << height;
                // The rows are shared out as evenly as they can be: 49 rows in 5 bands give 9 or
                // 10 rows each.
                EXPECT_GE(band.rows, height / count);
                EXPECT_LE(band.rows, height / count + 1);
                next = band.top + band.rows;
            }
            // Even bands that follow on from each other could stop short of the last row or run
            // past it, so the end is checked too.
            EXPECT_EQ(next, height) << count << " bands of " << height;
        }
    }
}

// An index outside 1 to N is a fault of FORM, whatever the height. 1/50 is well formed and fails
// only because the picture has 49 rows, so it is a VALUE.
TEST(TileBand, RefusesBandsThatAreNone) {
    const std::pair<const char*, TextFault> cases[] = {
        {"0/3", TextFault::FORM},  {"4/3", TextFault::FORM},   {"1/0", TextFault::FORM},
        {"3", TextFault::FORM},    {"1/3x", TextFault::FORM},  {"/3", TextFault::FORM},
        {"-1/3", TextFault::FORM}, {"1/50", TextFault::VALUE}, {"1/2000", TextFault::VALUE},
    };
    for (const auto& [text, kind] : cases) {
        TileBand band;
        std::string error;
        // The wrong kind to begin with, so that leaving it unset shows up as a failure.
        TextFault fault = kind == TextFault::FORM ? TextFault::VALUE : TextFault::FORM;
        EXPECT_FALSE(ParseTileBand(text, 49, band, &error, &fault)) << text;
        EXPECT_NE(error.find("tile \""), std::string::npos) << text << ": " << error;
        EXPECT_EQ(fault, kind) << text;
    }
}

// For preview, "10" is a count and gives frames 0 to 9, while 2-9:3 gives 2, 5 and 8.
TEST_F(PlughostFrames, APartOfARangeWritesTheBytesOfTheWholeRange) {
    Run(With(kAnimation, {"--frames", "10", "-o", P("all.png")}));
    Run(With(kAnimation, {"--frames", "2-9:3", "-o", P("part.png")}));
    // A single --frame writes to the name as given, with no number added, which is why five.png is
    // compared under its plain name below.
    Run(With(kAnimation, {"--frame", "5", "-o", P("five.png")}));
    for (int f : {2, 5, 8}) {
        const fs::path part = FramePath(dir_ / "part.png", f);
        EXPECT_EQ(FileBytes(part), FileBytes(FramePath(dir_ / "all.png", f))) << part;
    }
    // Frame 3 lies between two steps and frame 9 is the written end that no step reaches, so
    // neither may be rendered.
    EXPECT_FALSE(fs::exists(FramePath(dir_ / "part.png", 3)));
    EXPECT_FALSE(fs::exists(FramePath(dir_ / "part.png", 9)));
    EXPECT_EQ(FileBytes(dir_ / "five.png"), FileBytes(FramePath(dir_ / "all.png", 5)));
    // If the animation stood still, every comparison above would hold even when the wrong frame
    // was written.
    EXPECT_NE(FileBytes(FramePath(dir_ / "all.png", 2)), FileBytes(FramePath(dir_ / "all.png", 5)));
}

TEST_F(PlughostFrames, SkipExistingLeavesWrittenFramesAloneAndRendersTheRest) {
    Run({"render", "-s", "16x12", "--frames", "0-2", "-o", P("demo.png")});
    // Kept before the file is removed, so that the frame rendered again can be compared with the
    // first one.
    const std::string frame2 = FileBytes(dir_ / "demo_0002.png");
    // Text in place of a picture shows that an existing file is left alone whatever it holds, and
    // any rewrite of it would be noticed.
    std::ofstream(dir_ / "demo_0001.png", std::ios::binary) << "kept as it is";
    fs::remove(dir_ / "demo_0002.png");

    const PlughostOutcome skip = Plughost(
        {"render", "-s", "16x12", "--frames", "0-2", "--skip-existing", "-o", P("demo.png")});
    ASSERT_EQ(skip.status, 0) << skip.err;
    EXPECT_EQ(FileBytes(dir_ / "demo_0001.png"), "kept as it is");
    EXPECT_EQ(FileBytes(dir_ / "demo_0002.png"), frame2);
    EXPECT_NE(skip.out.find("demo_0001.png: there already, left alone"), std::string::npos)
        << skip.out;
    EXPECT_NE(skip.out.find("demo_0002.png: 16x12"), std::string::npos) << skip.out;

    // The same command without the option must write over the text, which shows that it was
    // --skip-existing that protected it.
    Run({"render", "-s", "16x12", "--frames", "0-2", "-o", P("demo.png")});
    EXPECT_NE(FileBytes(dir_ / "demo_0001.png"), "kept as it is");
}

TEST_F(PlughostFrames, BandsJoinIntoTheBytesOfTheWholeFrame) {
    // 49 rows do not divide evenly by 5, and 5 rows leave each band a single row, the smallest
    // there can be.
    for (const char* size : {"64x49", "31x5"}) {
        SCOPED_TRACE(size);
        // The join in the first round leaves this file behind, and the check further down that
        // rendering bands does not create it would then fail in the second.
        fs::remove(dir_ / "joined.png");
        Run({"render", "-s", size, "--frame", "3", "-o", P("whole.png")});
        const int bands = 5;
        for (int i = 1; i <= bands; ++i)
            Run({"render", "-s", size, "--frame", "3", "--tile",
                 std::to_string(i) + "/" + std::to_string(bands), "-o", P("joined.png")});
        const Picture whole = ReadPicture(dir_ / "whole.png");
        // Counts rows of the whole picture and runs on from band to band, while y starts again in
        // each.
        int row = 0;
        for (int i = 1; i <= bands; ++i) {
            const Picture band = ReadPicture(BandPath(dir_ / "joined.png", i, bands));
            ASSERT_EQ(band.width, whole.width);
            for (int y = 0; y < band.height; ++y, ++row)
                for (int x = 0; x < band.width; ++x)
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(band.At(x, y, c), whole.At(x, row, c))
                            << i << " " << x << "," << y;
        }
        EXPECT_EQ(row, whole.height);
        // Rendering with --tile writes only the band's own file. The plain name appears once the
        // bands are joined.
        EXPECT_FALSE(fs::exists(dir_ / "joined.png"));
        Run({"join-bands", P("joined.png"), "--tiles", std::to_string(bands)});
        // Compares whole files and not just pixels, so the joined picture may carry nothing over
        // from the bands that a frame rendered whole would lack.
        EXPECT_EQ(FileBytes(dir_ / "joined.png"), FileBytes(dir_ / "whole.png"));
    }
}

// Each set borrows its first and third bands from a sound 20x9 picture, so only the middle one can
// be at fault: too wide, from a taller picture, or absent. For lost.png no band exists at all, and
// the message must name all three.
TEST_F(PlughostFrames, BandsThatDoNotStackAreRefused) {
    for (int i = 1; i <= 3; ++i)
        Run({"render", "-s", "20x9", "--tile", std::to_string(i) + "/3", "-o", P("a.png")});
    Run({"render", "-s", "21x9", "--tile", "2/3", "-o", P("wide.png")});
    Run({"render", "-s", "20x12", "--tile", "2/3", "-o", P("tall.png")});
    fs::copy_file(dir_ / "a.band01of03.png", dir_ / "wide.band01of03.png");
    fs::copy_file(dir_ / "a.band03of03.png", dir_ / "wide.band03of03.png");
    fs::copy_file(dir_ / "a.band01of03.png", dir_ / "tall.band01of03.png");
    fs::copy_file(dir_ / "a.band03of03.png", dir_ / "tall.band03of03.png");
    fs::copy_file(dir_ / "a.band01of03.png", dir_ / "gap.band01of03.png");
    fs::copy_file(dir_ / "a.band03of03.png", dir_ / "gap.band03of03.png");
    struct Case {
        const char* name;
        const char* says;
    } cases[] = {
        {"wide.png", "21 pixels wide, the bands before it 20"},
        {"tall.png", "tall.band02of03.png is of a 20x12 picture"},
        {"gap.png", "1 of the 3 bands is missing beside gap.png: gap.band02of03.png"},
        {"lost.png",
         "3 of the 3 bands are missing beside lost.png: lost.band01of03.png, "
         "lost.band02of03.png, lost.band03of03.png"},
    };
    for (const Case& c : cases) {
        const PlughostOutcome r = Plughost({"join-bands", P(c.name), "--tiles", "3"});
        EXPECT_NE(r.status, 0) << c.name;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.ErrLines(), 1) << r.err;
        // A refused join must not leave a partial picture under the final name.
        EXPECT_FALSE(fs::exists(dir_ / c.name));
    }
}

// The second bands here all have the size that would fit, so the pixels alone would stack. What
// gives them away is the record each band carries about its frame, position, scene and settings.
TEST_F(PlughostFrames, BandsOfAnotherFrameBandPictureOrSceneAreRefused) {
    const std::vector<std::string> small = {"-s", "16x8"};
    // Renders one band of a 16x8 picture. The extra options come last and are the only difference
    // from the sound pair.
    const auto band = [&](const char* name, const char* tile, std::vector<std::string> more) {
        Run(With(With({"render", "--tile", tile, "-o", P(name)}, small), more));
    };
    band("a.png", "1/2", {});
    // Gives each set the same sound first band, under the name the join will look for.
    const auto withFirst = [&](const char* name) {
        fs::copy_file(dir_ / "a.band01of02.png", BandPath(dir_ / name, 1, 2));
    };
    withFirst("frame.png");
    band("frame.png", "2/2", {"-f", "3"});
    withFirst("copy.png");
    // The first band again under the second one's name: the record inside has to be believed over
    // the file name.
    fs::copy_file(dir_ / "a.band01of02.png", dir_ / "copy.band02of02.png");
    withFirst("settings.png");
    band("settings.png", "2/2", {"--samples", "1"});
    withFirst("scene.png");
    Run({"preview", "Grainfield", "-s", "16x8", "--tile", "2/2", "-o", P("scene.png")});
    withFirst("plain.png");
    std::string error;
    // 16x4 is just the size of the lower half of a 16x8 picture, so this file is refused for its
    // missing record and not for its shape.
    ASSERT_TRUE(io::WritePngFile(dir_ / "plain.band02of02.png", 16, 4,
                                 std::vector<std::uint8_t>(16 * 4 * 3, 9), &error))
        << error;
    struct Case {
        const char* name;
        const char* says;
    } cases[] = {
        {"frame.png", "frame.band02of02.png is of frame 3, "},
        {"copy.png", "copy.band02of02.png says it is band 1 of 2, not band 2 of 2"},
        {"settings.png", "settings.band02of02.png is of another scene or other render settings"},
        {"scene.png", "scene.band02of02.png is of another scene or other render settings"},
        {"plain.png", "plain.band02of02.png holds no band record"},
    };
    for (const Case& c : cases) {
        const PlughostOutcome r = Plughost({"join-bands", P(c.name), "--tiles", "2"});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.ErrLines(), 1) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / c.name));
    }
    // The proper second band is rendered last and joined with the same first band, which shows
    // that the refusals above came from the second bands. Two bands of 4 rows give the height of
    // 8.
    band("a.png", "2/2", {});
    Run({"join-bands", P("a.png"), "--tiles", "2"});
    EXPECT_EQ(ReadPicture(dir_ / "a.png").height, 8);
}

// Sixteen bands each at the limit declare a picture sixteen times too large: refused from
// their headers, with no pixels there to decode.
TEST_F(PlughostFrames, BandsJoiningPastThePictureLimitAreRefusedFromTheirHeaders) {
    // 4096 x 4096 is 16777216 pixels, exactly the most a picture may have, so each band passes
    // alone. Stacked, the sixteen are 16 x 4096 = 65536 rows high, past the limit of 16384.
    png_corpus::Bytes ihdr;
    png_corpus::Put32(ihdr, 4096);
    png_corpus::Put32(ihdr, 4096);
    // The rest of the PNG header: 8 bits per channel, RGB colour, and the standard compression,
    // filter and no interlacing.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    const png_corpus::Bytes header = png_corpus::Assemble({{"IHDR", ihdr}});
    for (int i = 1; i <= 16; ++i)
        std::ofstream(BandPath(dir_ / "huge.png", i, 16), std::ios::binary)
            .write(reinterpret_cast<const char*>(header.data()),
                   static_cast<std::streamsize>(header.size()));
    // These files carry no band records either, so getting the message about size means that the
    // joined size is judged before the records are.
    const PlughostOutcome r = Plughost({"join-bands", P("huge.png"), "--tiles", "16"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the 16 bands of huge.png join into 4096x65536 pixels; pictures may "
                         "have up to 16384 pixels each way and 16777216 in all"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "huge.png"));
}

TEST_F(PlughostFrames, PngHeadersGiveTheSizeAndTextsWithoutThePixels) {
    // The second text has an empty value, which must be kept as an entry and not dropped. The
    // comparison below also fixes the order.
    const std::vector<io::PngText> texts = {{"drox band", "frame=1 band=1/1"}, {"Note", ""}};
    std::string error;
    ASSERT_TRUE(
        io::WritePngFile(dir_ / "t.png", 3, 2, std::vector<std::uint8_t>(18, 200), &error, texts))
        << error;
    io::PngHeaderInfo info;
    ASSERT_TRUE(io::ReadPngHeader(dir_ / "t.png", info, &error)) << error;
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.height, 2u);
    EXPECT_EQ(info.texts, texts);
    EXPECT_EQ(ReadPicture(dir_ / "t.png").At(2, 1, 0), 200) << "the texts leave the pixels be";

    png_corpus::Bytes ihdr;
    png_corpus::Put32(ihdr, 5);
    png_corpus::Put32(ihdr, 7);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    // A tEXt chunk is the keyword, a zero byte and then the value.
    const png_corpus::Bytes text = {'k', 0, 'v'};
    // A header alone is enough for a read that never reaches the pixels. A damaged chunk is
    // refused even when it is the text after a sound header, and a text before IHDR breaks the PNG
    // rule that IHDR comes first.
    const struct {
        const char* name;
        png_corpus::Bytes bytes;
        bool ok;
    } cases[] = {
        {"header alone", png_corpus::Assemble({{"IHDR", ihdr}}), true},
        {"text damaged", png_corpus::Assemble({{"IHDR", ihdr}, {"tEXt", text, true}}), false},
        {"header damaged", png_corpus::Assemble({{"IHDR", ihdr, true}}), false},
        {"text first", png_corpus::Assemble({{"tEXt", text}, {"IHDR", ihdr}}), false},
        {"no signature", png_corpus::Bytes(40, 'x'), false},
    };
    for (const auto& c : cases) {
        std::ofstream(dir_ / "c.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        EXPECT_EQ(io::ReadPngHeader(dir_ / "c.png", info, &error), c.ok) << c.name << error;
        if (c.ok) {
            // Checks both sizes in one number: 5 * 100 + 7 = 507. The info still holds 3x2 from
            // the file above, so a read that succeeded without filling it in would fail here.
            EXPECT_EQ(info.width * 100 + info.height, 507u) << c.name;
        }
    }
}

// The same option reads differently in the two commands: render takes --frames as a range and
// refuses a bare 7, while preview takes a count and refuses 0. Asking for 5 bands of a picture 4
// rows high is refused as well.
TEST_F(PlughostFrames, FrameOptionsThatCannotBeMetGiveOneLineAndNoFile) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"render", "--frames", "7"}, "must be A-B or A-B:STEP"},
        {{"render", "--frame", "2", "--frames", "0-3"}, "--frame and --frames: give one"},
        {{"render", "--frames", "3-1"}, "end before they start"},
        {{"render", "--tile", "0/3"}, "must be I/N"},
        {{"render", "-s", "8x4", "--tile", "1/5"}, "no more than the picture has rows"},
        {{"preview", "Grainfield", "--frames", "0"}, "N (frames 0 to N-1)"},
        {{"preview", "Grainfield", "--frame", "1", "--frames", "2"}, "give one"},
    };
    for (const Case& c : cases) {
        PlughostOutcome r = Plughost(With(c.args, {"-o", P("x.png")}));
        EXPECT_NE(r.status, 0) << c.args[1];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.ErrLines(), 1) << r.err;
        // Looks at the whole folder and not just x.png, so a numbered frame or a band file left
        // behind is caught too.
        EXPECT_TRUE(fs::is_empty(dir_)) << r.err;
    }
}
