// The render, preview and edit commands as a user runs them: results on disk, one-line errors
// and a non-zero status for bad input, and never a half-written or misplaced file.
#include "png_corpus.h"
#include "plughost_runner.h"
#include "png_scratch_dir.h"

#include <hostapp/plugins/plugin_library.h>
#include <hostapp/render/renderer.h>

#include <cstdlib>
#include <fstream>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Each test gets its own empty folder from PngScratchDir, names files in it through P and runs the
// program through Plughost, then judges status, output text and the files left behind.
class PlughostCommands : public PngScratchDir {
protected:
    std::string P(const char* name) const { return (dir_ / name).string(); }
    // Looks only at the folder itself, not below it, for files whose last extension is .part.
    // Tests call it after their last command, so that a leftover from an earlier command is found
    // too.
    void ExpectNoPartFiles() {
        for (const auto& e : fs::directory_iterator(dir_)) EXPECT_NE(e.path().extension(), ".part");
    }
    // A 2 x 2 picture of one colour.
    std::string Solid(const char* name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::vector<std::uint8_t> rgb;
        // Four pixels of three bytes each, 12 bytes in all, with no padding between the rows.
        for (int i = 0; i < 4; ++i) rgb.insert(rgb.end(), {r, g, b});
        std::string error;
        EXPECT_TRUE(io::WritePngFile(dir_ / name, 2, 2, rgb, &error)) << error;
        return P(name);
    }
};

}  // namespace

// The first run is given no scene file and saves the scene it rendered; the second renders that
// saved file. The second also runs on one thread while the first takes the default count, so equal
// pictures need both a faithful save and a result that does not depend on threads.
TEST_F(PlughostCommands, DemoRendersSavesAndTheSavedSceneRendersTheSamePicture) {
    PlughostOutcome first =
        Plughost({"render", "-s", "64x48", "-o", P("a.png"), "--save", P("demo.drs")});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("64x48"), std::string::npos);
    EXPECT_NE(first.out.find("samples/s"), std::string::npos);
    PlughostOutcome again =
        Plughost({"render", P("demo.drs"), "-s", "64x48", "-t", "1", "-o", P("b.png")});
    ASSERT_EQ(again.status, 0) << again.err;
    const Picture a = ReadPicture(dir_ / "a.png");
    EXPECT_EQ(a.width, 64);
    EXPECT_EQ(a, ReadPicture(dir_ / "b.png"));
    ExpectNoPartFiles();
}

// edit --object counts a scene's materials and maps from 0: the last one lists its values,
// the one after it is refused, naming how many there are.
TEST_F(PlughostCommands, EditCountsTheScenesObjectsFromZero) {
    ASSERT_EQ(Plughost({"render", "-s", "8x6", "-o", P("a.png"), "--save", P("demo.drs")}).status,
              0);
    const std::string holds = "the scene holds ";
    // An index taken to be far past the end, asked only for the error message: the count is read
    // out of it, so the test need not know how many objects the scene has.
    PlughostOutcome beyond = Plughost({"edit", P("demo.drs"), "--no-window", "--object", "1000"});
    EXPECT_NE(beyond.status, 0);
    const auto at = beyond.err.find(holds);
    ASSERT_NE(at, std::string::npos) << beyond.err;
    // atoi stops at the first character that is no digit, so the words after the number do no
    // harm. If the message says "the scene holds 7", then 6 must be listed and 7 refused.
    const int count = std::atoi(beyond.err.c_str() + at + holds.size());
    // atoi gives 0 when no number follows, which this catches before count - 1 becomes -1. More
    // than one object also makes the last a different one from object 0.
    ASSERT_GT(count, 1) << beyond.err;
    PlughostOutcome last =
        Plughost({"edit", P("demo.drs"), "--no-window", "--object", std::to_string(count - 1)});
    EXPECT_EQ(last.status, 0) << last.err;
    PlughostOutcome past =
        Plughost({"edit", P("demo.drs"), "--no-window", "--object", std::to_string(count)});
    EXPECT_NE(past.status, 0);
    EXPECT_NE(past.err.find(holds + std::to_string(count)), std::string::npos) << past.err;
    EXPECT_EQ(past.ErrLines(), 1) << past.err;
}

