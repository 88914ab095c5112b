// A scene whose classes no loaded library provides: plughost run from a folder of its own
// whose plugins/ is empty or holds a damaged library. A render refuses naming each class
// and the library the file says it came from, the farm's check refuses before anything is
// submitted, a task whose libraries went away after the check fails, an edit or a listing
// warns once, and a save is refused rather than writing the scene without those objects.
// Linux only: the program is copied and run as a process of its own.
#if !defined(_WIN32)
#include "plughost_runner.h"
#include "png_scratch_dir.h"
#include "slurm_client.h"

#include <hostapp/scenefile/scene_file.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

class MissingClasses : public PngScratchDir {
protected:
    void SetUp() override {
        PngScratchDir::SetUp();
        // The demo scene needs Grainfield and Overcoat's utility material.
        ASSERT_EQ(
            Plughost({"render", "-s", "16x12", "-o", P("x.png"), "--save", P("scene.drs")}).status,
            0);
        fs::create_directories(dir_ / "host" / "plugins");
        fs::copy_file(DROX_PLUGHOST_PROGRAM, dir_ / "host" / "plughost");
    }
    std::string P(const std::string& name) const { return (dir_ / name).string(); }
    fs::path Plugins() const { return dir_ / "host" / "plugins"; }
    // Copies the build's plug-ins beside the copied program.
    void CopyPlugins() const {
        const fs::path built = fs::path(DROX_PLUGHOST_PROGRAM).parent_path() / "plugins";
        for (const auto& e : fs::directory_iterator(built))
            fs::copy_file(e.path(), Plugins() / e.path().filename());
    }
    ProgramResult Run(std::vector<std::string> args) const {
        args.insert(args.begin(), (dir_ / "host" / "plughost").string());
        return RunProgram(args, dir_.string());
    }
    static int Lines(const std::string& text) {
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
};

}  // namespace

TEST_F(MissingClasses, ARenderRefusesNamingEachClassAndItsLibrary) {
    struct Case {
        const char* name;
        bool damagedGrainfield;
        int skippedLines;  // the host's line for each library it could not load
    } cases[] = {{"no plug-ins", false, 0}, {"a damaged Grainfield library", true, 1}};
    for (const Case& c : cases) {
        fs::remove_all(Plugins());
        fs::create_directories(Plugins());
        if (c.damagedGrainfield) {
            CopyPlugins();
            fs::resize_file(Plugins() / "Grainfield.so", 2000);
        }
        const ProgramResult r = Run({"render", P("scene.drs"), "-s", "16x12", "-o", P("y.png")});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_FALSE(fs::exists(dir_ / "y.png")) << c.name;
        EXPECT_EQ(Lines(r.err), c.skippedLines + 1) << c.name << ": " << r.err;
        const std::string last = LastLine(r.err);
        EXPECT_NE(last.find("class \"Grainfield\" (texture map) from Grainfield.so"),
                  std::string::npos)
            << c.name << ": " << last;
        EXPECT_EQ(last.find("Overcoat.so") != std::string::npos, !c.damagedGrainfield)
            << c.name << ": " << last;
        EXPECT_NE(last.find((Plugins()).string()), std::string::npos) << last;
    }
}

