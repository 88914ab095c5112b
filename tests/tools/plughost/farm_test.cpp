// plughost farm without a cluster: the job script it writes with --dry-run, run here as
// Slurm would run each array task, renders what one process renders, whatever the file
// names hold; options are checked before anything is written; and the answers of Slurm's
// programs are read into task states. (The farm stage of scripts/test.sh runs it on a real
// one-node cluster.) Submitting is Linux-only, and so are these tests.
#if !defined(_WIN32)
#include "job_script.h"
#include "plughost_runner.h"
#include "png_scratch_dir.h"
#include "sha256.h"
#include "slurm_client.h"
#include "task_record.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Plays Slurm's part on one machine: DryRun has plughost write a farm folder with its job script,
// and RunTask then runs that script once for each array index a test wants. DryRun must come
// first, since RunTask expects job.sh to be in the folder.
class PlughostFarm : public PngScratchDir {
protected:
    std::string P(const std::string& name) const { return (dir_ / name).string(); }
    // farm --dry-run with the built plughost as the tasks' program.
    PlughostOutcome DryRun(std::vector<std::string> args) {
        // The command's name has to be the first word. The vector is taken by value, so callers
        // can go on using their own list after this insertion.
        args.insert(args.begin(), "farm");
        // The tasks run the plughost under test, by the path the build supplies in this macro, and
        // not one that happens to be on PATH.
        args.insert(args.end(), {"--dry-run", "--plughost", DROX_PLUGHOST_PROGRAM});
        return Plughost(args);
    }
    // Runs the job script as array task `task` does, in the folder it is submitted from.
    static void RunTask(const fs::path& farmDir, int task) {
        // The script learns which task it is from these two variables. The job number is fixed at
        // 41, so tests that read a record afterwards must ask for job "41". The second argument is
        // the working folder, which lets job.sh be named without a path.
        const ProgramResult r =
            RunProgram({"env", "SLURM_ARRAY_JOB_ID=41",
                        "SLURM_ARRAY_TASK_ID=" + std::to_string(task), "sh", "job.sh"},
                       farmDir.string());
        // A fatal failure in a helper leaves the helper alone: the calling test carries on, so its
        // later checks on the pictures may fail as well.
        ASSERT_EQ(r.status, 0) << "task " << task << ": " << r.err;
    }
};

}  // namespace

// A round trip through a real shell: the quoted text is pasted into a command line, and what
// printf receives must equal the original. Had the shell run "$(touch x)", its empty output would
// stand in place of the text and the comparison would fail.
TEST(ShellQuote, EveryStringComesBackFromTheShellAsItWas) {
    const std::string cases[] = {"",        "plain",          "two words",  "it's",
                                 "'",       "''\\'",          "$(touch x)", "`touch x`",
                                 "a\"b\"c", "semi;colon&&|>", "new\nline",  "%a %A \\ \t *?[x]",
                                 "-n"};
    for (const std::string& c : cases) {
        // The text is printf's argument and not its format, so percent signs and backslashes in it
        // are printed untouched, and no newline is added that would upset the comparison.
        const ProgramResult r = RunProgram({"sh", "-c", "printf %s " + ShellQuote(c)}, "");
        EXPECT_EQ(r.status, 0) << c;
        EXPECT_EQ(r.out, c);
    }
}

