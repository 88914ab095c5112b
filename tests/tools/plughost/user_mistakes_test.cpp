// What a new user tries in the first minutes, each with the answer it must get: no crash,
// one line that says what would be right, the documented exit status, and no file where
// the command refused.
#include "plughost_runner.h"
#include "png_scratch_dir.h"

#include <hostapp/io/safe_write.h>

#include <hostapp/render/scene.h>
#include <hostapp/scenefile/scene_file.h>

#include <fstream>

#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Only the native panel painter reads a font: the Windows build captures what the window
// system draws.
#if __has_include(<stb/stb_truetype.h>) && !defined(_WIN32)
constexpr bool kReadsFonts = true;
#else
// With false, the test of refusals leaves out its --font cases.
constexpr bool kReadsFonts = false;
#endif

// Paths made by P, Write and Picture lie in the scratch folder dir_ of the base class, so a test
// can check there which files a command left.
class UserMistakes : public PngScratchDir {
protected:
    std::string P(const char* name) const { return (dir_ / name).string(); }
    std::string Write(const char* name, const std::string& bytes) {
        // The stream is a temporary, destroyed at the end of this statement. The file is therefore
        // flushed and closed before its path is returned and a command reads it. Binary mode keeps
        // the bytes as given on Windows too.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return P(name);
    }
    std::string Picture(const char* name) {
        // Two by two pixels of three bytes, 12 in all, each 200. The check below is an EXPECT
        // because a fatal ASSERT needs a function that returns void.
        std::vector<std::uint8_t> rgb(2 * 2 * 3, 200);
        std::string error;
        EXPECT_TRUE(io::WritePngFile(dir_ / name, 2, 2, rgb, &error)) << error;
        return P(name);
    }
};

// One command line and the answer it must get. says is searched for within the error text, so it
// holds just the telling part. status is 1 unless an entry names another, as the usage errors do
// with 2.
struct Refusal {
    std::vector<std::string> args;
    std::string says;
    int status = 1;
};

// The command line as one string for failure messages. The space after the last argument separates
// it from the error text streamed behind it.
std::string Joined(const std::vector<std::string>& args) {
    std::string all;
    for (const std::string& a : args) all += a + " ";
    return all;
}

}  // namespace

// Each run drops a second map on a slot that is already taken. The later one must win, so slot 3
// lists Map #2 and not Map #1, and the run must end with status 0 and nothing on the error stream.
TEST_F(UserMistakes, MapsDroppedOverEachOtherAreFreedOnceByTheClipboard) {
    const std::string green = Picture("green.png");
    const std::vector<std::vector<std::string>> runs = {
        {"clipboard", "--noise", "3", "--noise", "3"},
        {"clipboard", "--noise", "3", "--bitmap", "3=" + green},
        {"clipboard", "--noise", "3", "--noise", "3", "--noise", "12", "--noise", "12"},
    };
    for (const auto& args : runs) {
        PlughostOutcome r = Plughost(args);
        EXPECT_EQ(r.status, 0) << Joined(args) << r.err;
        EXPECT_EQ(r.err, "") << Joined(args);
        EXPECT_NE(r.out.find("slot 3: Map #2"), std::string::npos) << Joined(args) << r.out;
    }
}

