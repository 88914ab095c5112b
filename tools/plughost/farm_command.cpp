/*
 * Turns one command line into a Slurm job array and can then follow that array to its end. RunFarm
 * checks the options into a Plan, takes a lock on the farm folder, tries the tasks' command
 * locally, settles the frames per task, writes the scripts and submits them. The farm folder is
 * the state shared between runs: its jobs file guards against two live submissions, its plan file
 * lets a later call pick the job up, and the task records tell which frames are done. Follow and
 * Status read those records; Follow also asks Slurm, while Status never does. Checks that need the
 * folder or the lock must stay after the steps that make them.
 */
#include "farm_command.h"

#include "command_failure.h"
#include "frame_range.h"
#include "job_script.h"
#include "option_forms.h"
#include "render_command.h"
#include "slurm_client.h"
#include "task_record.h"

#include <hostapp/plugins/plugin_library.h>
#include <hostapp/io/png_file.h>
#include <hostapp/io/safe_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The options as typed, before any check. An empty string or a zero stands for an option that was
// not given, and MakePlan and RunFarm choose modes and defaults from that, so a new field needs a
// value that can mean the same. Tiles above zero selects the bands of one frame; otherwise a frame
// range is rendered.
struct FarmOptions {
    std::string scene;
    std::string previewClass;
    std::vector<std::string> sets, keys;
    std::string output;
    std::string size = "480x360";
    int samples = 2;
    std::string frames;
    std::string frame;
    int tiles = 0;
    int tasks = 0;
    int framesPerTask = 0;
    int threads = 1;
    std::string partition, timeLimit, jobName = "plughost";
    std::string plughost;
    std::string farmDir;
    bool skipExisting = false;
    bool dryRun = false;
    bool wait = false;
    int waitLimit = 0;  // seconds; 0: none
    double minTaskSeconds = 30;
    std::string attach;
    std::string status;
    WranglerOptions wrangler;
};

// Called with a message wherever the command gives up; what it returns becomes RunFarm's status.
constexpr CommandFailure Fail{"farm"};

// Relative paths are fixed against the current folder now, because sbatch runs from the farm
// folder and a relative path in the job would resolve there. If the system cannot make the path
// absolute, it is returned as given.
std::string Absolute(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::absolute(Utf8Path(path), ec);
    return PathToUtf8(ec ? Utf8Path(path) : p.lexically_normal());
}

#if !defined(_WIN32)
// Asks the system rather than reading permission bits, so ownership and groups are taken into
// account. A folder can pass X_OK too, which is why callers wanting a program or a folder also
// test the file's kind.
bool CanAccess(const fs::path& p, int mode) { return access(p.c_str(), mode) == 0; }

// The path of the running executable, through Linux's /proc link. It is empty when the link cannot
// be read, and CheckTaskInputs then refuses it as a program that cannot be run.
std::string ThisProgram() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : PathToUtf8(self);
}

// What every task opens, checked from here; the nodes see it through shared storage.
bool CheckTaskInputs(const FarmOptions& o, const std::string& plughost, std::string* error) {
    // Stores the reason and gives back false, so each check below can refuse in a single return.
    const auto fail = [error](const std::string& why) {
        *error = why;
        return false;
    };
    if (!CanAccess(plughost, X_OK) || !fs::is_regular_file(plughost))
        return fail("cannot run " + plughost + " (the plughost the tasks run)");
    // The plug-in folder is looked for beside the program the tasks run, which differs from this
    // process's own folder when --plughost names another copy. Listing a folder and opening what
    // is in it take both read and search permission.
    const fs::path plugins = Utf8Path(plughost).parent_path() / "plugins";
    if (!fs::is_directory(plugins) || !CanAccess(plugins, R_OK | X_OK))
        return fail("cannot read the plug-in folder " + PathToUtf8(plugins) + " beside " +
                    plughost);
    // The scene is really opened, not just found. The regular-file test comes first because
    // opening a folder as a stream can succeed on Linux.
    if (!o.scene.empty() && (!fs::is_regular_file(Utf8Path(o.scene)) ||
                             !std::ifstream(Utf8Path(o.scene), std::ios::binary)))
        return fail("cannot read the scene file " + o.scene);
    return true;
}
#endif

// A submission as the rest of the code passes it around. MakePlan fills it from options and
// ReadPlan from a saved plan; only the first leaves a job that can be submitted, since a saved
// plan keeps no command, picture settings or program.
struct Plan {
    FarmJob job;
    fs::path farmDir;
    std::vector<fs::path> files;  // what the tasks write, in order
};

// The files the tasks write, in order.
void ListFiles(Plan& plan) {
    const FarmJob& job = plan.job;
    const fs::path output = Utf8Path(job.output);
    plan.files.clear();
    // Array tasks count from 0 but bands from 1, hence t + 1. With tiles each task adds one band
    // file; otherwise it adds one file for each frame of its range. Follow and Status use the
    // length of this list as the total in their progress lines.
    for (int t = 0; t < job.Tasks(); ++t) {
        const FrameRange r = job.TaskFrames(t);
        for (int i = 0; i < (job.tiles > 0 ? 1 : r.Count()); ++i)
            plan.files.push_back(job.tiles > 0 ? BandPath(output, t + 1, job.tiles)
                                               : FramePath(output, r.At(i)));
    }
}

