// plughost params: what --set takes for a class, as its parameter description gives it, is
// what the setter takes; a class without a description has its block's entries by index.
#include "indexed_map.h"
#include "plughost_runner.h"
#include "png_scratch_dir.h"

#include "demo_scene.h"
#include <hostapp/core/class_directory.h>
#include <hostapp/core/ref_ptr.h>
#include <sdk/iparamb.h>
#include <sdk/paramdesc.h>

#include <cctype>

namespace fs = std::filesystem;

namespace {

// Runs plughost's commands inside the test process and checks their exit status, their printed
// text and the pictures they write. Listings from params are compared with expected lines or
// golden files. Pictures from preview go to the scratch directory and are compared with each
// other, so a setting is judged by whether its render equals or differs from another one made in
// the same test. One test goes past the commands and holds each class's description against newly
// created objects.
class ParamsCommand : public PngScratchDir {
protected:
    std::string P(const char* name) const { return (dir_ / name).string(); }
};

// The listing's line for a parameter, spaces squeezed to one.
std::string LineOf(const std::string& listing, const std::string& name) {
    // The line break and indent before the name and the space after it make this match a whole
    // name at the start of an entry, not part of a longer one. An unknown name gives an empty
    // string, which fails the caller's comparison.
    const size_t at = listing.find("\n  " + name + " ");
    if (at == std::string::npos) return "";
    std::string line, squeezed;
    // Skips the line break and two spaces: with at = 10 and the next line break at 40, it takes 27
    // characters from 13, ending at 39. On a last line without a line break the length is huge and
    // substr stops at the end of the text.
    line = listing.substr(at + 3, listing.find('\n', at + 1) - at - 3);
    // A space is kept only after a character that is not a space, so leading ones vanish and
    // column padding shrinks to one.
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
    // The table spells one class both "utility material" and "Utility Material", so the lookup by
    // name must ignore case.
    for (const Case& c : cases) {
        PlughostOutcome r = Plughost({"params", c.className});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(LineOf(r.out, c.name), c.line) << r.out;
    }
    PlughostOutcome grain = Plughost({"params", "Grainfield"});
    EXPECT_NE(grain.out.find("map slots (--map SLOT=...): Color 1, Color 2\n"), std::string::npos);
    PlughostOutcome json = Plughost({"params", "Grainfield", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    // The default is a quoted string in the JSON, while min and max are plain numbers.
    EXPECT_NE(json.out.find("{\"name\": \"Levels\", \"type\": \"float\", \"min\": 1, \"max\": 100, "
                            "\"default\": \"3\", \"animatable\": true}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"choices\": [\"Regular\", \"Fractal\", \"Turbulence\"]"),
              std::string::npos);
    EXPECT_NE(json.out.find("\"slots\": [\"Color 1\", \"Color 2\"]"), std::string::npos);
}

// A class that describes no parameters: its block's entries by index.
TEST_F(ParamsCommand, AClassWithoutADescriptionIsListedAndSetByIndex) {
    // Lives to the end of the test, since the commands below look the class up by its name.
    const IndexedMapClass registered;
    PlughostOutcome list = Plughost({"params", "Indexed Map"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("Indexed Map (texture map): parameter block entries by index"),
              std::string::npos)
        << list.out;
    EXPECT_EQ(LineOf(list.out, "0"), "0 colour - 0.2,0.4,0.9 yes") << list.out;
    EXPECT_EQ(LineOf(list.out, "3"), "3 switch - 0 no") << list.out;
    // Puts the command and its shared arguments in front of the caller's. The status is left to
    // the caller, as some of these runs are meant to fail.
    auto preview = [&](std::vector<std::string> args, const char* out) {
        args.insert(args.begin(), {"preview", "Indexed Map", "-s", "20x15", "-o", P(out)});
        return Plughost(args);
    };
    ASSERT_EQ(preview({}, "plain.png").status, 0);
    PlughostOutcome red = preview({"--set", "0=1,0,0"}, "red.png");
    ASSERT_EQ(red.status, 0) << red.err;
    EXPECT_NE(ReadPicture(dir_ / "plain.png"), ReadPicture(dir_ / "red.png"));
    // 99 is past the last of the block's four entries, and the message must give the range that
    // does exist.
    PlughostOutcome past = preview({"--set", "99=1"}, "past.png");
    EXPECT_EQ(past.status, 1);
    EXPECT_NE(past.err.find("go by their block's index, 0 to 3"), std::string::npos) << past.err;
    PlughostOutcome nan = preview({"--set", "1=nan"}, "nan.png");
    EXPECT_NE(nan.err.find("must be a finite number"), std::string::npos) << nan.err;
    // Reads as frame 5, entry 2, value 3; the error names the entry by its index, as it has no
    // other name.
    PlughostOutcome key = preview({"--key", "5:2=3"}, "key.png");
    EXPECT_NE(key.err.find("2 cannot be animated"), std::string::npos) << key.err;
    // A refused setting must stop the command before it writes a picture.
    EXPECT_FALSE(fs::exists(dir_ / "past.png"));
    EXPECT_FALSE(fs::exists(dir_ / "nan.png"));
}

TEST_F(ParamsCommand, AUtilityHasNoParameters) {
    // Asked for in lower case, the class is reported under its own spelling, and an empty list
    // counts as success, not as an error.
    PlughostOutcome r = Plughost({"params", "swatch bin", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"class\": \"Swatch Bin\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"parameters\": []"), std::string::npos) << r.out;
}

// Every class that describes its parameters lists them as it describes them; the shipped
// plug-ins' entries are those plughost's own tables gave before the classes described them.
TEST_F(ParamsCommand, ListingsAreWhatTheClassesDescribe) {
    for (const char* className : {"Grainfield", "Utility Material", "Standard"}) {
        // Builds the golden file's name: "Utility Material" becomes utility_material_params.json.
        std::string file = className;
        for (char& c : file) c = c == ' ' ? '_' : static_cast<char>(std::tolower(c));
        PlughostOutcome r = Plughost({"params", className, "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        // The whole output is compared byte for byte, so a change in order, spacing or any
        // described value needs the golden file changed with it.
        EXPECT_EQ(r.out, FileBytes(fs::path(DROX_PLUGHOST_GOLDEN_DIR) / (file + "_params.json")))
            << className;
    }
}

// What a description says a new object holds is what a new object holds, and what it says
// takes keys is what the block lets take keys: a description cannot drift from its class.
TEST_F(ParamsCommand, DescriptionsAgreeWithTheObjectsTheyDescribe) {
    RenderHost host;
    std::string error;
    ASSERT_TRUE(host.Start(&error)) << error;
    // made holds the references and described only plain pointers into the same objects, so made
    // must outlive the loop below. Growing the vector moves the references, not the objects.
    std::vector<RefPtr<ReferenceTarget>> made;
    std::vector<ReferenceTarget*> described;
    for (const char* className : {"Grainfield", "Utility Material", "Standard"}) {
        made.emplace_back(host.Create(className, 0, &error));
        ASSERT_TRUE(made.back()) << error;
        described.push_back(made.back().get());
    }
    // Grainfield's coordinates and output stages.
    described.push_back(made[0]->GetReference(0));
    // Both stages hang off made[0], which is Grainfield only because it comes first in the list of
    // names above.
    described.push_back(made[0]->GetReference(4));
    for (ReferenceTarget* object : described) {
        // Looked up by the object's own class ids, which also works for the two stages, which were
        // not created by name here.
        IParamDescription* d =
            GetParamDescription(FindClassDesc(object->SuperClassID(), object->ClassID()));
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < d->NumParamDescs(); ++i) {
            const ParamDesc& p = *d->GetParamDesc(i);
            const std::string name = MSTR(p.name).ToUTF8();
            // Such a value lies outside any block, so p.ref is no reference number to follow. The
            // description reads it from the object, and it must not claim to be animatable. The
            // continue keeps it away from the block checks below.
            if (p.ref == PARAM_DESC_OWN_VALUE) {
                int value = -1;
                ASSERT_TRUE(d->GetOwnValue(object, p.index, value)) << name;
                EXPECT_EQ(static_cast<float>(value), p.defaultValue[0]) << name;
                EXPECT_FALSE(p.animatable) << name;
                continue;
            }
            auto* pb = static_cast<IParamBlock*>(object->GetReference(p.ref));
            ASSERT_NE(pb, nullptr) << name;
            EXPECT_EQ(pb->IsAnimatable(p.index) != FALSE, p.animatable != FALSE) << name;
            // The block's own type decides how the value is read, not the type the description
            // gives. Comparisons are exact, without tolerance; colours and points use the first
            // three default values, scalars only the first.
            switch (pb->GetParameterType(p.index)) {
                case TYPE_FLOAT: EXPECT_EQ(pb->GetFloat(p.index), p.defaultValue[0]) << name; break;
                case TYPE_RGBA: {
                    const Color c = pb->GetColor(p.index);
                    EXPECT_EQ(Color(p.defaultValue[0], p.defaultValue[1], p.defaultValue[2]), c)
                        << name;
                    break;
                }
                case TYPE_POINT3: {
                    const Point3 v = pb->GetPoint3(p.index);
                    EXPECT_EQ(Point3(p.defaultValue[0], p.defaultValue[1], p.defaultValue[2]), v)
                        << name;
                    break;
                }
                // The remaining types are read as integers and compared as float, the form in
                // which the description keeps its defaults.
                default:
                    EXPECT_EQ(static_cast<float>(pb->GetInt(p.index)), p.defaultValue[0]) << name;
            }
        }
    }
}

// A map's coordinates and output stages are set by the names their rollups' values have,
// clamped and animated as the map's own.
TEST_F(ParamsCommand, TheTextureStagesAreSetByName) {
    // Each run through this helper must succeed, including the one with a clamped value: a value
    // out of range is a warning, not a failure.
    auto preview = [&](std::vector<std::string> args, const char* out) {
        args.insert(args.begin(), {"preview", "Grainfield", "-s", "24x18", "-o", P(out)});
        PlughostOutcome r = Plughost(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r;
    };
    preview({}, "plain.png");
    // Tiling 2 samples the noise as half the size does.
    preview({"--set", "Tiling=2,2,2"}, "tiled.png");
    // NoiseSize defaults to 25, so 12.5 is the half that Tiling 2 has to match.
    preview({"--set", "NoiseSize=12.5"}, "smaller.png");
    EXPECT_EQ(ReadPicture(dir_ / "tiled.png"), ReadPicture(dir_ / "smaller.png"));
    // Without this check the equality above would also hold if both settings were ignored.
    EXPECT_NE(ReadPicture(dir_ / "tiled.png"), ReadPicture(dir_ / "plain.png"));
    preview({"--set", "invert=1"}, "inverted.png");
    EXPECT_NE(ReadPicture(dir_ / "inverted.png"), ReadPicture(dir_ / "plain.png"));
    PlughostOutcome clamped = preview({"--set", "OutputAmount=-3"}, "none.png");
    // Compares all of the error output, so no second message may appear beside the warning.
    EXPECT_EQ(clamped.err,
              "plughost preview: warning: OutputAmount=-3 is outside the panel's range 0 to "
              "1000000: using 0\n");
    // Rendering with 0 outright shows that the clamped value is really used and not just reported.
    preview({"--set", "OutputAmount=0"}, "zero.png");
    EXPECT_EQ(ReadPicture(dir_ / "none.png"), ReadPicture(dir_ / "zero.png"));
    // Frame 4 falls on the second key, so the picture must equal the one with a constant Tiling of
    // 2, whatever the interpolation between keys does.
    preview({"--key", "0:Tiling=1,1,1", "--key", "4:Tiling=2,2,2", "--frame", "4"}, "key.png");
    EXPECT_EQ(ReadPicture(dir_ / "key.png"), ReadPicture(dir_ / "tiled.png"));
    // Calls Plughost directly, because the helper above expects success and this run is to be
    // refused.
    PlughostOutcome source = Plughost(
        {"preview", "Grainfield", "--key", "2:Source=1", "-s", "8x6", "-o", P("refused.png")});
    EXPECT_NE(source.err.find("Source cannot be animated"), std::string::npos) << source.err;
    EXPECT_FALSE(fs::exists(dir_ / "refused.png"));
}

// The standard material describes itself too: preview, --set and --wrap-set take its names.
TEST_F(ParamsCommand, TheStandardMaterialIsSetByName) {
    ASSERT_EQ(Plughost({"preview", "Standard", "-s", "20x15", "-o", P("grey.png")}).status, 0);
    PlughostOutcome red = Plughost(
        {"preview", "Standard", "--set", "Diffuse=1,0,0", "-s", "20x15", "-o", P("red.png")});
    ASSERT_EQ(red.status, 0) << red.err;
    EXPECT_NE(ReadPicture(dir_ / "grey.png"), ReadPicture(dir_ / "red.png"));
    // The name is one of the standard material's, passed through the utility material's
    // --wrap-set. Its range is applied there too: red 2 is cut to 1, the zeros stay, and the
    // command still succeeds.
    PlughostOutcome wrapped = Plughost({"preview", "Utility Material", "--wrap-set",
                                        "Diffuse=2,0,0", "-s", "20x15", "-o", P("wrapped.png")});
    ASSERT_EQ(wrapped.status, 0) << wrapped.err;
    EXPECT_EQ(wrapped.err,
              "plughost preview: warning: Diffuse=2,0,0 is outside the panel's range 0 to 1: "
              "using 1,0,0\n");
}
