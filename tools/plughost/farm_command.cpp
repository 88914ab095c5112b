#include "farm_command.h"

#include "command_failure.h"
#include "frame_range.h"
#include "job_script.h"
#include "option_forms.h"
#include "render_command.h"
#include "slurm_client.h"

#include <hostapp/plugins/plugin_library.h>
#include <hostapp/io/png_file.h>
#include <hostapp/io/safe_write.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <set>
#include <thread>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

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
};

constexpr CommandFailure Fail{"farm"};

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::absolute(Utf8Path(path), ec);
    return PathToUtf8(ec ? Utf8Path(path) : p.lexically_normal());
}

#if !defined(_WIN32)
bool CanAccess(const fs::path& p, int mode) { return access(p.c_str(), mode) == 0; }

std::string ThisProgram() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : PathToUtf8(self);
}

// What every task opens, checked from here; the nodes see it through shared storage.
bool CheckTaskInputs(const FarmOptions& o, const std::string& plughost, std::string* error) {
    const auto fail = [error](const std::string& why) {
        *error = why;
        return false;
    };
    if (!CanAccess(plughost, X_OK) || !fs::is_regular_file(plughost))
        return fail("cannot run " + plughost + " (the plughost the tasks run)");
    const fs::path plugins = Utf8Path(plughost).parent_path() / "plugins";
    if (!fs::is_directory(plugins) || !CanAccess(plugins, R_OK | X_OK))
        return fail("cannot read the plug-in folder " + PathToUtf8(plugins) + " beside " +
                    plughost);
    if (!o.scene.empty() && (!fs::is_regular_file(Utf8Path(o.scene)) ||
                             !std::ifstream(Utf8Path(o.scene), std::ios::binary)))
        return fail("cannot read the scene file " + o.scene);
    return true;
}
#endif

struct Plan {
    FarmJob job;
    fs::path farmDir;
    std::vector<fs::path> files;  // what the tasks write, in order
};

bool MakePlan(const FarmOptions& o, Plan& plan, std::string* error) {
    FarmJob& job = plan.job;
    int width = 0, height = 0;
    if (!ParseSize(o.size, width, height, error)) return false;
    if (!o.scene.empty() && !o.previewClass.empty())
        throw UsageError("a scene file or --preview CLASS: give one");
    if (o.previewClass.empty() && (!o.sets.empty() || !o.keys.empty()))
        throw UsageError("--set and --key go with --preview CLASS");
    if (!o.previewClass.empty() && o.previewClass.front() == '-')
        throw UsageError("class \"" + o.previewClass + "\" is no class name");
    if (o.tiles > 0) {
        if (!o.frames.empty()) throw UsageError("--tiles renders one --frame, not --frames");
        int frame = 0;
        if (!ParseFrame(o.frame.empty() ? "0" : o.frame, frame, error)) return false;
        TileBand band;
        if (!ParseTileBand("1/" + std::to_string(o.tiles), height, band, error)) return false;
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
        job.framesPerTask = o.framesPerTask > 0 ? o.framesPerTask
                            : o.tasks > 0       ? (count + o.tasks - 1) / o.tasks
                                                : 1;
    }
    if (!o.partition.empty() && !CheckPartition(o.partition, error)) return false;
    if (!o.timeLimit.empty() && !CheckTimeLimit(o.timeLimit, error)) return false;
    if (!CheckJobName(o.jobName, error)) return false;
    job.partition = o.partition;
    job.timeLimit = o.timeLimit;
    job.jobName = o.jobName;
    job.threads = o.threads;
    job.skipExisting = o.skipExisting;

    job.output = Absolute(o.output);
    const fs::path output = Utf8Path(job.output);
    if (!CheckOutputFile(output, error)) return false;
    plan.farmDir = o.farmDir.empty()
                       ? output.parent_path() / Utf8Path(PathToUtf8(output.stem()) + ".farm")
                       : Utf8Path(Absolute(o.farmDir));
    if (o.scene.empty() && o.previewClass.empty())
        job.command = {"render"};
    else if (!o.scene.empty())
        job.command = {"render", Absolute(o.scene)};
    else
        job.command = {"preview", o.previewClass};
    for (const std::string& s : o.sets) job.command.push_back("--set=" + s);
    for (const std::string& k : o.keys) job.command.push_back("--key=" + k);
    job.picture = {"-s", o.size, "--samples", std::to_string(o.samples)};

    for (int t = 0; t < job.Tasks(); ++t) {
        const FrameRange r = job.TaskFrames(t);
        for (int i = 0; i < (job.tiles > 0 ? 1 : r.Count()); ++i)
            plan.files.push_back(job.tiles > 0 ? BandPath(output, t + 1, job.tiles)
                                               : FramePath(output, r.At(i)));
    }
    return true;
}