// Checks the options and fills the plan without touching the farm folder or Slurm. Options that do
// not go together throw UsageError, while a bad value returns false with the reason in error, so
// callers must expect both. The program path is not set here: RunFarm adds it before anything runs
// the command.
bool MakePlan(const FarmOptions& o, Plan& plan, std::string* error) {
    FarmJob& job = plan.job;
    int width = 0, height = 0;
    if (o.output.empty())
        throw UsageError("-o NAME.png is needed: the frames are numbered from it");
    if (!ParseSize(o.size, width, height, error)) return false;
    if (!o.scene.empty() && !o.previewClass.empty())
        throw UsageError("a scene file or --preview CLASS: give one");
    if (o.previewClass.empty() && (!o.sets.empty() || !o.keys.empty()))
        throw UsageError("--set and --key go with --preview CLASS");
    // The class becomes a plain argument of the tasks' preview command, where a leading dash would
    // make it read as an option.
    if (!o.previewClass.empty() && o.previewClass.front() == '-')
        throw UsageError("class \"" + o.previewClass + "\" is no class name");
    if (o.tiles > 0) {
        if (!o.frames.empty()) throw UsageError("--tiles renders one --frame, not --frames");
        int frame = 0;
        if (!ParseFrame(o.frame.empty() ? "0" : o.frame, frame, error)) return false;
        TileBand band;
        // Parsed for its refusal alone: asking for band 1 of N checks the number of bands against
        // the picture's height before any task does. The band itself is not used.
        if (!ParseTileBand("1/" + std::to_string(o.tiles), height, band, error)) return false;
        // One frame as a range with itself as both ends, so the code that works on ranges needs no
        // special case for tiles.
        job.frames = {frame, frame, 1};
        job.tiles = o.tiles;
    } else {
        if (!o.frame.empty())
            throw UsageError("--frame goes with --tiles; a range is --frames A-B");
        if (o.frames.empty()) throw UsageError("--frames A-B (or --tiles N) is needed");
        if (!ParseFrameRange(o.frames, false, job.frames, error)) return false;
        if (o.tasks > 0 && o.framesPerTask > 0)
            throw UsageError("--tasks and --frames-per-task: give one");
        const int count = job.frames.Count();
        // --frames-per-task is taken as it is; --tasks is turned into a share rounded up, so no
        // frame is left over. 10 frames over 4 tasks give (10 + 3) / 4 = 3 a task. With neither it
        // is 1 for now, which SizeChunks may replace once a frame has been timed.
        job.framesPerTask = o.framesPerTask > 0 ? o.framesPerTask
                            : o.tasks > 0       ? (count + o.tasks - 1) / o.tasks
                                                : 1;
    }
    if (!o.partition.empty() && !CheckPartition(o.partition, error)) return false;
    if (!o.timeLimit.empty() && !CheckTimeLimit(o.timeLimit, error)) return false;
    if (!CheckJobName(o.jobName, error)) return false;
    if (!CheckWranglerOptions(o.wrangler, error)) return false;
    job.wrangler = o.wrangler;
    job.partition = o.partition;
    job.timeLimit = o.timeLimit;
    job.jobName = o.jobName;
    job.threads = o.threads;
    job.skipExisting = o.skipExisting;

    job.output = Absolute(o.output);
    const fs::path output = Utf8Path(job.output);
    if (!CheckOutputFile(output, error)) return false;
    // The default keeps the farm folder beside the picture: out/anim.png gets out/anim.farm. Two
    // runs with the same output therefore meet in one folder, which is what lets the lock and the
    // jobs file keep them apart.
    plan.farmDir = o.farmDir.empty()
                       ? output.parent_path() / Utf8Path(PathToUtf8(output.stem()) + ".farm")
                       : Utf8Path(Absolute(o.farmDir));
    job.farmDir = PathToUtf8(plan.farmDir);
    // Called to refuse a folder Slurm could not be given literally; the converted text is dropped
    // here.
    std::string literal;
    if (!SlurmLiteralPath(job.farmDir, literal, error)) return false;
    if (o.scene.empty() && o.previewClass.empty())
        job.command = {"render"};
    else if (!o.scene.empty())
        job.command = {"render", Absolute(o.scene)};
    else
        job.command = {"preview", o.previewClass};
    // Joined with an equals sign so the whole setting stays one argument, even if its text begins
    // with a dash or holds spaces.
    for (const std::string& s : o.sets) job.command.push_back("--set=" + s);
    for (const std::string& k : o.keys) job.command.push_back("--key=" + k);
    // The positions matter: SizeChunks reads the size from index 1 and the samples from index 3.
    // Anything new belongs at the end.
    job.picture = {"-s", o.size, "--samples", std::to_string(o.samples)};

    ListFiles(plan);
    return true;
}

#if !defined(_WIN32)
// What --status and --attach read back of a submission: FARM/plan.
std::string PlanText(const Plan& plan, const std::string& jobId) {
    // Plain lines of a key and its values, behind a fixed first line that ReadPlan insists on.
    // Frames 1 to 9 by 2 are written as "frames 1 9 2". A key added here needs a matching line in
    // ReadPlan, which passes over keys it does not know.
    const FarmJob& job = plan.job;
    return "plughost farm plan\njob " + jobId + "\nframes " + std::to_string(job.frames.first) +
           " " + std::to_string(job.frames.last) + " " + std::to_string(job.frames.step) +
           "\nframes-per-task " + std::to_string(job.framesPerTask) + "\ntiles " +
           std::to_string(job.tiles) + "\noutput " + job.output + "\n";
}

// Rebuilds enough of a plan to follow a job: its number, frames, grouping, tiles and output. The
// first line must match exactly, so another file named plan is refused instead of half read.
bool ReadPlan(const fs::path& farmDir, Plan& plan, std::string& jobId, std::string* error) {
    std::ifstream in(farmDir / "plan", std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != "plughost farm plan") {
        *error = "no plan of a submission in " + PathToUtf8(farmDir) +
                 " (FARM/plan, written as plughost farm submits)";
        return false;
    }
    FarmJob& job = plan.job;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "job") words >> jobId;
        if (key == "frames") words >> job.frames.first >> job.frames.last >> job.frames.step;
        if (key == "frames-per-task") words >> job.framesPerTask;
        if (key == "tiles") words >> job.tiles;
        // Taken from the raw line after the seven characters of "output ", not word by word, so a
        // path with spaces survives.
        if (key == "output") job.output = line.substr(7);
    }
    // The step is tested before Count() is asked for. A frames-per-task that is no number reads as
    // 0, so it is caught here as well and not left to the task arithmetic.
    if (jobId.empty() || job.output.empty() || job.frames.step < 1 || job.framesPerTask < 1 ||
        job.frames.Count() < 1) {
        *error = "the plan in " + PathToUtf8(farmDir) + " is damaged";
        return false;
    }
    // The folder is the one the plan was found in and is not stored in the plan, so records and
    // logs are looked for beside it.
    plan.farmDir = farmDir;
    job.farmDir = PathToUtf8(farmDir);
    ListFiles(plan);
    return true;
}

// The tasks' command on a 1x1 picture of the first frame, here: what a task would refuse
// (an unknown class or parameter, a damaged scene, a missing bitmap) is refused before
// anything is submitted.
bool TryTaskCommand(const Plan& plan, std::string* error, const std::string& size = "1x1",
                    const std::string& samples = "1", double* seconds = nullptr) {
    // Runs the same program and command words as the tasks, with its own size, samples and output.
    // The picture goes into the farm folder, so that folder must exist and be writable by now.
    // SizeChunks calls this again with larger pictures and asks for the time.
    const FarmJob& job = plan.job;
    std::vector<std::string> argv{job.plughost};
    argv.insert(argv.end(), job.command.begin(), job.command.end());
    // The process number keeps two runs from sharing one check picture. It is removed afterwards
    // whether the run worked or not.
    const fs::path check = plan.farmDir / ("check_" + std::to_string(getpid()) + ".png");
    argv.insert(argv.end(),
                {"-s", size, "--samples", samples, "-t", std::to_string(job.threads),
                 "--frame=" + std::to_string(job.frames.first), "-o", PathToUtf8(check)});
    const auto start = std::chrono::steady_clock::now();
    const ProgramResult r = RunProgram(argv, "");
    // Wall time of the whole process, starting and loading included; SizeChunks subtracts that
    // part. It is filled in even when the run fails.
    if (seconds)
        *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code ec;
    fs::remove(check, ec);
    if (r.status == 0) return true;
    std::string why = LastLine(r.err);
    // Drops the command's own prefix, since another is put in front: "plughost render: no such
    // class" becomes "no such class", the text two places after the first colon.
    if (why.starts_with("plughost ")) why = why.substr(why.find(':') + 2);
    *error = r.status == 127 ? "cannot run " + job.plughost : "a task would fail: " + why;
    return false;
}