TEST_F(PlughostCommands, PreviewSetsParametersByNameAndWritesOneFilePerFrame) {
    // The three settings take different kinds of value: a choice by number, a fraction and a
    // colour of three parts. The picture is compared with one made without settings, so values
    // accepted but not applied would fail.
    PlughostOutcome still =
        Plughost({"preview", "Grainfield", "--set", "NoiseType=2", "--set", "Levels=4.5", "--set",
                  "Color1=1,0,0", "-s", "40x30", "-o", P("still.png")});
    ASSERT_EQ(still.status, 0) << still.err;
    PlughostOutcome plain =
        Plughost({"preview", "Grainfield", "-s", "40x30", "-o", P("plain.png")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(ReadPicture(dir_ / "still.png"), ReadPicture(dir_ / "plain.png"));

    // Keys stand at frames 0 and 2 only, so frame 1 must come from between them. It has to differ
    // from both neighbours, which a value that jumps from one key to the other would not give.
    PlughostOutcome anim =
        Plughost({"preview", "Grainfield", "--key", "0:Phase=0", "--key", "2:Phase=4", "--frames",
                  "3", "-s", "40x30", "-o", P("anim.png")});
    ASSERT_EQ(anim.status, 0) << anim.err;
    const Picture f0 = ReadPicture(dir_ / "anim_0000.png"),
                  f1 = ReadPicture(dir_ / "anim_0001.png"),
                  f2 = ReadPicture(dir_ / "anim_0002.png");
    ASSERT_EQ(f0.width, 40);
    EXPECT_NE(f0, f1);
    EXPECT_NE(f1, f2);
    // With several frames the name given is only a pattern: anim.png becomes anim_0000.png and so
    // on, and no file may appear under the plain name.
    EXPECT_FALSE(fs::exists(dir_ / "anim.png"));
}

TEST_F(PlughostCommands, BadInputGivesOneLineAndNoFile) {
    std::ofstream(dir_ / "garbage.drs") << "this is no scene";
    std::ofstream(dir_ / "broken.png") << "\x89PNG\r\n\x1a\n but then nothing";
    // The two small files that once crashed the Windows build's decoder.
    for (const png_corpus::Case& c : png_corpus::Cases()) {
        // The names must match the corpus: if a case were renamed, its file would not be written
        // and its row below would fail with another message. The files are opened as binary
        // because newline translation would alter the bytes and move the offsets the messages
        // quote. Byte 33 is where the chunk after the header starts: 8 bytes of signature and 25
        // of IHDR (length 4, type 4, data 13, CRC 4).
        if (c.name == "idat_byte_flipped" || c.name == "idat_length_over_2gib")
            std::ofstream(dir_ / (c.name + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(c.bytes.data()),
                       static_cast<std::streamsize>(c.bytes.size()));
    }
    // Each row is a command line and a piece of the one error line it must give. Several values
    // sit just past a particular check. 4294967397 is 2^32 + 101, so a 32-bit reading would wrap
    // to a harmless 101. 16384x16384 keeps to the limit for each side but has 268435456 pixels, 16
    // times the total allowed. 2147483648 is one more than a signed 32-bit length can hold.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"render", P("missing.drs"), "-o", P("x.png")}, "cannot read"},
        {{"render", P("garbage.drs"), "-o", P("x.png")}, "cannot load"},
        {{"render", "-s", "64", "-o", P("x.png")}, "WIDTHxHEIGHT"},
        {{"render", "-s", "64x48junk", "-o", P("x.png")}, "WIDTHxHEIGHT"},
        {{"render", "-s", "-64x48", "-o", P("x.png")}, "WIDTHxHEIGHT"},
        {{"render", "-s", "0x48", "-o", P("x.png")}, "at least 1x1"},
        // sscanf read this as 101 x 100.
        {{"render", "-s", "4294967397x100", "-o", P("x.png")}, "at most 16384 pixels each way"},
        {{"render", "-s", "16384x16384", "-o", P("x.png")}, "16777216 pixels in all"},
        {{"render", "-s", "64x48", "-o", P("x.jpg")}, "must be named .png"},
        {{"render", "-s", "64x48", "-o", P("x")}, "must be named .png"},
        {{"render", "-s", "64x48", "-f", "5junk", "-o", P("x.png")}, "whole number"},
        {{"render", "-s", "64x48", "-f", "2147483647", "-o", P("x.png")}, "-100000 to 100000"},
        {{"render", "-s", "64x48", "-o", P("no/such/dir/x.png")}, "cannot write"},
        {{"preview", "NoSuchClass", "-o", P("x.png")}, "unknown class"},
        {{"preview", "Grainfield", "--set", "Sizzle=2", "-o", P("x.png")}, "unknown parameter"},
        {{"preview", "Grainfield", "--set", "Color1=1,0", "-o", P("x.png")},
         "must be three numbers"},
        {{"preview", "Grainfield", "--set", "Levels=lots", "-o", P("x.png")}, "must be a number"},
        {{"preview", "Grainfield", "--set", "NoiseSize", "-o", P("x.png")}, "NAME=VALUE"},
        {{"preview", "Grainfield", "--set", "=2", "-o", P("x.png")}, "NAME=VALUE"},
        {{"preview", "Grainfield", "--set", "NoiseType=7", "-o", P("x.png")},
         "must be one of 0 Regular, 1 Fractal, 2 Turbulence"},
        {{"preview", "Grainfield", "--key", "1:NoiseType=3", "-o", P("x.png")},
         "must be one of 0 Regular, 1 Fractal, 2 Turbulence"},
        {{"preview", "Grainfield", "--key", "5junk:Phase=1", "-o", P("x.png")}, "whole number"},
        {{"preview", "Grainfield", "--key", "2147483647:Phase=1", "-o", P("x.png")},
         "-100000 to 100000"},
        {{"preview", "Grainfield", "--key", ":Phase=1", "-o", P("x.png")}, "whole number"},
        {{"preview", "Grainfield", "--wrap", "-o", P("x.png")}, "sub-material slot"},
        {{"preview", "Grainfield", "--map", "Bump=Grainfield", "-o", P("x.png")},
         "slots: Color 1, Color 2"},
        {{"preview", "Utility Material", "--map", "Bump=NoSuchMap", "-o", P("x.png")},
         "unknown class"},
        {{"preview", "Utility Material", "--map", "Bump", "-o", P("x.png")}, "SLOT=CLASS"},
        {{"preview", "Utility Material", "--map-set", "Bump:NoiseSize=3", "-o", P("x.png")},
         "no --map given"},
        {{"preview", "Utility Material", "--wrap-set", "Shine=1", "-o", P("x.png")},
         "--wrap-set: unknown parameter \"Shine\""},
        {{"preview", "Utility Material", "--wrap-set", "Opacity=nan", "-o", P("x.png")},
         "must be a finite number"},
        {{"preview", "Utility Material", "--set", "RayLevelLow=1.5", "-o", P("x.png")},
         "whole number"},
        {{"preview", "Bitmap", "--set", "FileName=" + P("missing.png"), "-o", P("x.png")},
         "no such file"},
        {{"preview", "Bitmap", "--set", "FileName=" + P("broken.png"), "-o", P("x.png")},
         "not a readable PNG"},
        {{"preview", "Utility Material", "--map", "Color=" + P("missing.png"), "-o", P("x.png")},
         "no such file"},
        {{"preview", "Bitmap", "--set", "FileName=" + P("idat_byte_flipped.png"), "-o", P("x.png")},
         "chunk IDAT at byte 33 has a bad CRC"},
        {{"preview", "Utility Material", "--map", "Color=" + P("idat_length_over_2gib.png"), "-o",
          P("x.png")},
         "declares 2147483648 bytes"},
    };
    // The checks are EXPECT, not ASSERT, so one bad row does not hide the rows after it; what
    // carries the whole command line into each message.
    for (const Case& c : cases) {
        PlughostOutcome r = Plughost(c.args);
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        EXPECT_NE(r.status, 0) << what;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(r.ErrLines(), 1) << what << ": " << r.err;
        // The rows write to three possible names, so all three are looked for. Nothing is deleted
        // between rows: a file wrongly written by one is reported for the later ones as well, and
        // the first row reported is the cause.
        EXPECT_FALSE(fs::exists(dir_ / "x.png")) << what;
        EXPECT_FALSE(fs::exists(dir_ / "x.jpg")) << what;
        EXPECT_FALSE(fs::exists(dir_ / "x")) << what;
    }
    ExpectNoPartFiles();
}

TEST_F(PlughostCommands, OutputThatIsNoRegularFileIsRefusedAndLeftAlone) {
    // The folder has the right extension, so the check on the name passes and the refusal must
    // come from what the path is.
    fs::create_directories(dir_ / "folder.png");
    PlughostOutcome r = Plughost({"render", "-s", "8x6", "-o", P("folder.png")});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    EXPECT_EQ(r.ErrLines(), 1) << r.err;
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.png"));
    fs::create_directories(dir_ / "folder.drs");
    // The picture path is good here and only the scene path is bad. That a.png is missing
    // afterwards shows that both outputs are checked before either is written.
    r = Plughost({"render", "-s", "8x6", "-o", P("a.png"), "--save", P("folder.drs")});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.drs"));
    EXPECT_FALSE(fs::exists(dir_ / "a.png")) << "the scene output is checked before the render";
#if !defined(_WIN32)
    // Writing through the link would change target.png, and renaming a finished file over it would
    // destroy the link. The test looks for both: the link must still be a link and the target must
    // keep its text.
    std::ofstream(dir_ / "target.png") << "keep";
    fs::create_symlink(dir_ / "target.png", dir_ / "link.png");
    r = Plughost({"render", "-s", "8x6", "-o", P("link.png")});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.png"));
    std::ifstream in(dir_ / "target.png");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
#endif
    // A regular file is replaced whole.
    std::ofstream(dir_ / "old.png") << "old";
    // The old content is three bytes of text, so reading back a picture 8 pixels wide shows that
    // nothing of it was kept.
    r = Plughost({"render", "-s", "8x6", "-o", P("old.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadPicture(dir_ / "old.png").width, 8);
    ExpectNoPartFiles();
}

TEST_F(PlughostCommands, VersionIsOneLineWithTheHostRelease) {
    PlughostOutcome r = Plughost({"--version"});
    EXPECT_EQ(r.status, 0);
    // Comparing the whole of standard output, newline included, rules out any further line. The
    // literal below checks the wording apart from PlughostVersion, which both sides of this
    // comparison could otherwise get wrong together.
    EXPECT_EQ(r.out, std::string(PlughostVersion()) + "\n");
    EXPECT_NE(r.out.find("plughost 1.0 (host release 26000"), std::string::npos) << r.out;
}

TEST_F(PlughostCommands, ThreadsPastTheCoresAreCappedWithOneLine) {
    // The expected number comes from the machine the test runs on. With 8 cores the error line
    // must say "1024 threads asked for, using the 8" and the output must contain ", 8 thread",
    // which matches the singular and the plural.
    const int cores = render::DefaultRenderThreads();
    // With that many cores 1024 threads would not be capped, and there would be no line to look
    // for.
    if (cores >= 1024) GTEST_SKIP() << "this machine has 1024 cores or more";
    PlughostOutcome r = Plughost({"render", "-s", "16x12", "-t", "1024", "-o", P("t.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.ErrLines(), 1) << r.err;
    EXPECT_NE(r.err.find("1024 threads asked for, using the " + std::to_string(cores)),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find(", " + std::to_string(cores) + " thread"), std::string::npos) << r.out;
    // One thread can never exceed the cores, so the same command must now leave standard error
    // empty.
    r = Plughost({"render", "-s", "16x12", "-t", "1", "-o", P("t.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// The picture file is encoded on the render's threads: several bands of rows here, and the
// same bytes whatever the thread count.
TEST_F(PlughostCommands, RendersOnAnyThreadCountWriteTheSameBytes) {
    // "1" must stay first: its file is the one the others are compared with, and its own pass
    // compares it with itself.
    for (const char* threads : {"1", "3", "0"}) {
        const std::string name = std::string("t") + threads + ".png";
        const PlughostOutcome r =
            Plughost({"render", "-s", "300x240", "-t", threads, "-o", P(name.c_str())});
        ASSERT_EQ(r.status, 0) << r.err;
        // Compares the files, not the decoded pixels, so the compressed data must also come out
        // the same however the rows were shared among threads.
        EXPECT_EQ(FileBytes(dir_ / name), FileBytes(dir_ / "t1.png")) << threads << " threads";
    }
}

// The sample ball fills the middle of the picture; the wrapper's effects show there.
TEST_F(PlughostCommands, UtilityMaterialWrapsTheStandardMaterialAndTakesMapsInItsSlots) {
    auto centre = [&](const char* name) {
        const Picture p = ReadPicture(dir_ / name);
        // Pixel (30, 22) is the middle of the 60 x 45 pictures that run asks for; a change of size
        // there needs a change here.
        return std::array<int, 3>{p.At(30, 22, 0), p.At(30, 22, 1), p.At(30, 22, 2)};
    };
    const std::vector<std::string> size{"-s", "60x45"};
    auto run = [&](std::vector<std::string> args) {
        // Puts the command and class in front of the caller's options and the size behind them. An
        // empty standard error is required as well as status 0, so a mere warning fails too.
        args.insert(args.begin(), {"preview", "Utility Material"});
        args.insert(args.end(), size.begin(), size.end());
        PlughostOutcome r = Plughost(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
    };
    run({"-o", P("bare.png")});
    run({"--wrap-set", "Diffuse=0.9,0.2,0.1", "-o", P("wrapped.png")});
    // --map fills a slot with a new map, and --map-set then reaches that map's own parameter
    // through the slot's name, as SLOT:NAME=VALUE. --set still addresses the outer material.
    run({"--wrap-set", "Diffuse=0.9,0.2,0.1", "--map", "Bump=Grainfield", "--map-set",
         "Bump:NoiseSize=4", "--set", "BumpAmount=1", "-o", P("bumped.png")});
    // Solid writes the green picture before the command runs and returns its path, which --map
    // takes in place of a class name. The red diffuse stays set, so a green centre cannot come
    // from the wrapped material.
    run({"--wrap-set", "Diffuse=0.9,0.2,0.1", "--map", "Color=" + Solid("green.png", 0, 255, 0),
         "--set", "SubMtlAmount=0", "-o", P("coloured.png")});
    // No diffuse is given here, so this picture has its own counterpart in plainwrap.png;
    // wrapped.png would differ by its colour alone.
    run({"--wrap", "--map", "Bump=Grainfield", "--set", "BumpOn=0", "-o", P("switched.png")});
    run({"--wrap", "-o", P("plainwrap.png")});

    const auto wrapped = centre("wrapped.png");
    // Red and green were set to 0.9 and 0.2, a ratio of 4.5. Asking only for more than double
    // leaves room for what lighting adds to both.
    EXPECT_GT(wrapped[0], 2 * wrapped[1]) << "the standard material's red diffuse shows";
    EXPECT_NE(ReadPicture(dir_ / "bare.png"), ReadPicture(dir_ / "wrapped.png"));
    EXPECT_NE(ReadPicture(dir_ / "bumped.png"), ReadPicture(dir_ / "wrapped.png"));
    const auto coloured = centre("coloured.png");
    EXPECT_GT(coloured[1], 2 * coloured[0]) << "the bitmap in the Color slot is the base colour";
    EXPECT_EQ(ReadPicture(dir_ / "switched.png"), ReadPicture(dir_ / "plainwrap.png"))
        << "a setting given turns off the switch the map turned on";
}

// What edit --save writes, one material or map, renders and previews as preview shows the
// class with the same settings.
TEST_F(PlughostCommands, ASceneEditSavedRendersAndPreviewsOnThePreviewGeometry) {
    // One map and one material, so both kinds of object go through saving, rendering and
    // previewing.
    for (const char* className : {"Grainfield", "Utility Material"}) {
        SCOPED_TRACE(className);
        // The comparison goes through std::string because == on two char pointers would compare
        // addresses, not text.
        const std::string setting =
            std::string(className) == "Grainfield" ? "Levels=5" : "Color=0.2,0.6,0.1";
        PlughostOutcome saved = Plughost(
            {"edit", className, "--no-window", "--set", setting, "--save", P("edited.drs")});
        ASSERT_EQ(saved.status, 0) << saved.err;
        const std::vector<std::string> size{"-s", "24x18"};
        // Three ways to the same picture: render the saved scene, preview the saved scene, and
        // preview the class with the setting given directly. The first list names its type because
        // the loop cannot deduce one from bare braces.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"render", P("edited.drs"), "-o", P("render.png")},
              {"preview", P("edited.drs"), "-o", P("preview.png")},
              {"preview", className, "--set", setting, "-o", P("class.png")}}) {
            std::vector<std::string> all = args;
            all.insert(all.end(), size.begin(), size.end());
            PlughostOutcome r = Plughost(all);
            // The second class writes to the same file names as the first. Stopping at a failure
            // keeps pictures left from the first class from being compared as if they were new.
            ASSERT_EQ(r.status, 0) << args[0] << ": " << r.err;
        }
        EXPECT_EQ(ReadPicture(dir_ / "render.png"), ReadPicture(dir_ / "class.png"));
        EXPECT_EQ(ReadPicture(dir_ / "preview.png"), ReadPicture(dir_ / "class.png"));
    }
}

// info loads every library it lists before it lets any go, so a class ID taken by an earlier
// one is reported as every other command reports it.
TEST_F(PlughostCommands, InfoReportsAClassIdAnEarlierLibraryHas) {
    const fs::path library =
        DefaultPluginFolder() / (std::string("Grainfield") + kPluginLibrarySuffix);
    const fs::path first = dir_ / (std::string("first") + kPluginLibrarySuffix);
    const fs::path second = dir_ / (std::string("second") + kPluginLibrarySuffix);
    // Two real copies are needed: loading one file twice would give the system's same module
    // again, not a second library with the same class ID.
    fs::copy_file(library, first);
    fs::copy_file(library, second);
    PlughostOutcome r = Plughost({"info", first.string(), second.string()});
    // A clash is reported but is no failure: the status stays 0 and the second library is still
    // listed.
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole text is compared, which also fixes the order: the library named later on the
    // command line is the one reported, and the earlier one keeps the class.
    EXPECT_EQ(r.err, "plughost info: " + PathToUtf8(second) +
                         ": class \"Grainfield\" (class ID 0x7C904D20, 0x05233275) is not used: " +
                         PathToUtf8(first) +
                         ", loaded first, has a class with that ID and keeps it\n");
    EXPECT_NE(r.out.find(PathToUtf8(second)), std::string::npos) << "still listed";
}

#if defined(_WIN32)
// The system says only "module not found" for a library whose own file is there.
TEST_F(PlughostCommands, ALibraryWhoseImportIsMissingIsRefusedNamingTheImport) {
    // The fixture lies in a folder beside the plug-in folder, not inside it.
    const fs::path fixture = DefaultPluginFolder().parent_path() / "plughost_fixtures" /
                             (std::string("needs_absent_plugin") + kPluginLibrarySuffix);
    PlughostOutcome r = Plughost({"info", PathToUtf8(fixture)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(": cannot be loaded: "), std::string::npos) << r.err;
    // The name of the missing import must appear; the general refusal checked above would not tell
    // a user which file to look for.
    EXPECT_NE(r.err.find("(absent_dependency.dll, which it imports, is not found)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.ErrLines(), 1) << r.err;
}
#endif

#if !defined(_WIN32) && !defined(DROX_SANITIZED_BUILD)
// The program itself under an address-space limit too small for the picture asked for: its
// bytes alone take 48 MiB (4096 x 4096 x 3), the program starts in less than half that.
TEST_F(PlughostCommands, AllocationFailureEndsInOneLine) {
    // 4096 x 4096 is exactly the 16777216 pixels allowed, so the size check passes and the failure
    // comes from memory. The limit, 48 << 20, is 50331648 bytes, just what the pixels need, so
    // nothing is left for the program itself. One thread keeps further thread stacks from using up
    // address space.
    const LimitedRun run = RunPlughostUnderLimit(
        RLIMIT_AS, rlim_t{48} << 20, {"render", "-s", "4096x4096", "-t", "1", "-o", P("big.png")},
        dir_ / "stderr.txt");
    // Status 1 with the exact line shows an orderly exit; a program ended by an uncaught exception
    // would give neither.
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "plughost: out of memory\n");
    EXPECT_FALSE(fs::exists(dir_ / "big.png"));
}
#endif
