// The render and preview commands as a user runs them: results on disk, one-line errors
// and a non-zero status for bad input, and never a half-written file.
#include "preview_command.h"
#include "png_scratch_dir.h"
#include "render_command.h"

#include <hostapp/render/png_file.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// What a user would see of one run: the exit status and the text on each stream.
struct Outcome {
    int status = 0;
    std::string out, err;
};

// Runs the command line inside the test process. Each call builds a new app, so no option value
// carries over from an earlier run.
Outcome Plughost(std::vector<std::string> args) {
    CLI::App app{"plughost"};
    app.require_subcommand(1);
    AddRenderCommand(app);
    AddPreviewCommand(app);
    // These pointers look into the strings of args, which must stay unchanged until the parse is
    // over. The first entry is the program name, as in a real argv.
    std::vector<const char*> argv{"plughost"};
    for (const auto& a : args) argv.push_back(a.c_str());
    Outcome r;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The commands run during parse, and status stays 0 unless a ParseError comes out. A command
    // that fails therefore has to throw one for its failure to be seen here.
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        // exit prints the message and returns the code. It runs while both streams are still
        // captured, so its text ends up in err or out.
        r.status = app.exit(e);
    }
    r.err = ::testing::internal::GetCapturedStderr();
    r.out = ::testing::internal::GetCapturedStdout();
    return r;
}

// Reads in binary so that the comparison is byte for byte. A file that cannot be opened gives an
// empty vector.
std::vector<char> Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Commands : public PngScratchDir {
protected:
    std::string P(const char* name) const { return (dir_ / name).string(); }
};

}  // namespace

TEST_F(Commands, DemoRendersSavesAndTheSavedSceneRendersTheSamePicture) {
    Outcome first = Plughost({"render", "-s", "64x48", "-o", P("a.png"), "--save", P("demo.drs")});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("64x48"), std::string::npos);
    EXPECT_NE(first.out.find("samples/s"), std::string::npos);
    // The second run is held to one thread while the first uses the default, so equal files also
    // show that the thread count does not alter the picture.
    Outcome again = Plughost({"render", P("demo.drs"), "-s", "64x48", "-t", "1", "-o", P("b.png")});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Bytes(dir_ / "a.png"), Bytes(dir_ / "b.png"));
    for (const auto& e : fs::directory_iterator(dir_)) EXPECT_NE(e.path().extension(), ".part");
}

TEST_F(Commands, PreviewSetsParametersByNameAndWritesOneFilePerFrame) {
    Outcome still =
        Plughost({"preview", "Grainfield", "--set", "NoiseType=2", "--set", "Levels=4.5", "--set",
                  "Color1=1,0,0", "-s", "40x30", "-o", P("still.png")});
    ASSERT_EQ(still.status, 0) << still.err;
    Outcome plain = Plughost({"preview", "Grainfield", "-s", "40x30", "-o", P("plain.png")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Shows that the settings reach the render at all, not what each one does.
    EXPECT_NE(Bytes(dir_ / "still.png"), Bytes(dir_ / "plain.png"));

    // The keys sit at 0 and 2 and the frames run from 0 to 2. The middle frame has no key of its
    // own, yet must differ from both neighbours.
    Outcome anim = Plughost({"preview", "Grainfield", "--key", "0:Phase=0", "--key", "2:Phase=4",
                             "--frames", "3", "-s", "40x30", "-o", P("anim.png")});
    ASSERT_EQ(anim.status, 0) << anim.err;
    auto f0 = Bytes(dir_ / "anim_0000.png"), f1 = Bytes(dir_ / "anim_0001.png"),
         f2 = Bytes(dir_ / "anim_0002.png");
    // An empty f0 would mean that the first numbered file was not written.
    ASSERT_FALSE(f0.empty());
    EXPECT_NE(f0, f1);
    EXPECT_NE(f1, f2);
    // With several frames the output name is only a pattern: anim.png becomes anim_0000.png and so
    // on, and the plain name is not written.
    EXPECT_FALSE(fs::exists(dir_ / "anim.png"));
}

TEST_F(Commands, BadInputGivesOneLineAndNoFile) {
    std::ofstream(dir_ / "garbage.drs") << "this is no scene";
    // The text begins like the PNG signature but no chunks follow, so a look at the opening bytes
    // is not enough to reject it.
    std::ofstream(dir_ / "broken.png") << "\x89PNG\r\n\x1a\n but then nothing";
    // says is a fragment of the expected message; the full wording is free to change around it.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"render", P("missing.drs")}, "cannot load"},
        {{"render", P("garbage.drs")}, "cannot load"},
        {{"render", "-s", "64", "-o", P("x.png")}, "WIDTHxHEIGHT"},
        {{"render", "-s", "64x48", "-o", P("no/such/dir/x.png")}, "cannot write"},
        {{"preview", "NoSuchClass", "-o", P("x.png")}, "unknown class"},
        {{"preview", "Grainfield", "--set", "Sizzle=2", "-o", P("x.png")}, "unknown parameter"},
        {{"preview", "Grainfield", "--set", "Color1=1,0", "-o", P("x.png")},
         "must be three numbers"},
        {{"preview", "Grainfield", "--set", "Levels=lots", "-o", P("x.png")}, "must be a number"},
        {{"preview", "Grainfield", "--set", "NoiseSize", "-o", P("x.png")}, "NAME=VALUE"},
        {{"preview", "Utility Material", "--set", "RayLevelLow=1.5", "-o", P("x.png")},
         "whole number"},
        {{"preview", "Bitmap", "--set", "FileName=" + P("missing.png"), "-o", P("x.png")},
         "no such file"},
        {{"preview", "Bitmap", "--set", "FileName=" + P("broken.png"), "-o", P("x.png")},
         "not a readable PNG"},
    };
    for (const Case& c : cases) {
        Outcome r = Plughost(c.args);
        std::string what = c.args[0] + " " + c.args[1];
        EXPECT_NE(r.status, 0) << what;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << what << ": " << r.err;
        // Exactly one line end means that the message is a single finished line, with no usage
        // text after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
        // The cases share this output name, so a file left by one would show up in the later ones
        // as well.
        EXPECT_FALSE(fs::exists(dir_ / "x.png")) << what;
    }
    // Failed and finished runs alike must leave no partial file behind.
    for (const auto& e : fs::directory_iterator(dir_)) EXPECT_NE(e.path().extension(), ".part");
}
