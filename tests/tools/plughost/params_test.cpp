// plughost params: what --set takes for a class, as listed, is what the setter takes; a
// class without names has its block's entries by index.
#include "plughost_runner.h"
#include "png_scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class ParamsCommand : public PngScratchDir {
protected:
    std::string P(const char* name) const { return (dir_ / name).string(); }
};

// The listing's line for a parameter, spaces squeezed to one.
std::string LineOf(const std::string& listing, const std::string& name) {
    const size_t at = listing.find("\n  " + name + " ");
    if (at == std::string::npos) return "";
    std::string line, squeezed;
    line = listing.substr(at + 3, listing.find('\n', at + 1) - at - 3);
    for (char c : line)
        if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
    return squeezed;
}

}  // namespace

TEST_F(ParamsCommand, ListsNameTypeRangeDefaultAndWhetherAnimatable) {
    struct Case {
        const char* className;
        const char* name;
        const char* line;
    } cases[] = {
        {"Grainfield", "NoiseSize", "NoiseSize float 0.001 to 100000000 25 yes"},
        {"Grainfield", "Levels", "Levels float 1 to 100 3 yes"},
        {"Grainfield", "NoiseType", "NoiseType choice 0 Regular, 1 Fractal, 2 Turbulence 0 no"},
        {"Grainfield", "Color2", "Color2 colour 0 to 1 1,1,1 yes"},
        {"utility material", "BumpAmount",
         "BumpAmount float -900000 to 9000 0.3 yes the panel shows it x 100, in percent"},
        {"Utility Material", "RayLevelLow", "RayLevelLow integer -90000000 to 900000 0 no"},
        {"Utility Material", "OutOfBoundsMode",
         "OutOfBoundsMode choice 0 Pass Through, 1 Transparent 1 no"},
        {"Bitmap", "FileName", "FileName file name - no"},
    };
    for (const Case& c : cases) {
        PlughostOutcome r = Plughost({"params", c.className});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(LineOf(r.out, c.name), c.line) << r.out;
    }
    PlughostOutcome grain = Plughost({"params", "Grainfield"});
    EXPECT_NE(grain.out.find("map slots (--map SLOT=...): Color 1, Color 2\n"), std::string::npos);
    PlughostOutcome json = Plughost({"params", "Grainfield", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("{\"name\": \"Levels\", \"type\": \"float\", \"min\": 1, \"max\": 100, "
                            "\"default\": \"3\", \"animatable\": true}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"choices\": [\"Regular\", \"Fractal\", \"Turbulence\"]"),
              std::string::npos);
    EXPECT_NE(json.out.find("\"slots\": [\"Color 1\", \"Color 2\"]"), std::string::npos);
}

// The host's standard material stands for a plug-in from elsewhere: plughost has no names
// for its parameters.
TEST_F(ParamsCommand, AClassWithoutNamesIsListedAndSetByIndex) {
    PlughostOutcome list = Plughost({"params", "Standard"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("Standard (material): parameter block entries by index"),
              std::string::npos)
        << list.out;
    EXPECT_EQ(LineOf(list.out, "1"), "1 colour - 0.5,0.5,0.5 yes") << list.out;
    auto preview = [&](std::vector<std::string> args, const char* out) {
        args.insert(args.begin(), {"preview", "Standard", "-s", "20x15", "-o", P(out)});
        return Plughost(args);
    };
    ASSERT_EQ(preview({}, "plain.png").status, 0);
    PlughostOutcome red = preview({"--set", "1=1,0,0"}, "red.png");
    ASSERT_EQ(red.status, 0) << red.err;
    EXPECT_NE(ReadPicture(dir_ / "plain.png"), ReadPicture(dir_ / "red.png"));
    PlughostOutcome past = preview({"--set", "99=1"}, "past.png");
    EXPECT_EQ(past.status, 1);
    EXPECT_NE(past.err.find("go by their block's index, 0 to 9"), std::string::npos) << past.err;
    PlughostOutcome nan = preview({"--set", "3=nan"}, "nan.png");
    EXPECT_NE(nan.err.find("must be a finite number"), std::string::npos) << nan.err;
    EXPECT_FALSE(fs::exists(dir_ / "past.png"));
    EXPECT_FALSE(fs::exists(dir_ / "nan.png"));
}

TEST_F(ParamsCommand, AUtilityHasNoParameters) {
    PlughostOutcome r = Plughost({"params", "swatch bin", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"class\": \"Swatch Bin\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"parameters\": []"), std::string::npos) << r.out;
}
