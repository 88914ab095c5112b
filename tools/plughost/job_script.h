// The Slurm job-array script plughost farm submits: one array task per chunk of frames (or
// per band of one frame), each running plughost on its part. Every path and value from the
// user reaches the shell single-quoted, and what goes on an #SBATCH line is checked to be a
// plain word first, so no file name or option can run a command or change a directive.
// Threads: any; nothing is shared.
#pragma once
#include "frame_range.h"
#include "wrangler_options.h"

#include <string>
#include <vector>

struct FarmJob {
    std::string plughost;              // the program the tasks run, an absolute path
    std::vector<std::string> command;  // its arguments before the frames: render SCENE ...
    std::vector<std::string> picture;  // then the picture's: -s WxH --samples N
    std::string output;                // the picture name the frames are numbered from
    std::string farmDir;               // absolute: the tasks' records go to its tasks/
    FrameRange frames;                 // frames mode: the range, framesPerTask of it a task
    int framesPerTask = 1;
    int tiles = 0;    // bands mode: the bands of frames.first, one a task
    int threads = 1;  // per task: --cpus-per-task and -t
    bool skipExisting = false;
    std::string jobName = "plughost";
    std::string partition;  // empty: the cluster's default
    std::string timeLimit;  // empty: the partition's default
    WranglerOptions wrangler;
    int Tasks() const {
        return tiles > 0 ? tiles : (frames.Count() + framesPerTask - 1) / framesPerTask;
    }
    // The frames task (0-based) renders, as a range.
    FrameRange TaskFrames(int task) const;
};

// Keeps the array within the cluster's MaxArraySize (indices 0 to maxArraySize - 1): more
// frames a task when there would be more tasks, with the line to say so in *note; false
// with a reason when bands cannot fit.
bool FitArrayLimit(FarmJob& job, int maxArraySize, std::string* note, std::string* error);

// text as one word for a POSIX shell: in single quotes, each ' as '\''.
std::string ShellQuote(const std::string& text);

// Checks of the values that go on #SBATCH lines; false with a one-line reason.
bool CheckJobName(const std::string& name, std::string* error);
bool CheckPartition(const std::string& partition, std::string* error);
// Slurm's forms: MINUTES, MINUTES:SECONDS, HOURS:MINUTES:SECONDS, DAYS-HOURS,
// DAYS-HOURS:MINUTES, DAYS-HOURS:MINUTES:SECONDS.
bool CheckTimeLimit(const std::string& limit, std::string* error);

// path as Slurm's log options take it with nothing substituted in it, each '%' doubled;
// false with a reason for a path with a backslash, which Slurm would drop.
bool SlurmLiteralPath(const std::string& path, std::string& literal, std::string* error);
// sbatch's option for a log in farmDir (checked by SlurmLiteralPath) named name, where name
// alone may hold Slurm's patterns: --output=FARM/logs/%A_%a.log.
std::string LogOption(const FarmJob& job, const std::string& name);

// The script, to be submitted with LogOption(job, "logs/%A_%a.log") from farmDir. Each task
// writes its record (task_record.h) under farmDir/tasks, the exit line last, and each
// picture's record under farmDir/frames.
std::string JobScript(const FarmJob& job);
// For bands: the one-task job that joins them, to be submitted with LogOption(job,
// "logs/%j_join.log") from the same folder to run after the array.
std::string JoinScript(const FarmJob& job);
