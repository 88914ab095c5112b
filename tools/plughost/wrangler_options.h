// What a wrangler asks Slurm for on a farm job beyond the chunks: memory, a whole node, the
// account and quality of service to charge, priority, a held start, jobs to wait for, how
// many tasks run at once, retries, the environment the tasks see, a signal before the time
// limit, and any other sbatch option. Each value is checked to be a plain word before it
// goes on an #SBATCH line, so none can change another directive or reach a shell.
// Threads: any; nothing is shared.
#pragma once
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

struct WranglerOptions {
    std::string mem;                  // --mem: MEGABYTES or a number with K, M, G or T
    bool exclusive = false;           // --exclusive: each task a node of its own
    std::string account, qos;         // --account, --qos
    int nice = 0;                     // --nice: lower priority by this much
    bool hold = false;                // --hold: submitted held, to be released by hand
    std::vector<std::string> after;   // --after JOBID: start once these ended well
    int maxRunning = 0;               // --max-running: the array's %N; 0: no limit
    int requeue = 0;                  // --requeue N: a failed task runs again, N times at most
    std::string exportVars;           // --export: what the tasks see of this environment
    int signalBeforeLimit = 0;        // --signal-before-limit SECONDS: SIGTERM then
    std::vector<std::string> sbatch;  // --sbatch-arg: passed through as they are
};

// The environment the tasks see unless --export says otherwise: what plughost and its
// libraries read, not the whole of the submitting shell's (NIL: no login environment
// is loaded on the node either, which costs seconds a task).
inline constexpr const char* kTaskEnvironment =
    "NIL,PATH,HOME,LANG,LC_ALL,TZ,TMPDIR,LD_LIBRARY_PATH";

void AddWranglerOptions(CLI::App* cmd, WranglerOptions& options);
// false with a one-line reason naming the option.
bool CheckWranglerOptions(const WranglerOptions& options, std::string* error);
// Their #SBATCH lines, the array's and the requeue's apart.
std::string WranglerDirectives(const WranglerOptions& options);
