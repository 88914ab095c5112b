// Slurm's command-line programs as plughost farm runs them (Linux only): running a program
// and reading what it prints, and reading the state of a job array's tasks from
// `scontrol -o show job` (which needs no accounting database) or, once the controller has
// forgotten the job, from `sacct`.
// Threads: any; nothing is shared.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct ProgramResult {
    int status = -1;  // the exit status; 127 when the program could not be started
    std::string out, err;
};
// Runs argv[0] (looked up on PATH) with argv in folder cwd (empty: this one), standard
// input empty, until it ends, or for at most timeoutSeconds (0: no limit): then it is
// killed and the status is 124 (Slurm's programs retry an absent controller for 18 s).
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd,
                         double timeoutSeconds = 0);

struct TaskState {
    int index = 0;      // the array index
    std::string state;  // Slurm's word: PENDING, RUNNING, COMPLETED, FAILED, CANCELLED, ...
    int exitCode = 0;
    int signal = 0;
    std::string node;       // where it runs or ran (scontrol's NodeList); empty when pending
    std::string reason;     // why it waits (scontrol's Reason): JobHeldUser, Resources, ...
    bool Held() const;      // pending until someone releases it
    bool Finished() const;  // in a state it does not leave
    bool Failed() const;    // finished other than COMPLETED with exit 0
};

// One TaskState per array index the text names; a pending record of several indices
// ("ArrayTaskId=2-7%4") gives each its own.
std::vector<TaskState> ParseScontrolJobs(const std::string& text);
// The same from `sacct -n -P -X -o JobID,State,ExitCode` ("123_4|CANCELLED by 0|0:15").
std::vector<TaskState> ParseSacctJobs(const std::string& text);

// MaxArraySize from `scontrol show config` ("MaxArraySize            = 1001"); -1 when the
// text has none.
int ParseMaxArraySize(const std::string& text);

// Nodes that do not answer or are out of service, from `sinfo -h -N -o %N|%T` ("n2|idle*",
// "n1|down*", "n3|drained"): each name with Slurm's word for its state.
std::vector<std::pair<std::string, std::string>> ParseSinfoDownNodes(const std::string& text);

// The CPUs of a partition from `sinfo -h -o "%P %C"` ("debug* 3/11/0/14": allocated, idle,
// other, total): partition's total, or the default partition's (marked *) when partition is
// empty; 0 when the text has none.
int ParsePartitionCpus(const std::string& text, const std::string& partition);

// The last line of text that holds more than blanks, without its end of line.
std::string LastLine(const std::string& text);