// Follows one job from the refusal of a missing output folder through the written script to the
// finished frames, then compares these byte for byte with the frames of a single plughost render.
TEST_F(PlughostFarm, EachTaskOfTheScriptRendersItsChunkAsOneProcessWould) {
    ASSERT_EQ(
        Plughost({"render", "-s", "24x18", "-o", P("x.png"), "--save", P("scene.drs")}).status, 0);
    // Run before "out" exists, to show that the folder is checked and not created. The same
    // arguments are used again once the folder is there.
    const PlughostOutcome dry =
        DryRun({P("scene.drs"), "--frames", "1-13:3", "--frames-per-task", "2", "--threads", "3",
                "--partition", "render-a,render_b", "--time", "1-02:30", "--job-name", "shot.12",
                "-s", "24x18", "--samples", "1", "-o", P("out/anim.png")});
    ASSERT_NE(dry.status, 0) << "the output folder is missing";
    EXPECT_NE(dry.err.find("cannot write the output folder"), std::string::npos) << dry.err;
    fs::create_directories(dir_ / "out");
    const PlughostOutcome r =
        DryRun({P("scene.drs"), "--frames", "1-13:3", "--frames-per-task", "2", "--threads", "3",
                "--partition", "render-a,render_b", "--time", "1-02:30", "--job-name", "shot.12",
                "-s", "24x18", "--samples", "1", "-o", P("out/anim.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path farmDir = dir_ / "out" / "anim.farm";
    // What a dry run prints is the script file itself, byte for byte, so the checks on r.out below
    // hold for the file the tasks run.
    EXPECT_EQ(FileBytes(farmDir / "job.sh"), r.out);
    // Five frames in chunks of two make three tasks, hence 0-2. The thread count has to appear
    // twice: as the CPUs asked of Slurm and as the -t given to plughost.
    for (const char* line : {"#SBATCH --array=0-2\n", "#SBATCH --cpus-per-task=3\n",
                             "#SBATCH --partition=render-a,render_b\n", "#SBATCH --time=1-02:30\n",
                             "#SBATCH --job-name=shot.12\n", " -t 3 "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
    EXPECT_FALSE(fs::exists(farmDir / "check.png"));
    EXPECT_EQ(r.out.find("--output"), std::string::npos) << "no user path on a directive line";
    // The log path goes on the sbatch command line, where quotes protect it. Slurm puts the array
    // job's number for %A and the task's index for %a.
    EXPECT_NE(r.err.find("sbatch '--output=" + farmDir.string() + "/logs/%A_%a.log' job.sh"),
              std::string::npos)
        << r.err;

    // Frames 1, 4, 7, 10, 13 in chunks of two: tasks 0, 1, 2.
    for (int task = 0; task < 3; ++task) RunTask(farmDir, task);
    // The reference takes frames 0 to 13 without the step, in one process and under another name,
    // so each frame of the farm has a counterpart.
    ASSERT_EQ(Plughost({"render", P("scene.drs"), "-s", "24x18", "--samples", "1", "--frames",
                        "0-13", "-o", P("one.png")})
                  .status,
              0);
    // Goes through the skipped frames too, so that a task which ignored the step and rendered too
    // much would be caught.
    for (int f = 0; f <= 13; ++f) {
        const fs::path file =
            dir_ / "out" /
            ("anim_" + std::string(f < 10 ? "000" : "00") + std::to_string(f) + ".png");
        // Frames 1, 4, 7, 10 and 13 leave 1 when divided by 3. A task covers two frames three
        // apart, six numbers in all, so (f - 1) / 6 gives its index: 4 gives 0, 10 gives 1, 13
        // gives 2.
        if (f % 3 == 1) {
            // Each task's record holds the frame with the digest of its file.
            const TaskRecord record = ReadTaskRecord(TaskRecordPath(farmDir, "41", (f - 1) / 6));
            const std::string bytes = FileBytes(file);
            const auto line =
                std::find_if(record.frames.begin(), record.frames.end(),
                             [f](const TaskRecord::Frame& x) { return x.frame == f; });
            // Must stop the test here, because the lines below read through the iterator.
            ASSERT_NE(line, record.frames.end()) << f;
            EXPECT_EQ(line->sha256,
                      Sha256Hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            // Nothing was there before this job, so the frame has to be marked as rendered and not
            // as kept.
            EXPECT_FALSE(line->kept);
            EXPECT_EQ(record.exitStatus, 0);
            EXPECT_EQ(FileBytes(file),
                      FileBytes(dir_ / ("one_" + std::string(f < 10 ? "000" : "00") +
                                        std::to_string(f) + ".png")))
                << file;
        } else {
            EXPECT_FALSE(fs::exists(file)) << file;
        }
    }
    // The last task holds frame 13 alone. Exact counts also show that no frame was recorded twice
    // or under a second task.
    for (int task = 0; task < 3; ++task)
        EXPECT_EQ(ReadTaskRecord(TaskRecordPath(farmDir, "41", task)).frames.size(),
                  task < 2 ? 2u : 1u);
}

// Forty frames are split in four ways. With no wish given, plughost times a frame and fits the
// chunk to it; a task count, a chunk size or a minimum of zero seconds settles the split without a
// probe. Eight tasks give indices 0 to 7, and ten frames a task give 0 to 3.
TEST_F(PlughostFarm, ChunksAreSizedFromATimedProbeUnlessTheTasksAreGiven) {
    struct Case {
        std::vector<std::string> args;
        // Ends in a newline so that the match is exact: without it 0-3 would also be found in
        // 0-39.
        const char* array;  // the job's array directive
        // Whether standard error reports a timed frame, which tells a probed split from one that
        // was worked out from the options.
        bool probed;
    } cases[] = {
        // Frames of a millisecond: one task holds them all.
        {{}, "#SBATCH --array=0-0\n", true},
        {{"--min-task-seconds", "0"}, "#SBATCH --array=0-39\n", false},
        {{"--tasks", "8"}, "#SBATCH --array=0-7\n", false},
        {{"--frames-per-task", "10"}, "#SBATCH --array=0-3\n", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--frames", "0-39", "-s", "8x6", "-o", P("a.png")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const PlughostOutcome r = DryRun(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.array), std::string::npos) << c.array << " in\n" << r.out;
        EXPECT_EQ(r.err.find("a frame takes about") != std::string::npos, c.probed) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "a.farm" / ("check_" + std::to_string(getpid()) + ".png")));
    }
}

// Checks three things: options turn into directives, options not given leave no trace in the
// script, and a task that fails under --requeue still closes its record.
TEST_F(PlughostFarm, AWranglersRequestsBecomeDirectivesOfTheirOwn) {
    const PlughostOutcome r = DryRun({"--frames",
                                      "0-9",
                                      "--tasks",
                                      "5",
                                      "--mem",
                                      "2G",
                                      "--exclusive",
                                      "--account",
                                      "shot_12",
                                      "--qos",
                                      "high",
                                      "--nice",
                                      "50",
                                      "--hold",
                                      "--after",
                                      "17",
                                      "--after",
                                      "18_2",
                                      "--max-running",
                                      "2",
                                      "--requeue",
                                      "3",
                                      "--signal-before-limit",
                                      "120",
                                      "--sbatch-arg",
                                      "--comment=plates,v2",
                                      "--sbatch-arg",
                                      "--no-kill",
                                      "-s",
                                      "8x6",
                                      "-o",
                                      P("a.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The entries ending in a newline are whole directives, the last three are fragments. Ten
    // frames in five tasks with two running at once give 0-4%2, and the two --after values are
    // joined into a single dependency. The limit of three from --requeue shows up as a test in the
    // script's own shell code.
    for (const char* line :
         {"#SBATCH --array=0-4%2\n", "#SBATCH --mem=2G\n", "#SBATCH --exclusive\n",
          "#SBATCH --account=shot_12\n", "#SBATCH --qos=high\n", "#SBATCH --nice=50\n",
          "#SBATCH --hold\n", "#SBATCH --dependency=afterok:17:18_2\n", "#SBATCH --requeue\n",
          "#SBATCH --signal=TERM@120\n", "#SBATCH --comment=plates,v2\n", "#SBATCH --no-kill\n",
          "#SBATCH --export=NIL,PATH,HOME,", "-lt 3 ]", "scontrol requeue"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
    const PlughostOutcome plain =
        DryRun({"--frames", "0-1", "--export", "ALL", "-s", "8x6", "-o", P("b.png")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("#SBATCH --export=ALL\n"), std::string::npos) << plain.out;
    // Searched for in the whole script and not just in its directives, so an unused option may not
    // appear even in a comment. "--array=0-1%" stands for a limit on running tasks that nobody
    // asked for.
    for (const char* absent : {"--hold", "--requeue", "--dependency", "--array=0-1%", "--mem"})
        EXPECT_EQ(plain.out.find(absent), std::string::npos) << absent << " in\n" << plain.out;

    // A task that fails (its output folder went away) where no controller can requeue it
    // still ends its record.
    fs::create_directories(dir_ / "gone");
    // The farm folder is put outside "gone", so deleting the output folder leaves the script and
    // the place for its records intact.
    ASSERT_EQ(DryRun({"--preview", "Grainfield", "--frames", "0-0", "--requeue", "2", "-s", "8x6",
                      "-o", P("gone/c.png"), "--farm-dir", P("c.farm")})
                  .status,
              0);
    // Has to wait until the dry run is over, because farm refuses an output folder that is
    // missing.
    fs::remove_all(dir_ / "gone");
    // SLURM_CONF is removed from the environment so that a cluster set up on the test machine is
    // not the one asked to requeue.
    const ProgramResult task =
        RunProgram({"env", "-u", "SLURM_CONF", "SLURM_ARRAY_JOB_ID=9", "SLURM_ARRAY_TASK_ID=0",
                    "SLURM_JOB_ID=10", "sh", "job.sh"},
                   (dir_ / "c.farm").string());
    EXPECT_NE(task.status, 0);
    const TaskRecord record = ReadTaskRecord(TaskRecordPath(dir_ / "c.farm", "9", 0));
    // The optional is tested before it is read: a record without an exit line has no value to look
    // at.
    EXPECT_TRUE(record.exitStatus.has_value() && *record.exitStatus != 0) << task.err;
}

// Each case runs two jobs on frame 2 in the same farm folder: job 41 renders the base picture,
// then job 42 runs with --skip-existing. The frame may stay only if size, samples, scene and the
// file's digest still match the record; otherwise it must be rendered again and the reason
// printed.
TEST_F(PlughostFarm, SkipExistingKeepsOnlyWhatTheRecordSaysIsThisJobsPicture) {
    const std::vector<std::string> base = {"--preview", "Grainfield", "--set",     "Phase=0.5",
                                           "-s",        "24x18",      "--samples", "1"};
    // Takes flag and value pairs and returns a copy of base with those values replaced. A flag
    // that base does not contain is passed over silently, so a misspelt one would leave the
    // arguments unchanged.
    const auto with = [&base](std::vector<std::string> changed) {
        std::vector<std::string> args = base;
        for (size_t i = 0; i + 1 < changed.size(); i += 2) {
            const auto at = std::find(args.begin(), args.end(), changed[i]);
            if (at != args.end()) *(at + 1) = changed[i + 1];
        }
        return args;
    };
    // Frame 2 as the earlier job rendered it, then a job asking for what each case asks.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // Doubles as the expected outcome: null means kept, and a text means rendered again for
        // that reason.
        const char* says;  // null: left alone
        // Set where the arguments stay the same and the file itself is altered between the two
        // jobs.
        bool tamper = false;
    } cases[] = {
        {"the same picture", base, nullptr},
        {"another size", with({"-s", "32x24"}), "its record says 24x18, not 32x24"},
        {"other samples", with({"--samples", "2"}), "its record says samples 1, not 2"},
        {"another scene", with({"--set", "Phase=0.7"}), "its record is of another scene"},
        {"a file changed since", base, "the file changed since its record", true},
    };
    for (const Case& c : cases) {
        // Starts from an empty folder, so that pictures and records of the previous case cannot
        // decide this one.
        fs::remove_all(dir_ / "out");
        fs::create_directories(dir_ / "out");
        std::vector<std::string> first = base;
        first.insert(first.end(), {"--frames", "2-2", "-o", P("out/a.png")});
        ASSERT_EQ(DryRun(first).status, 0) << c.name;
        RunTask(dir_ / "out" / "a.farm", 0);
        // One byte at the end is enough to change the digest. The unnamed stream is closed at the
        // end of the statement, so the byte is on disk before the next job looks.
        if (c.tamper) std::ofstream(dir_ / "out" / "a_0002.png", std::ios::app) << "x";
        std::vector<std::string> again = c.args;
        again.insert(again.end(), {"--frames", "2-2", "-o", P("out/a.png"), "--skip-existing"});
        ASSERT_EQ(DryRun(again).status, 0) << c.name;
        // Not done through RunTask, because the job needs a number other than 41 to get a record
        // of its own, and because its output is examined below.
        const ProgramResult task =
            RunProgram({"env", "SLURM_ARRAY_JOB_ID=42", "SLURM_ARRAY_TASK_ID=0", "sh", "job.sh"},
                       (dir_ / "out" / "a.farm").string());
        ASSERT_EQ(task.status, 0) << c.name << ": " << task.err;
        const TaskRecord record = ReadTaskRecord(TaskRecordPath(dir_ / "out" / "a.farm", "42", 0));
        // A kept frame is recorded as well, so there is one entry whichever way the case goes.
        ASSERT_EQ(record.frames.size(), 1u) << c.name;
        EXPECT_EQ(record.frames[0].kept, c.says == nullptr) << c.name;
        if (c.says) {
            EXPECT_NE(task.out.find(std::string("rendered again (") + c.says), std::string::npos)
                << c.name << ": " << task.out;
            // Turns the farm arguments into those of a plain preview: the leading --preview is
            // dropped and the command's name put in its place, which leaves the class name as its
            // argument. This relies on base starting with --preview.
            std::vector<std::string> one = c.args;
            one.insert(one.end(), {"--frame", "2", "-o", P("one.png")});
            one.erase(one.begin());
            one.insert(one.begin(), "preview");
            ASSERT_EQ(Plughost(one).status, 0) << c.name;
            // Being marked as rendered is not enough; the file must equal what a direct call with
            // the new arguments gives. In the altered case this shows that the extra byte is gone.
            EXPECT_EQ(FileBytes(dir_ / "out" / "a_0002.png"), FileBytes(dir_ / "one.png"))
                << c.name;
        } else {
            EXPECT_NE(task.out.find("left alone"), std::string::npos) << task.out;
        }
    }

    // The bands of a frame at another size than the earlier job's are all rendered again.
    std::vector<std::string> bands = base;
    // Uses the "out" folder left by the last case under a new name, b.png, so the frames above
    // play no part.
    bands.insert(bands.end(), {"--tiles", "3", "-o", P("out/b.png")});
    ASSERT_EQ(DryRun(bands).status, 0);
    for (int task = 0; task < 3; ++task) RunTask(dir_ / "out" / "b.farm", task);
    // The picture grows from 24x18 to 30x21 with the same number of bands. A band kept from the
    // first job would have the wrong width, and the joined picture would differ from the whole
    // one.
    bands = with({"-s", "30x21"});
    bands.insert(bands.end(), {"--tiles", "3", "-o", P("out/b.png"), "--skip-existing"});
    ASSERT_EQ(DryRun(bands).status, 0);
    for (int task = 0; task < 3; ++task) RunTask(dir_ / "out" / "b.farm", task);
    // The bands are separate files until join.sh puts them together, so it can run only after the
    // three tasks are done.
    ASSERT_EQ(RunProgram({"sh", "join.sh"}, (dir_ / "out" / "b.farm").string()).status, 0);
    ASSERT_EQ(Plughost({"preview", "Grainfield", "--set", "Phase=0.5", "-s", "30x21", "--samples",
                        "1", "-o", P("whole.png")})
                  .status,
              0);
    EXPECT_EQ(FileBytes(dir_ / "out" / "b.png"), FileBytes(dir_ / "whole.png"));
}

// Slurm replaces patterns such as %a and %j in file names, so each percent sign is doubled to
// stand for itself; "%%" therefore becomes four. A backslash is refused instead, and the message
// points to --farm-dir as the way to choose another folder.
TEST(SlurmPaths, APathReachesSlurmWithNothingToSubstitute) {
    const struct {
        const char* path;
        const char* literal;  // null: refused
    } cases[] = {
        {"/shared/shot 12/a.farm", "/shared/shot 12/a.farm"},
        {"/shared/pct 50%a %j done/a.farm", "/shared/pct 50%%a %%j done/a.farm"},
        {"/%%/%", "/%%%%/%%"},
        {"/shared/back\\slash", nullptr},
    };
    for (const auto& c : cases) {
        std::string literal, error;
        EXPECT_EQ(SlurmLiteralPath(c.path, literal, &error), c.literal != nullptr) << c.path;
        if (c.literal)
            EXPECT_EQ(literal, c.literal);
        else
            EXPECT_NE(error.find("--farm-dir"), std::string::npos) << error;
    }
}

// Covers the two answers that size a job, the cluster's array limit and a partition's CPUs, and
// then how a job is made to fit the limit.
TEST(SlurmAnswers, TheArrayStaysWithinMaxArraySize) {
    EXPECT_EQ(ParseMaxArraySize("AuthType                = auth/none\n"
                                "MaxArraySize            = 1001\nMaxJobCount = 10000\n"),
              1001);
    // The name has to match in full and the value has to be a number to its end; otherwise the
    // answer is -1, the same as for no answer at all.
    EXPECT_EQ(ParseMaxArraySize("MaxArraySizeX = 4\n"), -1);
    EXPECT_EQ(ParseMaxArraySize("MaxArraySize = 12x\n"), -1);
    EXPECT_EQ(ParseMaxArraySize(""), -1);
    const std::string partitions = "render 0/64/0/64\ndebug* 3/11/0/14\nodd 1/2/3\n";
    // An empty name selects the partition marked with a star, which is Slurm's default. The star
    // is not part of the name when debug is asked for, and the last of the four numbers is the
    // total. An unknown partition gives 0.
    EXPECT_EQ(ParsePartitionCpus(partitions, ""), 14);
    EXPECT_EQ(ParsePartitionCpus(partitions, "render"), 64);
    EXPECT_EQ(ParsePartitionCpus(partitions, "debug"), 14);
    EXPECT_EQ(ParsePartitionCpus(partitions, "none"), 0);
    EXPECT_EQ(ParsePartitionCpus("", ""), 0);

    // Frames can be packed more tightly, bands cannot. Forty frames under a limit of 16 need 40 /
    // 16 rounded up, 3 a task, which makes 14 tasks; 1002 under 1001 need 2 a task and make 501.
    // Nine bands under a limit of 8 are refused, as is a limit of 0.
    const struct {
        int frames, framesPerTask, tiles, limit;
        int tasks;  // after fitting; 0: refused
        bool noted;
    } cases[] = {
        {1001, 1, 0, 1001, 1001, false}, {1002, 1, 0, 1001, 501, true},
        {1500, 1, 0, 1001, 750, true},   {40, 1, 0, 16, 14, true},
        {40, 5, 0, 16, 8, false},        {1, 0, 8, 8, 8, false},
        {1, 0, 9, 8, 0, false},          {3, 1, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        FarmJob job;
        // First frame, last frame and step, with the last one included, so a count of 1001 ends at
        // frame 1000.
        job.frames = {0, c.frames - 1, 1};
        job.framesPerTask = c.framesPerTask;
        job.tiles = c.tiles;
        std::string note, error;
        const bool ok = FitArrayLimit(job, c.limit, &note, &error);
        EXPECT_EQ(ok, c.tasks > 0) << c.frames << " frames, limit " << c.limit;
        if (!ok) {
            EXPECT_NE(error.find("MaxArraySize"), std::string::npos) << error;
            // After a refusal there is no fitted job to look at, so the checks below are left out.
            continue;
        }
        EXPECT_EQ(job.Tasks(), c.tasks) << c.frames << " frames, limit " << c.limit;
        EXPECT_LE(job.Tasks(), c.limit);
        // The user is told only when the chunk size was changed; 40 frames at 5 a task already fit
        // into 8 tasks and pass without a note.
        EXPECT_EQ(!note.empty(), c.noted) << note;
        if (c.noted) {
            EXPECT_NE(note.find("(MaxArraySize)"), std::string::npos) << note;
        }
    }
}

// The lengths exercise the padding. 56 bytes leave too little room in a 64-byte block for the end
// mark and the 8-byte length, so a second block is needed. A million bytes fill exactly 15625
// blocks, and the padding takes one more.
TEST(Sha256, KnownDigests) {
    const std::string million(1000000, 'a');
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(Sha256Hex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                  digest)
            << text.size() << " bytes";
}

// A record may end anywhere if its task is killed, so a line counts only once its newline is
// there: "exit 1" without one could be the start of "exit 127". A frame line also needs a number,
// a full digest and the word written or kept. Lines that fail this are skipped and reading goes
// on, which is why "exit 2" still counts after "exit one".
TEST_F(PlughostFarm, ATaskRecordIsReadForWhatItSurelySays) {
    const std::string sha(64, 'a');
    struct Case {
        const char* name;
        // The text need not begin with the "plughost task" line; two of the cases leave it out and
        // are read all the same.
        std::string text;
        size_t frames;
        std::optional<int> exit;
    } cases[] = {
        {"whole",
         "plughost task\njob 4\ntask 0\nnode n1\nframe 3 " + sha + " written a_0003.png\nframe 4 " +
             sha + " kept a b.png\nexit 0\n",
         2, 0},
        {"killed mid-line", "plughost task\nframe 3 " + sha + " written a.png\nframe 4 aaa", 1,
         std::nullopt},
        {"exit line cut short", "frame 3 " + sha + " written a.png\nexit 1", 1, std::nullopt},
        {"odd lines passed over",
         "frame x " + sha + " written a\nframe 3 abc written a\nframe 3 " + sha +
             " lost a\nexit one\nexit 2\n",
         0, 2},
    };
    for (const Case& c : cases) {
        std::ofstream(dir_ / "r.rec", std::ios::binary) << c.text;
        const TaskRecord r = ReadTaskRecord(dir_ / "r.rec");
        // Tells a damaged record from a missing one: found is true even when no frame could be
        // read.
        EXPECT_TRUE(r.found) << c.name;
        EXPECT_EQ(r.frames.size(), c.frames) << c.name;
        EXPECT_EQ(r.exitStatus, c.exit) << c.name;
    }
    EXPECT_FALSE(ReadTaskRecord(dir_ / "none.rec").found);
}

// Scene, output and their folder carry names that would run touch if a script pasted them
// unquoted. The job is run by a real shell, once by frames and once by bands, and the pictures
// have to land under the exact names.
TEST_F(PlughostFarm, NamesThatAShellWouldReadAsCommandsReachPlughostAsTheyAre) {
    const std::string evil = "it's $(touch PWNED) `touch PWNED` \"q\"; %a & \n| *";
    fs::create_directories(dir_ / evil);
    const fs::path scene = dir_ / evil / "scene $(touch PWNED).drs";
    ASSERT_EQ(
        Plughost({"render", "-s", "16x12", "-o", P("x.png"), "--save", scene.string()}).status, 0);
    // The quote in the middle would end a single-quoted word and make the rest a command, the case
    // that plain quotes around a name do not cover.
    const fs::path output = dir_ / evil / "anim';touch PWNED;'.png";
    // The farm folder gets a plain name, so that scene and output alone carry the odd characters
    // into the script.
    const PlughostOutcome r = DryRun({scene.string(), "--frames", "0-1", "--tasks", "1", "-s",
                                      "16x12", "-o", output.string(), "--farm-dir", P("farm")});
    ASSERT_EQ(r.status, 0) << r.err;
    RunTask(dir_ / "farm", 0);
    EXPECT_TRUE(fs::exists(dir_ / evil / "anim';touch PWNED;'_0000.png"));
    EXPECT_TRUE(fs::exists(dir_ / evil / "anim';touch PWNED;'_0001.png"));
    // A command that got through would leave a file called PWNED in the folder it ran in. The
    // tasks run below dir_, so the search goes through the whole tree.
    for (const auto& e : fs::recursive_directory_iterator(dir_))
        EXPECT_NE(e.path().filename(), "PWNED") << e.path();

    const PlughostOutcome bands =
        DryRun({"--preview", "Grainfield", "--set", "Phase=0.5", "--tiles", "3", "-s", "16x12",
                "-o", output.string(), "--farm-dir", P("bands")});
    ASSERT_EQ(bands.status, 0) << bands.err;
    for (int task = 0; task < 3; ++task) RunTask(dir_ / "bands", task);
    // The tasks leave bands and not the picture, so the output may appear only after join.sh has
    // run.
    EXPECT_FALSE(fs::exists(output));
    const ProgramResult join = RunProgram({"sh", "join.sh"}, (dir_ / "bands").string());
    ASSERT_EQ(join.status, 0) << join.err;
    ASSERT_EQ(Plughost({"preview", "Grainfield", "--set", "Phase=0.5", "-s", "16x12", "-o",
                        P("whole.png")})
                  .status,
              0);
    EXPECT_EQ(FileBytes(output), FileBytes(dir_ / "whole.png"));
}

// farm finds out at submission what would otherwise fail in each task, down to a scene that does
// not load or a parameter the class lacks. Values bound for a directive line are held to a narrow
// form, because a newline or a space in them could add a directive or an option of its own.
TEST_F(PlughostFarm, OptionsATaskCouldNotUseAreRefusedBeforeAnythingIsWritten) {
    // Exists but holds no scene, so it gets past the check for a readable file and fails on
    // loading; missing.drs stops at the earlier check.
    std::ofstream(dir_ / "garbage.drs") << "this is no scene";
    struct Case {
        std::vector<std::string> args;
        // May stand anywhere in the message, so some rows name just the option and leave its
        // wording free.
        const char* says;
    } cases[] = {
        {{"--frames", "0-3", "--partition", "a b"}, "partition \"a b\" must be"},
        {{"--frames", "0-3", "--partition", "x;reboot"}, "partition \"x;reboot\" must be"},
        {{"--frames", "0-3", "--partition", "p #SBATCH --uid=0"}, "partition"},
        {{"--frames", "0-3", "--time", "1:2:3:4"}, "time limit \"1:2:3:4\" must be"},
        {{"--frames", "0-3", "--time", "soon"}, "time limit"},
        {{"--frames", "0-3", "--time", "1-"}, "time limit"},
        {{"--frames", "0-3", "--job-name", "a'b"}, "job name"},
        {{"--frames", "0-3", "--tasks", "2", "--frames-per-task", "2"}, "give one"},
        {{"--frames", "3-0"}, "end before they start"},
        {{}, "--frames A-B (or --tiles N) is needed"},
        {{"--frame", "2", "--frames", "0-3"}, "--frame goes with --tiles"},
        {{"--tiles", "4", "--frames", "0-3"}, "--tiles renders one --frame"},
        {{"--tiles", "40", "-s", "8x8"}, "no more than the picture has rows"},
        {{"--frames", "0-3", "--set", "Phase=1"}, "--set and --key go with --preview"},
        {{"--frames", "0-3", "--preview", "-x"}, "no class name"},
        {{"--frames", "0-3", "--preview", "Grainfield", "--set", "Sizzle=1"},
         "a task would fail: unknown parameter \"Sizzle\""},
        {{"--frames", "0-3", "--preview", "NoSuchClass"}, "a task would fail: unknown class"},
        {{P("garbage.drs"), "--frames", "0-3"}, "a task would fail: cannot load"},
        {{P("missing.drs"), "--frames", "0-3"}, "cannot read the scene file"},
        {{P("garbage.drs"), "--preview", "Grainfield", "--frames", "0-3"}, "give one"},
        {{"--frames", "0-3", "-s", "0x3"}, "at least 1x1"},
        {{"--frames", "0-3", "--mem", "4X"}, "--mem \"4X\" must be"},
        {{"--frames", "0-3", "--account", "a b"}, "--account \"a b\" must be"},
        {{"--frames", "0-3", "--qos", "q\n#SBATCH --uid=0"}, "--qos"},
        {{"--frames", "0-3", "--after", "12;x"}, "--after \"12;x\" must be a job number"},
        {{"--frames", "0-3", "--export", "PATH=/tmp"}, "--export \"PATH=/tmp\" must be"},
        {{"--frames", "0-3", "--sbatch-arg", "--uid=0 --gid=0"}, "--sbatch-arg"},
        {{"--frames", "0-3", "--sbatch-arg", "-x"}, "--sbatch-arg \"-x\" must be --NAME"},
        {{"--frames", "0-3", "--sbatch-arg", "--comment=$(reboot)"}, "--sbatch-arg"},
        {{"--frames", "0-3", "--sbatch-arg", "--Uid=0"}, "--sbatch-arg"},
        {{"--frames", "0-3", "--mem", "G"}, "--mem"},
        {{"--frames", "0-3", "--after", "12_"}, "--after"},
        {{"--frames", "0-3", "--export", "ALL,1X"}, "--export"},
        {{"--frames", "0-3", "--export", "PATH,"}, "--export"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", P("anim.png")});
        PlughostOutcome r = DryRun(args);
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        EXPECT_NE(r.status, 0) << what;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << what << ": " << r.err;
        // Holds for the --qos value with a newline in it too: the refusal may not spill onto a
        // second line.
        EXPECT_EQ(r.ErrLines(), 1) << what << ": " << r.err;
        // Without --farm-dir the farm folder is named after the output, so anim.png would have its
        // script in anim.farm.
        EXPECT_FALSE(fs::exists(dir_ / "anim.farm" / "job.sh")) << what;
    }
    // Calls Plughost directly, since DryRun would add the working program's path as a second
    // --plughost.
    const PlughostOutcome noProgram = Plughost({"farm", "--frames", "0-1", "-o", P("anim.png"),
                                                "--dry-run", "--plughost", P("no-plughost")});
    EXPECT_NE(noProgram.err.find("cannot run"), std::string::npos) << noProgram.err;
}

// Feeds recorded forms of Slurm's answers to the parsers, then checks the helpers that pick an
// error line and limit the wait for a program.
TEST(SlurmAnswers, TaskStatesFromScontrolAndSacct) {
    // The lines are out of order on purpose, since the result is expected sorted by task index.
    // One line may stand for several tasks: "6-7,9%2" becomes 6, 7 and 9, and the limit after the
    // percent sign is dropped.
    const std::string scontrol =
        "JobId=17 ArrayJobId=12 ArrayTaskId=5 JobName=plughost JobState=RUNNING Reason=None "
        "ExitCode=0:0 Command=/shared/a b/job.sh\n"
        "JobId=16 ArrayJobId=12 ArrayTaskId=4 JobState=FAILED Reason=NonZeroExitCode "
        "ExitCode=1:0\n"
        "JobId=15 ArrayJobId=12 ArrayTaskId=3 JobState=CANCELLED Reason=None ExitCode=0:15\n"
        "JobId=13 ArrayJobId=12 ArrayTaskId=0 JobState=COMPLETED Reason=None ExitCode=0:0\n"
        "JobId=12 ArrayJobId=12 ArrayTaskId=6-7,9%2 JobState=PENDING Reason=JobArrayTaskLimit "
        "ExitCode=0:0\n";
    const std::vector<TaskState> placed = ParseScontrolJobs(
        "JobId=17 ArrayJobId=12 ArrayTaskId=5 JobState=RUNNING Reason=None NodeList=n2\n"
        "JobId=18 ArrayJobId=12 ArrayTaskId=8 JobState=PENDING "
        "Reason=launch_failed_requeued_held NodeList=(null)\n"
        "JobId=12 ArrayJobId=12 ArrayTaskId=9-10 JobState=PENDING Reason=JobHeldUser\n"
        "JobId=19 ArrayJobId=12 ArrayTaskId=11 JobState=PENDING Reason=Resources\n");
    ASSERT_EQ(placed.size(), 5u);
    EXPECT_EQ(placed[0].node, "n2");
    EXPECT_EQ(placed[1].node, "");
    // Tasks 5, 8, 9, 10 and 11 in turn. Whether a task is held is read from its reason: one held
    // by the user or after a failed launch will not start by itself, while one waiting for
    // resources will.
    const bool held[] = {false, true, true, true, false};
    for (size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(placed[i].Held(), held[i]) << placed[i].index << " " << placed[i].reason;
    // A star after the state means that the node does not answer, so "idle*" counts as down though
    // "idle" does not. Lines without a bar or without a node name are skipped.
    const auto down = ParseSinfoDownNodes(
        "n1|idle\nn2|idle*\nn3|down*\nn4|drained\nn5|mixed\n"
        "n6|allocated*\nbad line\n|down\n");
    ASSERT_EQ(down.size(), 4u);
    EXPECT_EQ(down[0], std::make_pair(std::string("n2"), std::string("idle*")));
    EXPECT_EQ(down[2].first, "n4");
    EXPECT_EQ(down[3].first, "n6");
    const std::vector<TaskState> s = ParseScontrolJobs(scontrol);
    // Guards the loop below, which uses the same index for s and for the seven entries of want.
    ASSERT_EQ(s.size(), 7u);
    // ExitCode is the status and the signal, so 0:15 is status 0 ended by signal 15. The cancelled
    // task counts as failed although its status is 0: the state decides.
    struct Want {
        int index;
        const char* state;
        int exitCode, signal;
        bool finished, failed;
    } want[] = {
        {0, "COMPLETED", 0, 0, true, false}, {3, "CANCELLED", 0, 15, true, true},
        {4, "FAILED", 1, 0, true, true},     {5, "RUNNING", 0, 0, false, false},
        {6, "PENDING", 0, 0, false, false},  {7, "PENDING", 0, 0, false, false},
        {9, "PENDING", 0, 0, false, false},
    };
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].index, want[i].index);
        EXPECT_EQ(s[i].state, want[i].state);
        EXPECT_EQ(s[i].exitCode, want[i].exitCode) << s[i].index;
        EXPECT_EQ(s[i].signal, want[i].signal) << s[i].index;
        EXPECT_EQ(s[i].Finished(), want[i].finished) << s[i].index;
        EXPECT_EQ(s[i].Failed(), want[i].failed) << s[i].index;
    }

    // sacct writes the states its own way: "CANCELLED by 0" is cut to its first word, and
    // "12_[5-6]" becomes two tasks. Sorted, the indices are 0, 3, 4, 5 and 6, so a[2] is the
    // time-out, which has failed despite 0:0.
    const std::vector<TaskState> a = ParseSacctJobs(
        "12_3|CANCELLED by 0|0:15\n12_0|COMPLETED|0:0\n12_[5-6]|PENDING|0:0\n12_4|TIMEOUT|0:0\n");
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[1].index, 3);
    EXPECT_EQ(a[1].state, "CANCELLED");
    EXPECT_EQ(a[1].signal, 15);
    EXPECT_TRUE(a[2].Failed()) << "a time-out";
    EXPECT_EQ(a[4].index, 6);
    EXPECT_FALSE(a[4].Finished());

    // Lines that are empty or hold just spaces are passed over, so the message is found even when
    // blank lines follow it.
    EXPECT_EQ(LastLine("first\nsbatch: error: Invalid partition name specified\n\n  \n"),
              "sbatch: error: Invalid partition name specified");
    EXPECT_EQ(LastLine("one line without an end"), "one line without an end");

    // A program that does not answer in time is ended, and says so.
    const ProgramResult slow = RunProgram({"sh", "-c", "echo started; exec sleep 30"}, "", 0.2);
    EXPECT_EQ(slow.status, 124);
    EXPECT_EQ(slow.out, "started\n");
    EXPECT_EQ(LastLine(slow.err), "sh did not answer in 0.2 s");
    // A program that ends within its limit keeps its own status.
    EXPECT_EQ(RunProgram({"sh", "-c", "exit 3"}, "", 5).status, 3);
    EXPECT_EQ(LastLine(""), "");
}
#endif