TEST_F(UserMistakes, EachRefusalIsOneLineWithWhatWouldBeRightAndNoFile) {
    // Filled with zeros first, so the test does not depend on the font being installed. Where the
    // file is absent, the read stores nothing and cut.ttf is 4096 zero bytes; where it is present,
    // cut.ttf is the font's first 4096 bytes. Both must be refused.
    std::string font(4096, '\0');
    std::ifstream real("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    real.read(font.data(), static_cast<std::streamsize>(font.size()));
    const std::string cut = Write("cut.ttf", font);
    const std::string notFont = Write("words.ttf", std::string(2000, 'x'));
    // Folders with the right extensions get past a check of the name, so the refusal has to come
    // from what the path turns out to be.
    fs::create_directories(dir_ / "folder.png");
    fs::create_directories(dir_ / "folder.drs");
    fs::create_directories(dir_ / "stale.png.part");
    // A PNG header declaring a picture past the limits, and nothing after it.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x75\x30\0\0\x75\x30\x08\x02\0\0\0", 29);
    // The string above needs its explicit length of 29 because it holds nul bytes: 8 of signature,
    // 4 of chunk length, 4 of IHDR and 13 of header fields. Width and height are both 0x7530,
    // which is 30000. The zeros added here stand where the checksum and further data would be.
    huge += std::string(8, '\0');
    const std::string hugePng = Write("huge.png", huge);
    // Building the table also writes junk.png and cut.drs, so both exist before the first command
    // runs. The four entries at its end are usage errors and give status 2; the others, and those
    // added below, rely on the default of 1.
    std::vector<Refusal> cases = {
        {{"preview", "Grainfeld", "-o", P("x.png")},
         "unknown class \"Grainfeld\"; did you mean Grainfield?"},
        {{"preview", "grainfield", "--set", "Nosie=1", "-o", P("x.png")},
         "unknown parameter \"Nosie\"; did you mean NoiseSize"},
        {{"preview", "Utility Material", "--map", "Bmup=Grainfield", "-o", P("x.png")},
         "did you mean Bump?"},
        {{"preview", "Grainfield", "--set", "Phase=nan", "-o", P("x.png")},
         "value \"nan\" for Phase must be a finite number"},
        {{"preview", "Grainfield", "--set", "NoiseSize=inf", "-o", P("x.png")},
         "must be a finite number"},
        {{"preview", "Grainfield", "--set", "Color1=1,nan,0", "-o", P("x.png")},
         "three finite numbers"},
        {{"preview", "Grainfield", "--key", "0:NoiseType=0", "--key", "5:NoiseType=2", "-o",
          P("x.png")},
         "NoiseType cannot be animated: it holds one value for every frame (set it with --set)"},
        {{"preview", "Grainfield", "--key", "2:LockToWorld=1", "-o", P("x.png")},
         "LockToWorld cannot be animated: it holds one value for every frame"},
        {{"preview", "Utility Material", "--key", "2:WireUnits=1", "-o", P("x.png")},
         "WireUnits cannot be animated: it holds one value for every frame"},
        {{"clipboard", "--bitmap", "2=" + P("nosuch.png")}, "no such file"},
        {{"clipboard", "--bitmap", "2=" + P("folder.png")}, "not a regular file"},
        {{"clipboard", "--bitmap", "2=" + Write("junk.png", "junk")}, "not a readable PNG"},
        {{"clipboard", "--bitmap", "2=" + hugePng}, "declares 30000x30000 pixels; pictures may"},
        {{"preview", "Bitmap", "--set", "FileName=" + hugePng, "-o", P("x.png")},
         "declares 30000x30000 pixels"},
        {{"panel", "Grainfield", "-o", P("x.jpg")}, "must be named .png"},
        {{"panel", "Grainfield", "-o", P("folder.png")}, "not a regular file"},
        {{"panel", "Bitmap", "--set", "FileName=" + P("nosuch.png"), "-o", P("x.png")},
         "no such file"},
        {{"render", "-s", "8x6", "-o", P("x.png"), "--save", P("abc")}, "must be named .drs"},
        {{"render", "-s", "8x6", "-o", P("x.png"), "--save", "-1"}, "must be named .drs"},
        {{"render", "-s", "8x6", "-o", P("x.png"), "--save", P(".drs")}, "must be named .drs"},
        // An absolute path is a path on every platform, never a Windows-style option.
        {{"render", P("nosuch.drs"), "-s", "8x6", "-o", P("x.png")},
         "cannot read " + P("nosuch.drs") + ": No such file or directory"},
        {{"render", "/no/such/scene.drs", "-s", "8x6", "-o", P("x.png")},
         "cannot read /no/such/scene.drs: No such file or directory"},
        {{"render", dir_.string() + "/folder.drs", "-s", "8x6", "-o", P("x.png")},
         "cannot read " + dir_.string() + "/folder.drs: Is a directory"},
        {{"edit", Write("cut.drs", "DRXS"), "--no-window"},
         "cannot load " + P("cut.drs") + ": not a scene file"},
        {{"preview", P("nosuch.drs"), "-o", P("x.png")}, "cannot read " + P("nosuch.drs")},
        {{"edit", "Grainfeld", "--no-window"},
         "unknown class \"Grainfeld\"; did you mean Grainfield?"},
        {{"preview", "Utility Material", "--wrap-set", "Difuse=1,0,0", "-o", P("x.png")},
         "--wrap-set: unknown parameter \"Difuse\"; did you mean Diffuse?"},
        {{"params", "Grainfeld"}, "did you mean Grainfield?"},
        // With nothing near, the classes a user can pick; never the host's parts.
        {{"params", "Nothing"},
         "(known: Standard, Bitmap, Mirror, Grainfield, Utility Material, Swatch Bin)"},
        {{"rendr"}, "unknown command \"rendr\"; did you mean render?", 2},
        {{"render", "--bogus"}, "--bogus", 2},
        {{"render", "-t", "x"}, "-t", 2},
        {{"preview"}, "class is required", 2},
    };
#if !defined(_WIN32)
    // /dev/zero never reaches an end, so a reader that waits for one would not return. The path
    // must be refused for its kind before its contents are read.
    cases.push_back({{"clipboard", "--bitmap", "3=/dev/zero"}, "not a regular file"});
#endif
    if (kReadsFonts) {
        const Refusal fonts[] = {
            {{"panel", "Grainfield", "--font", notFont, "-o", P("x.png")}, "cannot use the font"},
            {{"panel", "Grainfield", "--font", cut, "-o", P("x.png")}, "cannot use the font"},
            {{"panel", "Grainfield", "--font", P("nosuch.ttf"), "-o", P("x.png")}, "no such file"},
            {{"panel", "Grainfield", "--font", dir_.string(), "-o", P("x.png")},
             "not a regular file"},
            {{"panel", "Grainfield", "--font", "/dev/zero", "-o", P("x.png")},
             "not a regular file"},
        };
        // Added only where the panel painter reads a font, since the expected messages come from
        // trying to open one.
        cases.insert(cases.end(), std::begin(fonts), std::end(fonts));
    }
    for (const Refusal& c : cases) {
        PlughostOutcome r = Plughost(c.args);
        EXPECT_EQ(r.status, c.status) << Joined(c.args) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << Joined(c.args) << r.err;
        // Status 1 stands for a refused value or file and must explain itself in one line. For
        // usage errors the number of lines is left open.
        if (c.status == 1) {
            EXPECT_EQ(r.ErrLines(), 1) << Joined(c.args) << r.err;
        }
        // The clipboard command lists its slots in lines such as "slot 3: Map #2". A refused run
        // must stop before it prints one.
        EXPECT_EQ(r.out.find("slot "), std::string::npos) << Joined(c.args);
        // Nothing removes these files between runs, so a file left by one case makes the later
        // ones fail too. The first failure reported names the command that wrote it.
        for (const char* name : {"x.png", "x.jpg", "abc", "-1", ".drs", "stale.png"})
            EXPECT_FALSE(fs::exists(dir_ / name)) << Joined(c.args) << name;
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "stale.png.part")) << "named, never removed";
}

