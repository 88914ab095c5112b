// plughost scene: a saved scene's materials and maps listed by index, class and name with
// their parameters; settings and keys on any of them, checked as preview checks them,
// written to another file that renders the animation.
#include "plughost_runner.h"
#include "png_scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class PlughostScene : public PngScratchDir {
protected:
    void SetUp() override {
        PngScratchDir::SetUp();
        ASSERT_EQ(
            Plughost({"render", "-s", "16x12", "-o", P("x.png"), "--save", P("demo.drs")}).status,
            0);
    }
    std::string P(const std::string& name) const { return (dir_ / name).string(); }
    std::string Frame(const std::string& scene, int frame) {
        const std::string out = P("f" + std::to_string(frame) + ".png");
        EXPECT_EQ(Plughost({"render", scene, "-s", "16x12", "--samples", "1", "-f",
                            std::to_string(frame), "-o", out})
                      .status,
                  0);
        return FileBytes(out);
    }
};

}  // namespace

TEST_F(PlughostScene, ListsSetsAndKeysAnyObjectAndWritesAnotherFile) {
    const PlughostOutcome list = Plughost({"scene", P("demo.drs")});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("2 Grainfield \"\"\n  NoiseSize=9\n"), std::string::npos) << list.out;
    EXPECT_FALSE(fs::exists(dir_ / "keyed.drs"));

    const PlughostOutcome keyed =
        Plughost({"scene", P("demo.drs"), "--set", "2.NoiseSize=4", "--key", "0:2.Phase=0", "--key",
                  "30:2.Phase=3", "-o", P("keyed.drs")});
    ASSERT_EQ(keyed.status, 0) << keyed.err;
    const PlughostOutcome again = Plughost({"scene", P("keyed.drs")});
    EXPECT_NE(again.out.find("2 Grainfield \"\"\n  NoiseSize=4\n"), std::string::npos) << again.out;
    // The file as read is still the file as written: the original does not move, the keyed
    // one does, and its frame 0 is the original's with the new size alone.
    EXPECT_EQ(Frame(P("demo.drs"), 0), Frame(P("demo.drs"), 30));
    EXPECT_NE(Frame(P("keyed.drs"), 0), Frame(P("keyed.drs"), 30));
    ASSERT_EQ(
        Plughost({"scene", P("demo.drs"), "--set", "2.NoiseSize=4", "-o", P("sized.drs")}).status,
        0);
    EXPECT_EQ(Frame(P("keyed.drs"), 0), Frame(P("sized.drs"), 0));
}

TEST_F(PlughostScene, RefusesWhatPreviewWouldRefuseInOneLine) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--set", "2.Sizzle=1"}, "unknown parameter \"Sizzle\""},
        {{"--set", "2.NoiseSize=abc"}, "NoiseSize"},
        {{"--set", "99.Phase=1"}, "object 99: the scene has"},
        {{"--set", "Ball.Phase=1"}, "no object named \"Ball\""},
        {{"--set", "Phase=1"}, "must be OBJECT.PARAM=VALUE"},
        {{"--set", "2.=1"}, "must be OBJECT.PARAM=VALUE"},
        {{"--key", "2.Phase=1"}, "must be FRAME:OBJECT.PARAM=VALUE"},
        {{"--key", "x:2.Phase=1"}, "frame \"x\""},
        {{"-o", "out.png"}, "must be named .drs"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"scene", P("demo.drs")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (c.args[0] != "-o") args.insert(args.end(), {"-o", P("out.drs")});
        const PlughostOutcome r = Plughost(args);
        EXPECT_EQ(r.status, 1) << c.says;
        EXPECT_EQ(r.ErrLines(), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "out.drs")) << c.says;
    }
    const PlughostOutcome missing = Plughost({"scene", P("none.drs")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot load"), std::string::npos) << missing.err;
}