// Frames a task, from a probe of the first frame timed here: a sixteenth of its pixels,
// less what the 1x1 check took (starting plughost and loading the scene), scaled to the
// whole picture; enough frames that a task lasts minSeconds, but no fewer tasks than the
// partition's CPUs (cpus, 0 when unknown) run at once. The note says why.
bool SizeChunks(Plan& plan, double minSeconds, int cpus, std::string& note, std::string* error) {
    FarmJob& job = plan.job;
    int width = 0, height = 0;
    // MakePlan has already parsed this size without error, so the result is not looked at again.
    ParseSize(job.picture[1], width, height, nullptr);
    // A quarter of each side, never below one pixel: 480x360 is timed at 120x90, one sixteenth of
    // the pixels.
    const int pw = std::max(1, width / 4), ph = std::max(1, height / 4);
    double startup = 0, probe = 0;
    // Both runs use the job's real samples, so the difference between them is rendering time at
    // final quality. The 1x1 run stands for starting up and loading, which a task pays once
    // however many frames it renders.
    if (!TryTaskCommand(plan, error, "1x1", job.picture[3], &startup) ||
        !TryTaskCommand(plan, error, std::to_string(pw) + "x" + std::to_string(ph), job.picture[3],
                        &probe))
        return false;
    // With 1.0 s of startup and a probe of 1.5 s at 120x90, a 480x360 frame is taken as 0.5 * 16 =
    // 8 s. Timing noise can make the probe the faster of the two, so the difference is held at
    // zero or above.
    const double frame =
        std::max(probe - startup, 0.0) * (static_cast<double>(width) * height) / (pw * ph);
    const int count = job.frames.Count();
    // Tasks that fit on the partition at once. It is 0 when the CPUs are unknown or fewer than one
    // task's threads, and the limit from the partition is then left out.
    const int slots = cpus / job.threads;
    // The smallest chunk that reaches minSeconds: at 8 s a frame and 30 s wanted, ceil(3.75) = 4
    // frames. The floor of a millisecond avoids dividing by zero when the frame seemed to take no
    // time.
    const double lasting = std::ceil(minSeconds / std::max(frame, 1e-3));
    const double spread = slots > 0 ? std::ceil(static_cast<double>(count) / slots) : count;
    // The smaller of the two wins. For 100 frames with room for 64 tasks, spread is 2, so a
    // lasting of 4 becomes 2 and the CPUs stay busy with shorter tasks. The clamp keeps the result
    // between one frame and the whole range.
    job.framesPerTask = static_cast<int>(std::clamp(std::min(lasting, spread), 1.0, 1.0 * count));
    const std::string room = slots > 0 && spread < lasting
                                 ? ", and the partition's " + std::to_string(cpus) + " CPUs run " +
                                       std::to_string(slots) + " at once"
                                 : "";
    char text[320];
    std::snprintf(text, sizeof text,
                  "%d frames as %d task%s of up to %d frames: a frame takes about %.2f s here "
                  "(timed at %dx%d), a task is to last %g s (--min-task-seconds)",
                  count, job.Tasks(), job.Tasks() == 1 ? "" : "s", job.framesPerTask, frame, pw, ph,
                  minSeconds);
    note = text + room;
    return true;
}

// One line from a failed Slurm program for the user. Status 127 is taken as a program that could
// not be run at all. Otherwise the last line of its error output, or of its normal output when
// that is empty, is quoted without the tool's own prefix.
std::string SlurmSays(const ProgramResult& r, const std::string& program) {
    if (r.status == 127)
        return "cannot run " + program + ": Slurm's programs must be installed and on PATH";
    std::string why = LastLine(r.err.empty() ? r.out : r.err);
    for (const char* prefix : {"sbatch: error: ", "scontrol: error: ", "sacct: error: "})
        if (why.starts_with(prefix)) why = why.substr(std::string_view(prefix).size());
    return program + " refused: " + why;
}

// sbatch [options] script, from the farm folder; the job's number.
bool Submit(const Plan& plan, std::vector<std::string> argv, std::string& jobId,
            std::string* error) {
    // The folder sbatch runs in matters twice: job.sh and the log patterns are given relative to
    // it, and Slurm remembers it as the job's working folder, from which FarmDirOfJob finds the
    // way back.
    argv.insert(argv.begin(), {"sbatch", "--parsable"});
    const ProgramResult r = RunProgram(argv, plan.farmDir.native());
    if (r.status != 0) {
        *error = SlurmSays(r, "sbatch");
        return false;
    }
    jobId = LastLine(r.out);
    // With --parsable, sbatch may add the cluster's name after a semicolon: "1234;main" gives
    // 1234. The digits check that follows keeps other text out of the jobs file, later commands
    // and log names.
    jobId = jobId.substr(0, jobId.find(';'));
    if (jobId.empty() || jobId.find_first_not_of("0123456789") != std::string::npos) {
        *error = "sbatch answered \"" + jobId + "\", not a job number";
        return false;
    }
    return true;
}

// What the controller says of a job: its tasks, or that it no longer knows the job (it
// forgets finished ones after MinJobAge), or no answer at all.
enum class SlurmAnswer { TASKS, FORGOTTEN, UNREACHABLE };