// Each setting is rendered twice, once out of range and once at the value it should be clamped to,
// and the two pictures must be equal. For example, Levels=200 must look exactly like Levels=100.
// This checks the value the render used and not just the wording of the warning.
TEST_F(UserMistakes, ValuesPastThePanelsLimitsAreClampedWithOneWarningNamingTheRange) {
    struct Case {
        const char* className;
        const char* setting;
        const char* same;  // the setting the clamped one renders as
        const char* warning;
    } cases[] = {
        {"Grainfield", "Levels=200", "Levels=100",
         "Levels=200 is outside the panel's range 1 to 100: using 100"},
        {"Grainfield", "Levels=0", "Levels=1", "range 1 to 100: using 1"},
        {"Grainfield", "NoiseSize=-1", "NoiseSize=0.001", "range 0.001 to 100000000: using 0.001"},
        {"Grainfield", "Color1=2,0.5,-1", "Color1=1,0.5,0", "range 0 to 1: using 1,0.5,0"},
        {"Utility Material", "TwoSided=5", "TwoSided=2", "range 0 to 2: using 2"},
        {"Utility Material", "OutOfBoundsMode=7", "OutOfBoundsMode=1", "range 0 to 1: using 1"},
        {"Utility Material", "RayLevelHigh=-2000000", "RayLevelHigh=-900000",
         "range -900000 to 900000"},
    };
    for (const Case& c : cases) {
        PlughostOutcome clamped = Plughost(
            {"preview", c.className, "--set", c.setting, "-s", "20x15", "-o", P("clamped.png")});
        ASSERT_EQ(clamped.status, 0) << c.setting << clamped.err;
        // One line for each setting, not for each component: Color1=2,0.5,-1 has two components
        // out of range, yet it gives a single warning that ends in 1,0.5,0.
        EXPECT_EQ(clamped.ErrLines(), 1) << c.setting << clamped.err;
        EXPECT_NE(clamped.err.find(c.warning), std::string::npos) << clamped.err;
        PlughostOutcome same =
            Plughost({"preview", c.className, "--set", c.same, "-s", "20x15", "-o", P("same.png")});
        ASSERT_EQ(same.status, 0) << same.err;
        // The limits belong to the range, so a value exactly on one, such as Levels=100 or
        // Levels=1, draws no warning.
        EXPECT_EQ(same.err, "") << c.same;
        EXPECT_EQ(ReadPicture(dir_ / "clamped.png"), ReadPicture(dir_ / "same.png")) << c.setting;
    }
    // The wrapped standard material's fractions are clamped the same way.
    PlughostOutcome opacity = Plughost({"preview", "Utility Material", "--wrap-set", "Opacity=2",
                                        "-s", "20x15", "-o", P("clamped.png")});
    ASSERT_EQ(opacity.status, 0) << opacity.err;
    // Here the whole error text is compared, which pins down the command prefix, the word
    // "warning" and the newline at the end. The table above looks only for a part of it.
    EXPECT_EQ(
        opacity.err,
        "plughost preview: warning: Opacity=2 is outside the panel's range 0 to 1: using 1\n");
    // Writes same.png anew, replacing the picture left by the last case of the loop, so the
    // comparison below is between the two opacity runs.
    ASSERT_EQ(Plughost({"preview", "Utility Material", "--wrap-set", "Opacity=1", "-s", "20x15",
                        "-o", P("same.png")})
                  .status,
              0);
    EXPECT_EQ(ReadPicture(dir_ / "clamped.png"), ReadPicture(dir_ / "same.png"));
    // The panel then shows what the render used.
    PlughostOutcome panel = Plughost({"panel", "Grainfield", "--set", "NoiseType=1", "--set",
                                      "Levels=200", "--describe", "-o", P("panel.png")});
    // The error text is not compared here, because Levels=200 is out of range and may bring its
    // warning again.
    EXPECT_EQ(panel.status, 0) << panel.err;
    // The spinner must show 100, the clamped value, and not the 200 that was typed.
    EXPECT_NE(panel.out.find("1058 SpinnerControl 202,22,7,10 \"\" value=100"), std::string::npos)
        << panel.out;
    // The newline in front requires the path to start a line of its own after the description.
    EXPECT_NE(panel.out.find("\n" + P("panel.png") + ": "), std::string::npos)
        << "the picture written is named";
}

