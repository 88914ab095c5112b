/*
 * Builds the shell scripts that render a job's frames or bands as a Slurm job array and join the
 * bands of a tiled frame, and checks the user's words that go into them. Text reaches a script in
 * two ways: bare on #SBATCH lines, which is why the Check functions have to accept it beforehand,
 * and through ShellQuote in commands. FitArrayLimit may change framesPerTask, so it has to run
 * before JobScript, which derives the array and each task's frames from it.
 */
#include "job_script.h"

#include <algorithm>
#include <cctype>

namespace {

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

bool AllDigits(std::string_view s) {
    return !s.empty() && s.size() <= 9 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Letters, digits and the few marks Slurm's names use: nothing a shell or Slurm's directive
// reader treats specially.
bool PlainWord(const std::string& s, const char* marks) {
    return !s.empty() && s.size() <= 64 &&
           std::all_of(s.begin(), s.end(), [marks](unsigned char c) {
               return std::isalnum(c) != 0 ||
                      (c != 0 && std::string_view(marks).find(static_cast<char>(c)) !=
                                     std::string_view::npos);
           });
}

}  // namespace

// Must agree with the shell arithmetic JobScript writes. For frames 10-30:5 with 2 a task, task 1
// covers positions 2 and 3, so 20-25:5; task 2 is cut to position 4, so 30-30:5. With tiles every
// task works on the same frame.
FrameRange FarmJob::TaskFrames(int task) const {
    if (tiles > 0) return {frames.first, frames.first, 1};
    const int i0 = task * framesPerTask;
    const int i1 = std::min(i0 + framesPerTask, frames.Count()) - 1;
    return {frames.At(i0), frames.At(i1), frames.step};
}

bool FitArrayLimit(FarmJob& job, int maxArraySize, std::string* note, std::string* error) {
    if (job.Tasks() <= maxArraySize) return true;
    const std::string limit =
        "the cluster takes at most " + std::to_string(maxArraySize) + " tasks a job (MaxArraySize)";
    // Also keeps the division below from dividing by zero.
    if (maxArraySize < 1) return Fail(error, "the cluster takes no job arrays (MaxArraySize 0)");
    if (job.tiles > 0) return Fail(error, "--tiles " + std::to_string(job.tiles) + ": " + limit);
    const int count = job.frames.Count();
    // Rounded up, so the tasks fit: 10 frames with a limit of 4 give (10 + 3) / 4 = 3 a task, that
    // is 3, 3, 3 and 1.
    job.framesPerTask = (count + maxArraySize - 1) / maxArraySize;
    if (note)
        *note = std::to_string(count) + " frames as " + std::to_string(job.Tasks()) +
                " tasks of up to " + std::to_string(job.framesPerTask) + " frames: " + limit;
    return true;
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
        // Nothing else is special inside single quotes.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

bool CheckJobName(const std::string& name, std::string* error) {
    if (PlainWord(name, "_.-")) return true;
    return Fail(error,
                "job name \"" + name + "\" must be 1 to 64 letters, digits, '_', '.' or '-'");
}

// Refuses an empty name, while Directives takes one to mean no partition line, so this is for a
// partition that was given.
bool CheckPartition(const std::string& partition, std::string* error) {
    if (PlainWord(partition, "_.-,")) return true;
    return Fail(error,
                "partition \"" + partition +
                    "\" must be 1 to 64 letters, digits, '_', '.', '-' (',' between several)");
}

// Checks the form, not the range of each field. In "1-12:30" the days are "1" and the loop counts
// "12" and "30"; in "1:2:3:4" the fourth part fails the count, and an empty part fails AllDigits.
bool CheckTimeLimit(const std::string& limit, std::string* error) {
    std::string_view rest = limit;
    const size_t dash = rest.find('-');
    bool ok = true;
    if (dash != std::string_view::npos) {
        ok = AllDigits(rest.substr(0, dash));
        rest.remove_prefix(dash + 1);
    }
    int parts = 0;
    while (ok) {
        const size_t colon = rest.find(':');
        ok = AllDigits(rest.substr(0, colon)) && ++parts <= 3;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    if (ok) return true;
    return Fail(error, "time limit \"" + limit +
                           "\" must be MINUTES, MINUTES:SECONDS, HOURS:MINUTES:SECONDS or "
                           "DAYS-HOURS[:MINUTES[:SECONDS]]");
}

bool SlurmLiteralPath(const std::string& path, std::string& literal, std::string* error) {
    // Slurm reads a backslash in a log path as "substitute nothing" and drops it.
    if (path.find('\\') != std::string::npos)
        return Fail(error, "the farm folder " + path +
                               " holds a '\\', which Slurm drops from log paths: give a "
                               "--farm-dir without one");
    literal.clear();
    // Slurm replaces patterns that start with '%' in log paths; "%%" stands for the character
    // itself.
    for (char c : path) literal += c == '%' ? std::string("%%") : std::string(1, c);
    return true;
}

std::string LogOption(const FarmJob& job, const std::string& name) {
    std::string literal;
    // Only the folder is escaped, so name may hold Slurm's own patterns. The result is not looked
    // at, so the folder must have passed SlurmLiteralPath before.
    SlurmLiteralPath(job.farmDir + "/", literal, nullptr);
    return "--output=" + literal + name;
}

namespace {

// What every script asks for first: the name, one process of threads CPUs. The log is
// sbatch's --output (LogOption): no user path on a directive line.
std::string Directives(const FarmJob& job, const std::string& suffix, int threads) {
    std::string s = "#SBATCH --job-name=" + job.jobName + suffix + "\n";
    s += "#SBATCH --ntasks=1\n";
    s += "#SBATCH --cpus-per-task=" + std::to_string(threads) + "\n";
    if (!job.partition.empty()) s += "#SBATCH --partition=" + job.partition + "\n";
    if (!job.timeLimit.empty()) s += "#SBATCH --time=" + job.timeLimit + "\n";
    return s;
}

}  // namespace

std::string JoinScript(const FarmJob& job) {
    std::string s = "#!/bin/sh\n";
    s += "# plughost farm: joins the " + std::to_string(job.tiles) + " bands of frame " +
         std::to_string(job.frames.first) + " into one picture.\n";
    s += Directives(job, "-join", 1);
    // Charged as the bands are, with their environment; the rest is the array's alone.
    WranglerOptions charged;
    charged.account = job.wrangler.account;
    charged.qos = job.wrangler.qos;
    charged.exportVars = job.wrangler.exportVars;
    s += WranglerDirectives(charged);
    // exec puts plughost in the shell's place, so its exit status is the job's.
    s += "exec " + ShellQuote(job.plughost) + " join-bands " + ShellQuote(job.output) +
         " --tiles " + std::to_string(job.tiles) + "\n";
    return s;
}

std::string JobScript(const FarmJob& job) {
    const int tasks = job.Tasks();
    std::string s = "#!/bin/sh\n";
    if (job.tiles > 0)
        s += "# plughost farm: frame " + std::to_string(job.frames.first) + " as " +
             std::to_string(job.tiles) +
             " bands, one a task; plughost join-bands puts them together.\n";
    else
        s += "# plughost farm: frames " + job.frames.Text() + " as " + std::to_string(tasks) +
             " tasks of up to " + std::to_string(job.framesPerTask) + " frames.\n";
    // Both ends count: 10 tasks with at most 4 running give "0-9%4".
    s += "#SBATCH --array=0-" + std::to_string(tasks - 1) +
         (job.wrangler.maxRunning > 0 ? "%" + std::to_string(job.wrangler.maxRunning) : "") + "\n";
    s += Directives(job, "", job.threads);
    // sbatch stops reading directives at the first command, so they all have to come before set
    // -u.
    s += WranglerDirectives(job.wrangler);
    // No -e: the exit line must follow plughost whatever it ends with.
    s += "set -u\n";
    s += "task=${SLURM_ARRAY_TASK_ID:?runs as a task of a Slurm job array}\n";
    s += "job=${SLURM_ARRAY_JOB_ID:?runs as a task of a Slurm job array}\n";
    // The folder part is in single quotes, the file name in double quotes so that the shell fills
    // in job and task.
    s += "record=" + ShellQuote(job.farmDir + "/tasks/") + "\"${job}_${task}.rec\"\n";
    s += "if ! printf 'plughost task\\njob %s\\ntask %s\\nnode %s\\n' \"$job\" \"$task\" "
         "\"${SLURMD_NODENAME:-$(hostname)}\" >\"$record\"; then\n";
    s += "  echo \"plughost farm: cannot write the task record $record\" >&2\n";
    s += "  exit 1\n";
    s += "fi\n";
    std::string frames;
    if (job.tiles > 0) {
        // Tasks count from 0 and bands from 1. The '=' keeps a negative frame attached to its
        // option.
        frames = "--frame=" + std::to_string(job.frames.first) + " --tile=\"$((task + 1))/" +
                 std::to_string(job.tiles) + "\"";
    } else {
        // Task t renders the frames at positions t*K to t*K+K-1 of the range, the last fewer.
        const std::string k = std::to_string(job.framesPerTask);
        const std::string lastIndex = std::to_string(job.frames.Count() - 1);
        const std::string a = std::to_string(job.frames.first);
        const std::string step = std::to_string(job.frames.step);
        s += "i0=$((task * " + k + "))\n";
        s += "i1=$((i0 + " + k + " - 1))\n";
        s += "if [ \"$i1\" -gt " + lastIndex + " ]; then i1=" + lastIndex + "; fi\n";
        frames = "--frames=\"$((" + a + " + i0 * " + step + "))-$((" + a + " + i1 * " + step +
                 ")):" + step + "\"";
    }
    s += ShellQuote(job.plughost);
    for (const std::string& arg : job.command) s += " " + ShellQuote(arg);
    for (const std::string& arg : job.picture) s += " " + ShellQuote(arg);
    // frames is not passed through ShellQuote, as the shell has to work out its arithmetic when
    // the task runs.
    s += " -t " + std::to_string(job.threads) + " " + frames;
    if (job.skipExisting) s += " --skip-existing";
    s += " --task-record \"$record\" --frame-records " + ShellQuote(job.farmDir + "/frames") +
         " -o " + ShellQuote(job.output) + "\n";
    // Must directly follow the plughost line, since any command in between would replace $?.
    s += "status=$?\n";
    if (job.wrangler.requeue > 0) {
        // Run again, the record begun anew, while the retries last; Slurm counts them.
        s += "if [ \"$status\" -ne 0 ] && [ \"${SLURM_RESTART_COUNT:-0}\" -lt " +
             std::to_string(job.wrangler.requeue) + " ]; then\n";
        s += "  printf 'requeued after exit %s\\n' \"$status\" >>\"$record\"\n";
        // With requeue at 2, the runs with restart counts 0 and 1 may requeue and the third goes
        // on to its exit line. If scontrol fails, the exit is skipped and this run writes its exit
        // line as well.
        s += "  scontrol requeue \"$SLURM_JOB_ID\" && exit \"$status\"\n";
        s += "fi\n";
    }
    s += "printf 'exit %s\\n' \"$status\" >>\"$record\"\n";
    s += "exit \"$status\"\n";
    return s;
}