// Asks scontrol first and accounting second. FORGOTTEN is returned only when scontrol itself says
// the number is invalid; other failures are UNREACHABLE, because NoLiveJob takes FORGOTTEN as
// proof that the job is over.
SlurmAnswer TaskStates(const std::string& jobId, std::vector<TaskState>& states,
                       std::string* error) {
    // Short of Slurm's own 18 s of retries, so the records keep the progress moving.
    constexpr double kAnswerSeconds = 3;
    const ProgramResult r =
        RunProgram({"scontrol", "-o", "show", "job", jobId}, "", kAnswerSeconds);
    if (r.status == 0) {
        states = ParseScontrolJobs(r.out);
        return SlurmAnswer::TASKS;
    }
    // Status 124 is taken as the time limit running out. Accounting is not asked then, so a silent
    // controller costs one wait per poll and not two.
    if (r.status == 124) {
        *error = LastLine(r.err);
        return SlurmAnswer::UNREACHABLE;
    }
    // Accounting, where there is some, still knows a job the controller forgot.
    const ProgramResult accounting = RunProgram(
        {"sacct", "-n", "-P", "-X", "-j", jobId, "-o", "JobID,State,ExitCode"}, "", kAnswerSeconds);
    if (accounting.status == 0 && !ParseSacctJobs(accounting.out).empty()) {
        states = ParseSacctJobs(accounting.out);
        return SlurmAnswer::TASKS;
    }
    *error = SlurmSays(r, "scontrol");
    // Nothing from an earlier call may remain, since Follow reads a task missing from the list as
    // one Slurm no longer has.
    states.clear();
    return (r.err + r.out).find("Invalid job id") != std::string::npos ? SlurmAnswer::FORGOTTEN
                                                                       : SlurmAnswer::UNREACHABLE;
}

// The last line of a task's log, as the likeliest reason for its failure. A log that cannot be
// opened is reported as a task that did not start, and an empty one is said to be empty, so the
// caller always has something to print.
std::string LastLogLine(const fs::path& log) {
    std::ifstream in(log, std::ios::binary);
    if (!in) return "no log " + PathToUtf8(log) + ": it did not start";
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string last = LastLine(text);
    return last.empty() ? "(its log is empty)" : last;
}

// One task as the follower sees it: what its record says, and once it has ended, why it
// failed (empty when it did not).
struct TaskView {
    TaskRecord record;
    std::uintmax_t recordSize = 0;
    // Once set, the verdict is final: Follow neither reads the record again nor asks Slurm about
    // this task, and a later answer cannot change its failure text.
    bool ended = false;
    std::string failure;
    int unrecordedPolls = 0;  // polls since Slurm said it ended without an exit line
};

// The verdict of a task whose record has its exit line.
std::string RecordFailure(const TaskRecord& r, int expected, const char* unit) {
    // The record must have its exit line, since exitStatus is read without a test. Frames go
    // through a set so that one recorded twice counts once: 12, 13, 13, 14 with four expected
    // gives "exit 0 but 3 of 4 frames recorded". A clean exit alone is therefore not enough.
    std::set<int> frames;
    for (const TaskRecord::Frame& f : r.frames) frames.insert(f.frame);
    const std::string recorded = std::to_string(frames.size()) + " of " + std::to_string(expected) +
                                 " " + unit + " recorded";
    if (*r.exitStatus != 0) return "exit " + std::to_string(*r.exitStatus) + ", " + recorded;
    if (static_cast<int>(frames.size()) != expected) return "exit 0 but " + recorded;
    return {};
}

// "task 3 (frames 12-15)", "task 0 (band 1)".
std::string TaskName(const Plan& plan, int i) {
    return "task " + std::to_string(i) +
           (plan.job.tiles > 0 ? " (band " + std::to_string(i + 1) + ")"
                               : " (frames " + plan.job.TaskFrames(i).Text() + ")");
}

// One line for each task that failed, with the last line of its log.
int ReportFailures(const Plan& plan, const std::string& jobId,
                   const std::vector<std::string>& failures) {
    int failed = 0;
    for (size_t i = 0; i < failures.size(); ++i) {
        if (failures[i].empty()) continue;
        ++failed;
        PrintLine("plughost farm: " + TaskName(plan, static_cast<int>(i)) + " " + failures[i] +
                  ": " +
                  LastLogLine(plan.farmDir / "logs" / (jobId + "_" + std::to_string(i) + ".log")));
    }
    return failed;
}

// A job's state from its records alone, no Slurm asked: 0 once every task ended well.
int Status(const Plan& plan, const std::string& jobId) {
    const char* unit = plan.job.tiles > 0 ? "bands" : "frames";
    const int tasks = plan.job.Tasks();
    std::vector<std::string> failures(static_cast<size_t>(tasks));
    int done = 0, open = 0, recorded = 0;
    for (int i = 0; i < tasks; ++i) {
        const TaskRecord r = ReadTaskRecord(TaskRecordPath(plan.farmDir, jobId, i));
        std::set<int> frames;
        for (const TaskRecord::Frame& f : r.frames) frames.insert(f.frame);
        recorded += static_cast<int>(frames.size());
        const int expected = plan.job.tiles > 0 ? 1 : plan.job.TaskFrames(i).Count();
        if (!r.exitStatus) {
            ++open;
            continue;
        }
        failures[static_cast<size_t>(i)] = RecordFailure(r, expected, unit);
        if (failures[static_cast<size_t>(i)].empty()) ++done;
    }
    // The failed count is what remains after done and open: of 10 tasks with 6 done and 3 open, 1
    // failed.
    std::cout << "plughost farm: job " << jobId << ", " << tasks << " tasks into "
              << plan.job.output << ": " << recorded << "/" << plan.files.size() << " " << unit
              << " recorded; tasks: " << done << " done, " << (tasks - done - open) << " failed, "
              << open << " not ended (running, waiting, or ended without a record)" << std::endl;
    const int failed = ReportFailures(plan, jobId, failures);
    // Open tasks also give 1, so a script can repeat this call until it returns 0.
    return failed || open ? 1 : 0;
}

// How often the records and Slurm are read: a finished frame shows soon, and a controller
// other users share is not flooded with queries.
constexpr std::chrono::milliseconds kPollInterval{250};
// An unreachable controller is said after this long (a poll or two may be missed on a busy
// one), then again at each repeat, with the count of tries.
constexpr double kUnreachableSaidAfterSeconds = 3;
constexpr double kUnreachableRepeatSeconds = 10;
// Slurm may say a task ended a moment before its exit line can be read: this many polls
// without it and the task has ended without one.
constexpr int kPollsForAnExitLine = 3;