// The two previews differ only in the case of the class and parameter names. Unknown names are
// refused, so status 0 shows that the names were found, and equal pictures show that the values
// reached the same parameters. Levels=4.5 lies within 1 to 100, so clamping plays no part.
TEST_F(UserMistakes, NamesAreMatchedWithoutCaseLikeClassNames) {
    PlughostOutcome lower = Plughost({"preview", "grainfield", "--set", "noisetype=2", "--set",
                                      "LEVELS=4.5", "-s", "20x15", "-o", P("lower.png")});
    ASSERT_EQ(lower.status, 0) << lower.err;
    PlughostOutcome exact = Plughost({"preview", "Grainfield", "--set", "NoiseType=2", "--set",
                                      "Levels=4.5", "-s", "20x15", "-o", P("exact.png")});
    ASSERT_EQ(exact.status, 0) << exact.err;
    EXPECT_EQ(ReadPicture(dir_ / "lower.png"), ReadPicture(dir_ / "exact.png"));
    PlughostOutcome utility = Plughost({"panel", "swatch bin", "--describe", "-o", P("bin.png")});
    EXPECT_EQ(utility.status, 0) << utility.err;
    // The page carries the class name in its own spelling, not as it was typed.
    EXPECT_NE(utility.out.find("page \"Swatch Bin\""), std::string::npos) << utility.out;
}

