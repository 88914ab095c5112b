// The exit status rule as a user meets it: 2 for a command line not written as the commands
// take it, 1 for a value or file refused. Every refusal is one line under the command's name,
// and no picture is written.
#include "plughost_runner.h"
#include "png_scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Takes the scratch folder dir_ from PngScratchDir, so the paths named in the cases and the check
// for a written picture look in the same place.
class ExitStatus : public PngScratchDir {
protected:
    std::string P(const char* name) const { return (dir_ / name).string(); }
};

// One command line and its expected outcome. The table fills the fields by position, so a field
// added anywhere but at the end would shift the values of the rows.
struct Case {
    // Separate words without the program's name. The empty string after --tile therefore arrives
    // as a value of its own, and an empty list stands for plughost called with nothing.
    std::vector<std::string> args;
    int status;
    // Matched as the start of standard error, so a row may stop early: the one for the missing
    // scene ends at "cannot " and leaves the rest of the sentence open.
    const char* says;  // the whole line, from "plughost"
};

}  // namespace

// The status follows the reason for a refusal and not its wording: frame 12abc is no number and
// gives 2, frame 200000 is a number out of range and gives 1, both under the same sentence. A step
// of 99999999999999999999 does not fit in 64 bits, yet it is still a number and gives 1. Size 0x5
// counts as a matter of form and gives 2, while 99999x2 gives 1.
TEST_F(ExitStatus, TheFormOfTheLineIsTwoAValueOrFileRefusedIsOne) {
    // The cases share this name and nothing deletes it between them, so a picture written by one
    // case would also fail the cases after it.
    const std::string out = P("x.png");
    // Several values sit just past a limit: samples 0 and 17 around 1 to 16, frame 100001 after
    // 100000, five bands for the four rows of 8x4. Moving a limit means changing both the value
    // and the sentence in its row.
    const std::vector<Case> cases = {
        // How the command line is written.
        {{"render", "-s", "10", "-o", out},
         2,
         "plughost render: size \"10\" must be WIDTHxHEIGHT, such as 640x480"},
        {{"render", "-s", "0x5", "-o", out},
         2,
         "plughost render: size \"0x5\" must be at least 1x1"},
        {{"render", "--frame", "12abc", "-o", out},
         2,
         "plughost render: frame \"12abc\" must be a whole number from -100000 to 100000"},
        {{"render", "--frames", "1-4x", "-o", out},
         2,
         "plughost render: frames \"1-4x\" must be A-B or A-B:STEP"},
        {{"render", "--frames", "5-1", "-o", out},
         2,
         "plughost render: frames \"5-1\" end before they start"},
        {{"render", "--tile", "0/8", "-o", out},
         2,
         "plughost render: tile \"0/8\" must be I/N, band I of N from the top, 1 <= I <= N"},
        {{"preview", "Grainfield", "--set", "Levels", "-o", out},
         2,
         "plughost preview: setting \"Levels\" must be NAME=VALUE"},
        {{"preview", "Grainfield", "--key", "x:Levels=3", "-o", out},
         2,
         "plughost preview: key \"x:Levels=3\": frame \"x\" must be a whole number"},
        {{"preview", "Utility Material", "--map", "Bump", "-o", out},
         2,
         "plughost preview: map \"Bump\" must be SLOT=CLASS or SLOT=FILE.png"},
        {{"render", "--frame", "1", "--frames", "3-4", "-o", out},
         2,
         "plughost render: --frame and --frames: give one"},
        {{"farm", "-o", out}, 2, "plughost farm: --frames A-B (or --tiles N) is needed"},
        {{"farm", "-o", out, "--frames", "1-2", "--frames-per-task", "1", "--tasks", "2"},
         2,
         "plughost farm: --tasks and --frames-per-task: give one"},
        {{"render", "-t", "abc", "-o", out},
         2,
         "plughost render: --threads \"abc\" is not a whole number"},
        {{"render", "--bogus", "-o", out}, 2, "plughost render: unknown option --bogus"},
        {{"render", "--sizes", "10x10", "-o", out},
         2,
         "plughost render: unknown option --sizes; did you mean --size?"},
        {{"params", "Grainfield", "--jsn"},
         2,
         "plughost params: unknown option --jsn; did you mean --json?"},
        {{"render", "-s"}, 2, "plughost render: --size needs a value"},
        {{"render", "a.drs", "b.drs", "-o", out},
         2,
         "plughost render: unexpected argument \"b.drs\""},
        {{"clipboard", "--set", "Levels=3"}, 2, "plughost clipboard: --set goes with --noise"},
        {{"clipboard", "--noise", "x"},
         2,
         "plughost clipboard: --noise \"x\" is not a whole number"},
        {{"render", "--tile", "", "-o", out},
         2,
         "plughost render: tile \"\" must be I/N, band I of N from the top, 1 <= I <= N"},
        {{"rendr"}, 2, "plughost: unknown command \"rendr\"; did you mean render?"},
        {{}, 2, "plughost: name a command: info, render"},
        // A mistyped option goes before a value out of range.
        {{"render", "--samples", "0", "--bogus", "-o", out}, 2, "plughost render: unknown option"},
        // A value or a file.
        {{"render", "--samples", "0", "-o", out},
         1,
         "plughost render: --samples 0 is outside 1 to 16"},
        {{"render", "--samples=17", "-o", out},
         1,
         "plughost render: --samples 17 is outside 1 to 16"},
        {{"render", "-t", "2000", "-o", out},
         1,
         "plughost render: --threads 2000 is outside 0 to 1024"},
        {{"render", "-t", "99999999999", "-o", out},
         1,
         "plughost render: --threads 99999999999 is outside 0 to 1024"},
        {{"render", "-s", "99999x2", "-o", out},
         1,
         "plughost render: size \"99999x2\" is too large: at most 16384 pixels each way"},
        {{"render", "--frame", "200000", "-o", out},
         1,
         "plughost render: frame \"200000\" must be a whole number from -100000 to 100000"},
        {{"render", "--frames", "0-100001", "-o", out},
         1,
         "plughost render: frames \"0-100001\" must be A-B or A-B:STEP, frames from -100000"},
        {{"render", "--frames", "0-4:2147483647", "-o", out},
         1,
         "plughost render: frames \"0-4:2147483647\": the step 2147483647 is longer than all the "
         "frames -100000 to 100000 together; steps go up to 200000"},
        {{"render", "--frames", "0-4:99999999999999999999", "-o", out},
         1,
         "plughost render: frames \"0-4:99999999999999999999\": the step 99999999999999999999 is "
         "longer than all the frames"},
        {{"render", "-s", "8x4", "--tile", "1/5", "-o", out},
         1,
         "plughost render: tile \"1/5\": at most 1024 bands, and no more than the picture has "
         "rows"},
        {{"clipboard", "--noise", "20"}, 1, "plughost clipboard: --noise 20 is outside 0 to 14"},
        {{"farm", "-o", out, "--frames", "1-3", "--samples", "0"},
         1,
         "plughost farm: --samples 0 is outside 1 to 16"},
        {{"join-bands", out, "--tiles", "0"},
         1,
         "plughost join-bands: --tiles 0 is outside 1 to 1024"},
        {{"preview", "Grainfield", "--set", "Nosie=1", "-o", out},
         1,
         "plughost preview: unknown parameter \"Nosie\"; did you mean NoiseSize"},
        {{"preview", "Grainfield", "--set", "Levels=abc", "-o", out},
         1,
         "plughost preview: value \"abc\" for Levels must be a number"},
        {{"render", P("nothere.drs"), "-o", out}, 1, "plughost render: cannot "},
    };
    for (const Case& c : cases) {
        // Serves the failure messages alone; the program is given c.args word by word, so spaces
        // inside an argument do not split it.
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        const PlughostOutcome r = Plughost(c.args);
        // EXPECT and not ASSERT, so that one wrong row does not hide the results of the rows after
        // it.
        EXPECT_EQ(r.status, c.status) << line << "\n" << r.err;
        EXPECT_TRUE(r.err.starts_with(c.says)) << line << "\n" << r.err;
        // The prefix test above would still pass with more text behind it; counting the lines
        // catches a second message or a usage text after the refusal.
        EXPECT_EQ(r.ErrLines(), 1) << line << "\n" << r.err;
        // Looks for the file behind out. For rows that do not mention out, the status and the text
        // carry the test.
        EXPECT_FALSE(fs::exists(dir_ / "x.png")) << line;
    }
}