// Each round asks Slurm, then reads the records, then prints what changed. The records decide how
// a task ended whenever they have its exit line; Slurm's word is used for tasks that stopped
// without one and to count those running or waiting. Returns 0 when every task ended well and any
// bands were joined, and 1 for failed tasks or when waitLimit runs out.
int Follow(const Plan& plan, const std::string& jobId, int waitLimit) {
    const int tasks = plan.job.Tasks();
    const char* unit = plan.job.tiles > 0 ? "bands" : "frames";
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<TaskView> views(static_cast<size_t>(tasks));
    std::string shown;
    // Below zero means no outage is under way, or none has been announced yet.
    double unreachableSince = -1, unreachableShown = -1;
    int unreachableTries = 0;
    std::map<std::string, std::string> downNodes;  // named so far, with Slurm's word
    std::string heldShown;
    for (int poll = 0;; ++poll) {
        std::vector<TaskState> states;
        std::string error;
        const SlurmAnswer answer = TaskStates(jobId, states, &error);
        std::map<int, TaskState> byIndex;
        for (const TaskState& t : states) byIndex[t.index] = t;
        if (answer == SlurmAnswer::UNREACHABLE) {
            ++unreachableTries;
            // Timed from the first failed try. With that at 10 s, the outage is announced at the
            // first failed poll from 13 s on and repeated about every 10 s; one good answer starts
            // it all over.
            if (unreachableSince < 0) unreachableSince = seconds();
            if (seconds() - unreachableSince >= kUnreachableSaidAfterSeconds &&
                (unreachableShown < 0 ||
                 seconds() - unreachableShown >= kUnreachableRepeatSeconds)) {
                unreachableShown = seconds();
                PrintLine("plughost farm: the controller does not answer (" +
                          std::to_string(unreachableTries) + " tries in " +
                          std::to_string(static_cast<int>(seconds() - unreachableSince)) +
                          " s): " + error + "; going on from the task records");
            }
        } else {
            // Said only if the outage was announced, so a short gap passes without a word. A
            // controller that answers that it does not know the job also counts as answering.
            if (unreachableShown >= 0) std::cerr << "plughost farm: the controller answers again\n";
            unreachableSince = unreachableShown = -1;
            unreachableTries = 0;
        }
        // Every two seconds: a node that stopped answering holds its tasks, named at once.
        if (answer == SlurmAnswer::TASKS && poll % 8 == 0) {
            const ProgramResult nodes = RunProgram({"sinfo", "-h", "-N", "-o", "%N|%T"}, "", 3);
            // Keyed by name, because sinfo can list a node once for each partition it belongs to.
            std::map<std::string, std::string> now;
            if (nodes.status == 0)
                for (const auto& [name, state] : ParseSinfoDownNodes(nodes.out)) now[name] = state;
            for (const auto& node : now) {
                const std::string& name = node.first;
                // A node is named once and stays quiet for as long as it remains down; after it
                // has recovered, a new failure is named again.
                if (downNodes.count(name)) continue;
                const auto on = std::count_if(
                    states.begin(), states.end(),
                    [&](const TaskState& t) { return t.node == name && !t.Finished(); });
                std::cerr << "plughost farm: node " << name << " is down (Slurm: " << node.second
                          << "): " << on << " of the job's tasks on it\n";
            }
            // Only a successful sinfo may report a recovery or replace the known set. Otherwise
            // one failed query, with its empty list, would announce every down node as back.
            for (const auto& node : downNodes)
                if (nodes.status == 0 && !now.count(node.first))
                    std::cerr << "plughost farm: node " << node.first << " answers again\n";
            if (nodes.status == 0) downNodes = now;
        }
        int running = 0, waiting = 0, held = 0, ended = 0, recorded = 0;
        std::string heldList;
        for (int i = 0; i < tasks; ++i) {
            TaskView& v = views[static_cast<size_t>(i)];
            const int expected = plan.job.tiles > 0 ? 1 : plan.job.TaskFrames(i).Count();
            // A record is read again only when its size has changed, which keeps a poll over many
            // tasks cheap on shared storage. A missing file gives an error code here and simply
            // means no progress yet.
            if (!v.ended) {
                const fs::path file = TaskRecordPath(plan.farmDir, jobId, i);
                std::error_code ec;
                const std::uintmax_t size = fs::file_size(file, ec);
                // Once Slurm says the task ended, read it whatever its size seemed: on
                // shared storage a size can be stale, opening the file never is.
                if ((!ec && size != v.recordSize) || v.unrecordedPolls > 0) {
                    v.record = ReadTaskRecord(file);
                    v.recordSize = size;
                }
                if (v.record.exitStatus) {
                    v.ended = true;
                    v.failure = RecordFailure(v.record, expected, unit);
                    // A task cancelled or out of time may still write its exit line.
                    const auto it = byIndex.find(i);
                    // Slurm's state is put in front when it tells more than the exit status does,
                    // as in "TIMEOUT, exit 1, 3 of 10 frames recorded". COMPLETED and FAILED would
                    // add nothing to it.
                    if (!v.failure.empty() && it != byIndex.end() && it->second.Finished() &&
                        it->second.state != "COMPLETED" && it->second.state != "FAILED")
                        v.failure = it->second.state + ", " + v.failure;
                }
            }
            // Skipped while the controller is unreachable: the list is empty then, and every
            // unfinished task would look as if it had vanished.
            if (!v.ended && answer != SlurmAnswer::UNREACHABLE) {
                const auto it = byIndex.find(i);
                // A task missing from Slurm's answer is treated like a finished one, which also
                // covers a job the controller has forgotten. In both cases the exit line gets a
                // few polls to appear before the task is called ended without it.
                const bool gone = it == byIndex.end() || it->second.Finished();
                // While the polls are being counted, the task is shown neither as running nor as
                // waiting. The first such poll also makes the next round read the record whatever
                // its size.
                if (gone && ++v.unrecordedPolls >= kPollsForAnExitLine) {
                    v.ended = true;
                    if (it == byIndex.end()) {
                        v.failure = "ended without its exit line; Slurm no longer knows it";
                    } else {
                        const TaskState& t = it->second;
                        v.failure = t.state + " before it ended (Slurm: exit " +
                                    std::to_string(t.exitCode) +
                                    (t.signal ? ", signal " + std::to_string(t.signal) : "") + ")";
                    }
                    v.failure += ", " + std::to_string(v.record.frames.size()) + " of " +
                                 std::to_string(expected) + " " + unit + " recorded";
                } else if (!gone) {
                    // Slurm shows the task as live again, as after a requeue, so the count starts
                    // from zero.
                    v.unrecordedPolls = 0;
                    if (it->second.Held()) {
                        // The first held task's reason heads the list, and the numbers of the held
                        // tasks follow. The list stops growing at about 200 characters, so a large
                        // held array still fits a readable message.
                        if (held++ == 0) heldList = it->second.reason + ": task";
                        if (heldList.size() < 200) heldList += " " + std::to_string(i);
                    } else if (it->second.state == "PENDING") {
                        ++waiting;
                    } else {
                        // Whatever is neither finished, held nor pending counts as running,
                        // including the short states in between.
                        ++running;
                    }
                }
            }
            if (v.ended) ++ended;
            // Ended tasks are counted too, from the record they kept, so the total does not drop
            // when a task finishes or fails.
            std::set<int> frames;
            for (const TaskRecord::Frame& f : v.record.frames) frames.insert(f.frame);
            recorded += static_cast<int>(frames.size());
        }
        const int total = static_cast<int>(plan.files.size());
        const std::string line = std::to_string(recorded) + "/" + std::to_string(total) + " " +
                                 unit + " done; tasks: " + std::to_string(running) + " running, " +
                                 std::to_string(waiting) + " waiting" +
                                 (held ? ", " + std::to_string(held) + " held" : "");
        // Held tasks never start by themselves: who holds them and what releases them.
        if (held && heldList != heldShown)
            std::cerr << "plughost farm: " << held << (held == 1 ? " task" : " tasks")
                      << " held by Slurm (" << heldList << "): scontrol release " << jobId
                      << " lets " << (held == 1 ? "it" : "them") << " run\n";
        // Remembered even when empty, so tasks that are released and later held again are
        // announced again.
        heldShown = heldList;
        // The elapsed time is left out of the comparison; with it every poll would differ and
        // print a line.
        if (line != shown) {
            char elapsed[32];
            std::snprintf(elapsed, sizeof elapsed, " (%.1f s)", seconds());
            std::cout << "plughost farm: " << line << elapsed << std::endl;
            shown = line;
        }
        // Tested before the wait limit, so a job that finishes in the same round is judged by its
        // result and not as given up.
        if (ended == tasks) break;
        if (waitLimit > 0 && seconds() >= waitLimit) {
            std::vector<std::string> failures;
            // Tasks still open have an empty failure, so only those already known to have failed
            // are reported.
            for (const TaskView& v : views) failures.push_back(v.failure);
            ReportFailures(plan, jobId, failures);
            std::cerr << "plughost farm: stopped waiting after " << waitLimit
                      << " s (--wait-limit): " << recorded << "/" << total << " " << unit
                      << " done, " << (tasks - ended) << (tasks - ended == 1 ? " task" : " tasks")
                      << " not ended; the job goes on, and plughost "
                      << "farm --attach " << jobId << " follows it again\n";
            return 1;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    std::vector<std::string> failures;
    for (const TaskView& v : views) failures.push_back(v.failure);
    if (ReportFailures(plan, jobId, failures)) return 1;
    // Reached only when no task failed, so every band has been recorded. With --wait, RunFarm
    // submits no join job and the picture is put together here.
    if (plan.job.tiles > 0) {
        std::string error;
        if (!JoinBands(Utf8Path(plan.job.output), plan.job.tiles, &error)) return Fail(error);
        std::cout << "plughost farm: joined " << plan.job.tiles << " bands into " << plan.job.output
                  << "\n";
    }
    return 0;
}
// Held while one plughost farm checks and submits to a farm folder, so a second one waits
// and then sees the first one's job.
// Another submission's turn on the lock is waited for this long, asked at this interval.
constexpr std::chrono::seconds kSubmitLockPatience{60};
constexpr std::chrono::milliseconds kSubmitLockRetry{50};

// An advisory lock on FARM/submit.lock. The kernel ties it to the open file and drops it when the
// process ends, so a file left behind by a crash blocks nobody. The file itself stays in the
// folder; only the lock on it has a meaning.
class SubmitLock {
public:
    bool Take(const fs::path& farmDir, std::string* error) {
        // Close-on-exec matters: the programs started while the lock is held would otherwise
        // inherit the descriptor and could keep the lock after Release.
        fd_ = open((farmDir / "submit.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            *error = "cannot write the farm folder " + PathToUtf8(farmDir);
            return false;
        }
        // The non-blocking form in a loop gives a wait with an end, which a plain blocking flock
        // would not.
        for (int tries = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0; ++tries) {
            // 60 s at 50 ms each is 1200 retries before it gives up.
            if (tries == kSubmitLockPatience / kSubmitLockRetry) {
                *error = "another plughost farm has been submitting to " + PathToUtf8(farmDir) +
                         " for a minute";
                return false;
            }
            std::this_thread::sleep_for(kSubmitLockRetry);
        }
        return true;
    }
    // Closing the descriptor frees the lock. Resetting it to -1 makes a second call harmless,
    // which matters because the destructor calls this again after an early release.
    void Release() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    ~SubmitLock() { Release(); }
    SubmitLock() = default;
    // A copy would close the same descriptor a second time, and by then its number could belong to
    // another file.
    SubmitLock(const SubmitLock&) = delete;
    SubmitLock& operator=(const SubmitLock&) = delete;

private:
    int fd_ = -1;
};

// The jobs the last submission to the farm folder made (FARM/jobs: their numbers), refused
// while any of them has a task that has not ended.
bool NoLiveJob(const Plan& plan, std::string* error) {
    std::ifstream in(plan.farmDir / "jobs");
    for (std::string id; in >> id;) {
        if (id.find_first_not_of("0123456789") != std::string::npos) continue;
        std::vector<TaskState> states;
        std::string why;
        const SlurmAnswer answer = TaskStates(id, states, &why);
        // A job the controller has forgotten has ended, so it cannot write into the output any
        // more.
        if (answer == SlurmAnswer::FORGOTTEN) continue;
        const std::string where =
            plan.job.output + " (farm folder " + PathToUtf8(plan.farmDir) + ")";
        // An unknown state is refused as well: going on could leave two jobs writing the same
        // pictures.
        if (answer == SlurmAnswer::UNREACHABLE) {
            *error = "cannot tell whether job " + id + " still renders into " + where + ": " + why;
            return false;
        }
        if (std::any_of(states.begin(), states.end(),
                        [](const TaskState& t) { return !t.Finished(); })) {
            *error = "job " + id + " still renders into " + where +
                     ": wait for it to end, or cancel it with scancel " + id;
            return false;
        }
    }
    return true;
}

// The farm folder of a job the controller knows: the folder it was submitted from.
bool FarmDirOfJob(const std::string& jobId, fs::path& farmDir, std::string* error) {
    const ProgramResult r = RunProgram({"squeue", "-h", "-j", jobId, "-o", "%Z"}, "");
    const std::string dir = LastLine(r.out);
    if (r.status != 0 || dir.empty()) {
        *error = "Slurm knows no job " + jobId + " (" + SlurmSays(r, "squeue") +
                 "): give its folder, plughost farm --status FARM or --attach JOB --farm-dir FARM";
        return false;
    }
    farmDir = Utf8Path(dir);
    return true;
}
#endif

// Returns the command's exit status. The order of the steps is part of the design: cheap checks of
// the options come first, then folders, lock and live jobs, then trial runs, and only then
// anything that reaches the queue.
int RunFarm(FarmOptions o) {
    Plan plan;
    std::string error;
#if !defined(_WIN32)
    // These two look at an earlier submission and send nothing, so they leave before MakePlan,
    // which would demand an output name and frames.
    if (!o.status.empty() || !o.attach.empty()) {
        fs::path farmDir = Utf8Path(Absolute(o.status.empty() ? o.farmDir : o.status));
        if (!o.attach.empty() && o.farmDir.empty() && !FarmDirOfJob(o.attach, farmDir, &error))
            return Fail(error);
        std::string jobId;
        if (!ReadPlan(farmDir, plan, jobId, &error)) return Fail(error);
        // A folder keeps only its latest plan. Following an older job with it would look for the
        // wrong tasks and frames, so the numbers must agree.
        if (!o.attach.empty() && jobId != o.attach)
            return Fail("the last job submitted from " + PathToUtf8(farmDir) + " is " + jobId +
                        ", not " + o.attach);
        return o.status.empty() ? Follow(plan, jobId, o.waitLimit) : Status(plan, jobId);
    }
#endif
    // Runs on Windows too, so mistakes in the options are reported there before the refusal.
    if (!MakePlan(o, plan, &error)) return Fail(error);
#if defined(_WIN32)
    return Fail("submits to Slurm, which runs on Linux: this Windows build has no farm");
#else
    plan.job.plughost = o.plughost.empty() ? ThisProgram() : Absolute(o.plughost);
    if (!CheckTaskInputs(o, plan.job.plughost, &error)) return Fail(error);
    const fs::path outputDir = Utf8Path(plan.job.output).parent_path();
    if (!fs::is_directory(outputDir) || !CanAccess(outputDir, W_OK))
        return Fail("cannot write the output folder " + PathToUtf8(outputDir));
    std::error_code ec;
    bool writable = true;
    // The folders often exist from an earlier run, so what counts is that each is a folder that
    // can be written, not whether this call created it. They must be there before the lock file
    // and the check pictures are written.
    for (const char* sub : {"tasks", "frames", "logs"}) {
        fs::create_directories(plan.farmDir / sub, ec);
        writable =
            writable && fs::is_directory(plan.farmDir / sub) && CanAccess(plan.farmDir / sub, W_OK);
    }
    if (!writable || !CanAccess(plan.farmDir, W_OK))
        return Fail("cannot write the farm folder " + PathToUtf8(plan.farmDir));
    SubmitLock lock;
    // A dry run submits nothing and so may go ahead beside a live job, but it takes the lock
    // because it still writes job.sh. Every early return below frees the lock through the
    // destructor.
    if (!lock.Take(plan.farmDir, &error) || (!o.dryRun && !NoLiveJob(plan, &error)))
        return Fail(error);
    if (!TryTaskCommand(plan, &error)) return Fail(error);
    // In a dry run standard output carries the job script alone, so it can be piped or saved;
    // remarks go to standard error.
    std::ostream& notes = o.dryRun ? std::cerr : std::cout;
    std::string note;
    // The probe costs two more runs, so it is made only when the user left the grouping open and
    // there is more than one frame to group.
    if (plan.job.tiles == 0 && o.tasks == 0 && o.framesPerTask == 0 && o.minTaskSeconds > 0 &&
        plan.job.frames.Count() > 1) {
        std::vector<std::string> sinfo = {"sinfo", "-h", "-o", "%P %C"};
        if (!o.partition.empty()) sinfo.insert(sinfo.end(), {"-p", o.partition});
        const ProgramResult partitions = RunProgram(sinfo, "", 3);
        // Given a list of partitions such as "fast,long", the first one's CPUs stand for all.
        // Without a usable answer this is 0, which SizeChunks takes as unknown.
        const int cpus =
            partitions.status == 0
                ? ParsePartitionCpus(partitions.out,
                                     o.partition.empty()
                                         ? std::string()
                                         : o.partition.substr(0, o.partition.find(',')))
                : 0;
        if (!SizeChunks(plan, o.minTaskSeconds, cpus, note, &error)) return Fail(error);
        notes << "plughost farm: " << note << std::endl;
    }
    // Slurm's default where the controller does not say (a --dry-run away from the cluster).
    const ProgramResult config = RunProgram({"scontrol", "show", "config"}, "");
    const int told = config.status == 0 ? ParseMaxArraySize(config.out) : -1;
    note.clear();
    // Comes after the probe, since frames per task decide how many array tasks there are. A limit
    // of 0 from Slurm is a real answer and is kept; only -1 falls back to the default.
    if (!FitArrayLimit(plan.job, told >= 0 ? told : 1001, &note, &error)) return Fail(error);
    if (!note.empty())
        notes << "plughost farm: " << note << (told >= 0 ? "" : ", Slurm's default") << std::endl;
    // The script is written only now that the program, grouping and array size are settled; later
    // changes to the job would not reach it.
    const std::string script = JobScript(plan.job);
    if (!io::WriteFileReplacing(plan.farmDir / "job.sh", script.data(), script.size(), &error))
        return Fail(error);
    // The bands' join runs as a job of its own once every band is done, unless --wait
    // joins them here.
    const bool joinJob = plan.job.tiles > 0 && !o.wait;
    if (joinJob) {
        const std::string join = JoinScript(plan.job);
        if (!io::WriteFileReplacing(plan.farmDir / "join.sh", join.data(), join.size(), &error))
            return Fail(error);
    }
    // By job and task: a rerun never writes over the logs of the run before.
    const std::string taskLog = LogOption(plan.job, "logs/%A_%a.log");
    const std::string joinLog = LogOption(plan.job, "logs/%j_join.log");
    if (o.dryRun) {
        std::cout << script;
        std::cerr << "plughost farm: wrote " << PathToUtf8(plan.farmDir / "job.sh")
                  << "; submit it with: cd " << ShellQuote(PathToUtf8(plan.farmDir))
                  << " && sbatch " << ShellQuote(taskLog) << " job.sh"
                  << (joinJob ? " and then sbatch --dependency=afterok:JOB " + ShellQuote(joinLog) +
                                    " join.sh"
                              : "")
                  << "\n";
        return 0;
    }
    std::string jobId;
    // From here on a real job exists. A failure to record it has to cancel it, since a later run
    // would not find it in the jobs file and could submit over it.
    if (!Submit(plan, {taskLog, "job.sh"}, jobId, &error)) return Fail(error);
    std::string jobs = jobId + "\n";
    const std::string planText = PlanText(plan, jobId);
    if (!io::WriteFileReplacing(plan.farmDir / "jobs", jobs.data(), jobs.size(), &error) ||
        !io::WriteFileReplacing(plan.farmDir / "plan", planText.data(), planText.size(), &error)) {
        RunProgram({"scancel", jobId}, "");
        return Fail(error + " (job " + jobId + " cancelled)");
    }
    std::cout << "plughost farm: job " << jobId << ", " << plan.job.Tasks() << " tasks, logs in "
              << PathToUtf8(plan.farmDir / "logs") << std::endl;
    if (joinJob) {
        std::string joinId;
        // afterok lets the join start only after every band's task has exited with 0. If one
        // fails, that can no longer happen, and kill-on-invalid-dep removes the join job where it
        // might otherwise wait in the queue for good.
        if (!Submit(
                plan,
                {"--dependency=afterok:" + jobId, "--kill-on-invalid-dep=yes", joinLog, "join.sh"},
                joinId, &error)) {
            RunProgram({"scancel", jobId}, "");
            return Fail(error + " (job " + jobId + " cancelled)");
        }
        std::cout << "plughost farm: job " << joinId << " joins the bands into " << plan.job.output
                  << " once every band is done" << std::endl;
        // The join writes the final picture, so its number goes into the jobs file as well and the
        // next submission is refused until it has ended too.
        jobs += joinId + "\n";
        if (!io::WriteFileReplacing(plan.farmDir / "jobs", jobs.data(), jobs.size(), &error))
            return Fail(error);
    }
    // Following can take hours, and others should not wait on the lock that long. The jobs file,
    // already written, now keeps them from submitting over this job.
    lock.Release();
    if (!o.wait) return 0;
    return Follow(plan, jobId, o.waitLimit);
#endif
}

}  // namespace

void AddFarmCommand(CLI::App& app) {
    // CLI11 keeps references to these fields and fills them while parsing, after this function has
    // returned. The callback's copy of the shared pointer keeps them alive until then.
    auto o = std::make_shared<FarmOptions>();
    CLI::App* cmd = app.add_subcommand(
        "farm", "Render frames (or the bands of one frame) as a Slurm job array");
    cmd->add_option("scene", o->scene, "Scene file to render (default: the demo scene)");
    cmd->add_option("--preview", o->previewClass, "Render a preview of this class instead");
    cmd->add_option("--set", o->sets, "With --preview: parameter NAME=VALUE")->check(SettingForm());
    cmd->add_option("--key", o->keys, "With --preview: animation key FRAME:NAME=VALUE")
        ->check(KeyForm());
    cmd->add_option("-o,--output", o->output,
                    "Picture name the frames are numbered from (anim.png: anim_0040.png), on "
                    "storage every node shares");
    cmd->add_option("-s,--size", o->size, "Picture size WIDTHxHEIGHT")
        ->check(SizeForm())
        ->capture_default_str();
    WholeNumberIn(cmd->add_option("--samples", o->samples, "Samples per pixel side"), 1, 16)
        ->capture_default_str();
    cmd->add_option("--frames", o->frames, "Frames A-B or A-B:STEP")->check(FrameRangeForm(false));
    cmd->add_option("--frame", o->frame, "With --tiles: the frame (default 0)")->check(FrameForm());
    WholeNumberIn(cmd->add_option("--tiles", o->tiles,
                                  "Render one frame as N bands, one a task, and join them"),
                  1, PLUGHOST_MAX_TILES);
    WholeNumberIn(cmd->add_option("--tasks", o->tasks, "Array tasks to spread the frames over"), 1,
                  100000);
    WholeNumberIn(cmd->add_option("--frames-per-task", o->framesPerTask,
                                  "Frames each task renders (default: from --min-task-seconds)"),
                  1, 200001);
    // Zero switches the probe off, leaving one frame a task unless another option says otherwise.
    cmd->add_option("--min-task-seconds", o->minTaskSeconds,
                    "Without --tasks or --frames-per-task: frames enough that each task lasts "
                    "this long, from a probe frame timed before submitting (0: one a task; "
                    "Slurm starts some ten tasks a second)")
        ->check(CLI::Range(0.0, 86400.0))
        ->capture_default_str();
    WholeNumberIn(
        cmd->add_option("--threads", o->threads, "Render threads per task, the CPUs each asks for"),
        1, 1024)
        ->capture_default_str();
    cmd->add_option("--partition", o->partition, "Slurm partition (default: the cluster's)");
    cmd->add_option("--time", o->timeLimit, "Time limit per task, such as 30 or 1:30:00");
    cmd->add_option("--job-name", o->jobName, "Slurm job name")->capture_default_str();
    cmd->add_option("--plughost", o->plughost,
                    "The plughost the tasks run, on shared storage (default: this one)");
    cmd->add_option("--farm-dir", o->farmDir,
                    "Folder of the job script and the task logs (default: NAME.farm beside "
                    "the output), on shared storage");
    AddWranglerOptions(cmd, o->wrangler);
    cmd->add_flag("--skip-existing", o->skipExisting, "Tasks leave frames already written alone");
    cmd->add_flag("--dry-run", o->dryRun, "Write and print the job script, submit nothing");
    // At least 1 when given, so the default of 0 can only mean no limit.
    cmd->add_option("--wait-limit", o->waitLimit,
                    "With --wait or --attach: stop following after this many seconds, saying "
                    "what is done and what is left")
        ->check(CLI::Range(1, 100000000));
    cmd->add_option("--attach", o->attach,
                    "Follow job JOBID, submitted earlier, as --wait would (its farm folder from "
                    "Slurm, or --farm-dir)");
    cmd->add_option("--status", o->status,
                    "Print the state of the last job submitted from farm folder DIR, from its "
                    "records alone (no Slurm); non-zero until every task ended well");
    cmd->add_flag("--wait", o->wait,
                  "Follow the tasks to the end: progress by frames done, one line per failed "
                  "task, non-zero exit if any failed");
    // RunFarm gets its own copy of the options. A status other than zero leaves through CLI11's
    // RuntimeError, which carries it out of parsing as the exit code; zero returns normally.
    cmd->callback([o] {
        if (const int status = RunFarm(*o); status != 0) throw CLI::RuntimeError(status);
    });
}

// The joining step as a command of its own, calling the same JoinBands that Follow uses, for when
// the bands are already on disk.
void AddJoinBandsCommand(CLI::App& app) {
    auto output = std::make_shared<std::string>();
    auto tiles = std::make_shared<int>(0);
    CLI::App* cmd = app.add_subcommand(
        "join-bands", "Join the bands render --tile wrote (NAME.bandIIofNN.png) into NAME.png");
    cmd->add_option("output", *output, "The frame's picture, NAME.png")->required();
    WholeNumberIn(cmd->add_option("--tiles", *tiles, "How many bands")->required(), 1,
                  PLUGHOST_MAX_TILES);
    cmd->callback([output, tiles] {
        std::string error;
        const fs::path file = Utf8Path(*output);
        // The output name is checked first, and the bands are not touched if it is refused. Either
        // failure leaves its reason in error and ends with status 1.
        if (!CheckOutputFile(file, &error) || !JoinBands(file, *tiles, &error)) {
            PrintLine("plughost join-bands: " + error);
            throw CLI::RuntimeError(1);
        }
        std::cout << *output << ": joined from " << *tiles << " bands\n";
    });
}