TEST_F(UserMistakes, ExitStatusIsDocumentedInTheHelp) {
    PlughostOutcome help = Plughost({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status: 0 success; 1 a value or file refused"), std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("2 a usage error"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("params"), std::string::npos) << help.out;
    EXPECT_EQ(Plughost({"--version"}).status, 0);
    // An empty command line is a usage error, unlike a request for the help or the version, which
    // succeeds.
    EXPECT_EQ(Plughost({}).status, 2);
}

#if !defined(_WIN32)
// The program itself under a file size limit smaller than its picture: the system's reason
// reaches the message, and nothing is left behind.
TEST_F(UserMistakes, AWriteThatFailsSaysWhy) {
    // The limit is 2000 bytes, while the picture has 200 x 150 pixels, or 90,000 bytes at three
    // per pixel before compression. Passing RLIMIT_FSIZE raises SIGXFSZ, which by default ends the
    // process. Only a program that ignores or handles the signal sees the write fail with EFBIG,
    // whose text is "File too large", so exit status 1 depends on that as well.
    const LimitedRun run = RunPlughostUnderLimit(
        RLIMIT_FSIZE, 2000, {"render", "-s", "200x150", "-t", "1", "-o", P("big.png")},
        dir_ / "stderr.txt");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("cannot write " + P("big.png") + ": File too large"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "big.png"));
    // The folder is searched for temporary names belonging to big.png, because an unfinished
    // picture could remain under one of those even when big.png itself is absent. Other files
    // there, such as the captured error text, do not count.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_FALSE(io::IsTemporaryNameOf(e.path().filename().string(), "big.png")) << e.path();
}
#endif

TEST_F(UserMistakes, ASceneOverALimitIsRefusedNamingTheLimitAndTheCount) {
    auto* scene = new render::Scene;
    // The <= makes one light more than RENDER_MAX_LIGHTS, the smallest count that must be refused:
    // 257 for a limit of 256.
    for (int i = 0; i <= render::RENDER_MAX_LIGHTS; ++i)
        scene->lights.push_back({Point3(0, 0, 100), Color(1, 1, 1), 1.0f, false});
    SceneSaveResult saved = SaveScene({scene});
    // Released before the assertion, because a failing ASSERT returns from the test at once and
    // would leak the scene. The saved bytes are held by the result and are still used below.
    scene->DeleteMe();
    // Saving must accept the oversized scene. Otherwise there would be no well-formed file with
    // which to show that the render command checks the limit itself.
    ASSERT_TRUE(saved.ok) << saved.error;
    std::ofstream(dir_ / "lights.drs", std::ios::binary)
        .write(reinterpret_cast<const char*>(saved.bytes.data()),
               static_cast<std::streamsize>(saved.bytes.size()));
    PlughostOutcome r = Plughost({"render", P("lights.drs"), "-s", "8x6", "-o", P("x.png")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("scene: 257 lights, the limit is 256"), std::string::npos) << r.err;
    EXPECT_EQ(r.ErrLines(), 1) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}