#if !defined(_WIN32)
// The tasks' command on a 1x1 picture of the first frame, here: what a task would refuse
// (an unknown class or parameter, a damaged scene, a missing bitmap) is refused before
// anything is submitted.
bool TryTaskCommand(const Plan& plan, std::string* error) {
    const FarmJob& job = plan.job;
    std::vector<std::string> argv{job.plughost};
    argv.insert(argv.end(), job.command.begin(), job.command.end());
    const fs::path check = plan.farmDir / "check.png";
    argv.insert(argv.end(),
                {"-s", "1x1", "--samples", "1", "-t", "1",
                 "--frame=" + std::to_string(job.frames.first), "-o", PathToUtf8(check)});
    const ProgramResult r = RunProgram(argv, "");
    std::error_code ec;
    fs::remove(check, ec);
    if (r.status == 0) return true;
    std::string why = LastLine(r.err);
    if (why.starts_with("plughost ")) why = why.substr(why.find(':') + 2);
    *error = r.status == 127 ? "cannot run " + job.plughost : "a task would fail: " + why;
    return false;
}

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
    argv.insert(argv.begin(), {"sbatch", "--parsable"});
    const ProgramResult r = RunProgram(argv, plan.farmDir.native());
    if (r.status != 0) {
        *error = SlurmSays(r, "sbatch");
        return false;
    }
    jobId = LastLine(r.out);
    jobId = jobId.substr(0, jobId.find(';'));
    if (jobId.empty() || jobId.find_first_not_of("0123456789") != std::string::npos) {
        *error = "sbatch answered \"" + jobId + "\", not a job number";
        return false;
    }
    return true;
}

bool TaskStates(const std::string& jobId, std::vector<TaskState>& states, std::string* error) {
    ProgramResult r = RunProgram({"scontrol", "-o", "show", "job", jobId}, "");
    if (r.status == 0) {
        states = ParseScontrolJobs(r.out);
        return true;
    }
    // The controller forgets finished jobs after a while; accounting, where there is some,
    // still knows them.
    const ProgramResult accounting =
        RunProgram({"sacct", "-n", "-P", "-X", "-j", jobId, "-o", "JobID,State,ExitCode"}, "");
    if (accounting.status != 0) {
        *error = SlurmSays(r, "scontrol");
        return false;
    }
    r = accounting;
    states = ParseSacctJobs(r.out);
    return true;
}

std::string LastLogLine(const fs::path& log) {
    std::ifstream in(log, std::ios::binary);
    if (!in) return "no log " + PathToUtf8(log) + ": it did not start";
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string last = LastLine(text);
    return last.empty() ? "(its log is empty)" : last;
}

// How often Slurm is asked how the tasks are doing: a finished frame shows soon, and a
// controller other users share is not flooded with queries.
constexpr std::chrono::milliseconds kPollInterval{200};
// A busy controller can miss a poll or two; this long without an answer ends the wait.
constexpr std::chrono::seconds kControllerSilence{10};