TEST_F(MissingClasses, AnEditWarnsOnceAndASaveIsRefused) {
    const ProgramResult edit = Run({"edit", P("scene.drs"), "--no-window"});
    EXPECT_EQ(edit.status, 0) << edit.err;
    EXPECT_EQ(Lines(edit.err), 1) << edit.err;
    EXPECT_NE(edit.err.find("warning: "), std::string::npos) << edit.err;
    EXPECT_NE(edit.err.find("\"Grainfield\""), std::string::npos) << edit.err;
    EXPECT_NE(edit.err.find("\"Utility Material\" (material) from Overcoat.so"), std::string::npos)
        << edit.err;

    const ProgramResult save = Run({"edit", P("scene.drs"), "--no-window", "--save", P("s.drs")});
    EXPECT_EQ(save.status, 1);
    EXPECT_EQ(Lines(save.err), 1) << save.err;
    EXPECT_NE(save.err.find("cannot --save"), std::string::npos) << save.err;
    EXPECT_FALSE(fs::exists(dir_ / "s.drs"));

    const ProgramResult list = Run({"scene", P("scene.drs")});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(Lines(list.err), 1) << list.err;
    EXPECT_NE(list.err.find("warning: "), std::string::npos) << list.err;
    const ProgramResult write = Run({"scene", P("scene.drs"), "-o", P("s.drs")});
    EXPECT_EQ(write.status, 1);
    EXPECT_EQ(Lines(write.err), 1) << write.err;
    EXPECT_NE(write.err.find("\"Grainfield\""), std::string::npos) << write.err;
    EXPECT_FALSE(fs::exists(dir_ / "s.drs"));

    // With the libraries back, the same file saves and renders as before.
    CopyPlugins();
    const ProgramResult saved = Run({"edit", P("scene.drs"), "--no-window", "--save", P("s.drs")});
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(Run({"render", P("scene.drs"), "-s", "16x12", "-o", P("y.png")}).status, 0);
    EXPECT_EQ(FileBytes(dir_ / "y.png"), FileBytes(dir_ / "x.png"));
}

TEST_F(MissingClasses, AFileThatNamesNoClassIsReadByTheClassIds) {
    // An object of a class no host has, in a file of the form before class names were kept.
    MemorySave out;
    const auto chunk = [&out](USHORT_ID id, std::vector<std::uint32_t> words) {
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t w : words)
            for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
        ULONG n = 0;
        out.BeginChunk(id);
        out.Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
        out.EndChunk();
    };
    out.BeginChunk(SCENE_CHUNK);
    chunk(SCENE_HEADER_CHUNK, {SCENE_MAGIC, SCENE_FORMAT_VERSION});
    for (int i = 0; i < 2; ++i) {
        out.BeginChunk(SCENE_OBJECT_CHUNK);
        chunk(SCENE_OBJECT_CLASS_CHUNK, {TEXMAP_CLASS_ID, 0x1234ABCD, 0x00C0FFEE});
        chunk(SCENE_OBJECT_REFS_CHUNK, {0});
        out.EndChunk();
    }
    chunk(SCENE_ROOTS_CHUNK, {2, 0, 1});
    out.EndChunk();
    ASSERT_TRUE(out.Complete());
    const SceneLoadResult loaded = LoadScene(out.Bytes());
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(loaded.missingClasses.size(), 1u);
    EXPECT_EQ(loaded.missingClasses[0].objects, 2);
    EXPECT_EQ(DescribeMissingClasses(loaded.missingClasses),
              "class ID 0x1234ABCD 0x00C0FFEE (texture map)");
}

TEST_F(MissingClasses, TheFarmsCheckRefusesAndATaskWhoseLibrariesWentFails) {
    fs::create_directories(dir_ / "out");
    const std::vector<std::string> farm = {"farm", P("scene.drs"), "--frames", "0-1", "-s", "16x12",
                                           "-o",   P("out/a.png"), "--dry-run"};
    const ProgramResult refused = Run(farm);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(Lines(refused.err), 1) << refused.err;
    EXPECT_NE(refused.err.find("a task would fail: cannot render: "), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("\"Grainfield\""), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir_ / "out" / "a.farm" / "job.sh"));

    CopyPlugins();
    const ProgramResult taken = Run(farm);
    ASSERT_EQ(taken.status, 0) << taken.err;
    fs::remove_all(Plugins());
    fs::create_directories(Plugins());
    const ProgramResult task =
        RunProgram({"env", "SLURM_ARRAY_TASK_ID=0", "SLURM_ARRAY_JOB_ID=7", "sh", "job.sh"},
                   (dir_ / "out" / "a.farm").string());
    EXPECT_NE(task.status, 0);
    EXPECT_NE((task.out + task.err).find("\"Grainfield\""), std::string::npos)
        << task.out << task.err;
    EXPECT_FALSE(fs::exists(dir_ / "out" / "a_0000.png"));
}
#endif