int Follow(const Plan& plan, const std::string& jobId) {
    const int tasks = plan.job.Tasks();
    const char* unit = plan.job.tiles > 0 ? "bands" : "frames";
    const auto start = std::chrono::steady_clock::now();
    std::set<size_t> done;
    std::string shown;
    std::vector<TaskState> states;
    int unanswered = 0;
    for (;;) {
        std::string error;
        if (!TaskStates(jobId, states, &error)) {
            if (++unanswered >= kControllerSilence / kPollInterval) return Fail(error);
            std::this_thread::sleep_for(kPollInterval);
            continue;
        }
        unanswered = 0;
        for (size_t i = 0; i < plan.files.size(); ++i) {
            std::error_code ec;
            if (!done.count(i) && fs::is_regular_file(plan.files[i], ec)) done.insert(i);
        }
        int running = 0, waiting = 0, finished = 0;
        for (const TaskState& t : states) {
            if (t.Finished())
                ++finished;
            else if (t.state == "PENDING")
                ++waiting;
            else
                ++running;
        }
        const std::string line = std::to_string(done.size()) + "/" +
                                 std::to_string(plan.files.size()) + " " + unit +
                                 " done; tasks: " + std::to_string(running) + " running, " +
                                 std::to_string(waiting) + " waiting";
        if (line != shown) {
            const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, " (%.1f s)", t.count());
            std::cout << "plughost farm: " << line << seconds << std::endl;
            shown = line;
        }
        // A task cancelled before it started leaves no record: once nothing is left to run,
        // the indices missing are those.
        if (!states.empty() && finished == static_cast<int>(states.size())) {
            std::set<int> known;
            for (const TaskState& t : states) known.insert(t.index);
            for (int i = 0; i < tasks; ++i)
                if (!known.count(i)) states.push_back({i, "CANCELLED", 0, 0});
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    int failed = 0;
    for (const TaskState& t : states) {
        if (!t.Failed()) continue;
        ++failed;
        std::string what = "task " + std::to_string(t.index);
        if (plan.job.tiles > 0)
            what += " (band " + std::to_string(t.index + 1) + ")";
        else if (t.index < tasks)
            what += " (frames " + plan.job.TaskFrames(t.index).Text() + ")";
        what += " " + t.state + ", exit " + std::to_string(t.exitCode);
        if (t.signal) what += " signal " + std::to_string(t.signal);
        std::cerr << "plughost farm: " << what << ": "
                  << LastLogLine(plan.farmDir / ("task_" + std::to_string(t.index) + ".log"))
                  << "\n";
    }
    if (failed) return 1;
    if (plan.job.tiles > 0) {
        std::string error;
        if (!JoinBands(Utf8Path(plan.job.output), plan.job.tiles, &error)) return Fail(error);
        std::cout << "plughost farm: joined " << plan.job.tiles << " bands into " << plan.job.output
                  << "\n";
    }
    return 0;
}
#endif

int RunFarm(FarmOptions o) {
    Plan plan;
    std::string error;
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
    fs::create_directories(plan.farmDir, ec);
    if (!fs::is_directory(plan.farmDir) || !CanAccess(plan.farmDir, W_OK))
        return Fail("cannot write the farm folder " + PathToUtf8(plan.farmDir));
    if (!TryTaskCommand(plan, &error)) return Fail(error);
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
    if (o.dryRun) {
        std::cout << script;
        std::cerr << "plughost farm: wrote " << PathToUtf8(plan.farmDir / "job.sh")
                  << "; submit it with: cd " << ShellQuote(PathToUtf8(plan.farmDir))
                  << " && sbatch job.sh"
                  << (joinJob ? " and then sbatch --dependency=afterok:JOB join.sh" : "") << "\n";
        return 0;
    }
    std::string jobId;
    if (!Submit(plan, {"job.sh"}, jobId, &error)) return Fail(error);
    std::cout << "plughost farm: job " << jobId << ", " << plan.job.Tasks() << " tasks, logs in "
              << PathToUtf8(plan.farmDir) << std::endl;
    if (joinJob) {
        std::string joinId;
        if (!Submit(plan, {"--dependency=afterok:" + jobId, "--kill-on-invalid-dep=yes", "join.sh"},
                    joinId, &error)) {
            RunProgram({"scancel", jobId}, "");
            return Fail(error + " (job " + jobId + " cancelled)");
        }
        std::cout << "plughost farm: job " << joinId << " joins the bands into " << plan.job.output
                  << " once every band is done" << std::endl;
    }
    if (!o.wait) return 0;
    return Follow(plan, jobId);
#endif
}

}  // namespace

void AddFarmCommand(CLI::App& app) {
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
                    "storage every node shares")
        ->required();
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
                                  "Frames each task renders (default 1)"),
                  1, 200001);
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
    cmd->add_flag("--skip-existing", o->skipExisting, "Tasks leave frames already written alone");
    cmd->add_flag("--dry-run", o->dryRun, "Write and print the job script, submit nothing");
    cmd->add_flag("--wait", o->wait,
                  "Follow the tasks to the end: progress by frames done, one line per failed "
                  "task, non-zero exit if any failed");
    cmd->callback([o] {
        if (const int status = RunFarm(*o); status != 0) throw CLI::RuntimeError(status);
    });
}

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
        if (!CheckOutputFile(file, &error) || !JoinBands(file, *tiles, &error)) {
            std::cerr << "plughost join-bands: " << error << "\n";
            throw CLI::RuntimeError(1);
        }
        std::cout << *output << ": joined from " << *tiles << " bands\n";
    });
}
