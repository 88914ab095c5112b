/*
 * Declares the Slurm options of a command, checks their values and writes them as #SBATCH lines
 * for a job script. The three steps must run in that order: the parser enforces the numeric
 * ranges, the check covers the text values, and the writer tests neither. The accepted characters
 * include no blank or line break, so a checked value stays one word on its own directive line.
 * Empty text and zero mean that an option was not given.
 */
#include "wrangler_options.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// A refused value as it may appear in a one-line message.
std::string Shown(std::string value) {
    // The cast matters where char is signed: bytes of UTF-8 text would be negative, fall below
    // 0x20 and be replaced too. A line break becomes '?', which keeps the message on one line.
    for (char& c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return "\"" + value + "\"";
}

// 1 to most characters, each a letter, a digit or one of marks.
bool Word(std::string_view s, std::size_t most, std::string_view marks) {
    // The casts here and in the tests below are needed because the cctype functions are undefined
    // for negative values other than EOF.
    return !s.empty() && s.size() <= most && std::all_of(s.begin(), s.end(), [&](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
               marks.find(c) != std::string_view::npos;
    });
}

bool Digits(std::string_view s, std::size_t most) {
    return !s.empty() && s.size() <= most && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// MEGABYTES, or a number with K, M, G or T.
bool Memory(std::string_view s) {
    // One unit letter at most is removed. "4G" leaves "4" and passes; "G" leaves nothing and "4GB"
    // ends in no known unit, so both are refused.
    if (!s.empty() && std::string_view("KMGT").find(s.back()) != std::string_view::npos)
        s.remove_suffix(1);
    return Digits(s, 9);
}

// JOB or JOB_TASK.
bool JobNumber(std::string_view s) {
    // Without an underscore, substr takes the whole text as the job. "123_" is refused because its
    // task part is empty.
    const std::size_t under = s.find('_');
    return Digits(s.substr(0, under), 12) &&
           (under == std::string_view::npos || Digits(s.substr(under + 1), 7));
}

// ALL, NONE, NIL, or names between commas, after ALL or NIL if need be.
bool Exports(std::string_view s) {
    if (s == "ALL" || s == "NONE" || s == "NIL") return true;
    if (s.starts_with("ALL,") || s.starts_with("NIL,")) s.remove_prefix(4);
    // Takes one name per turn until a name fills the rest: "ALL,PATH,HOME" checks PATH, then HOME.
    // A trailing comma leaves an empty name, which Word refuses; that test must come first, since
    // name[0] needs a character. NAME=VALUE is refused for its '='.
    while (true) {
        const std::string_view name = s.substr(0, s.find(','));
        if (!Word(name, 64, "_") || std::isdigit(static_cast<unsigned char>(name[0])) != 0)
            return false;
        if (name.size() == s.size()) return true;
        s.remove_prefix(name.size() + 1);
    }
}

// --NAME or --NAME=VALUE: a lowercase name, a value of plain marks.
bool SbatchArgument(std::string_view s) {
    if (!s.starts_with("--") || s.size() > 200) return false;
    s.remove_prefix(2);
    // Only the first '=' divides, so a value may hold more of them. "--gres=gpu:2" passes;
    // "--gres=" fails for its empty value, and "--mem 4G" because a name may hold only lowercase
    // letters and '-'.
    const std::size_t eq = s.find('=');
    const std::string_view name = s.substr(0, eq);
    const bool nameOk = !name.empty() && std::islower(static_cast<unsigned char>(name[0])) != 0 &&
                        std::all_of(name.begin(), name.end(),
                                    [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
    return nameOk && (eq == std::string_view::npos || Word(s.substr(eq + 1), 200, "_.,:@%+/=-"));
}

}  // namespace

// The parser keeps references to the fields of o and fills them when it parses, so o must outlive
// that parse.
void AddWranglerOptions(CLI::App* cmd, WranglerOptions& o) {
    const char* group = "Slurm requests";
    cmd->add_option("--mem", o.mem, "Memory per task: MEGABYTES, or with K, M, G or T")
        ->group(group);
    cmd->add_flag("--exclusive", o.exclusive, "Each task a node of its own")->group(group);
    cmd->add_option("--account", o.account, "Account to charge")->group(group);
    cmd->add_option("--qos", o.qos, "Quality of service")->group(group);
    cmd->add_option("--nice", o.nice, "Lower the job's priority by this much")
        ->check(CLI::Range(0, 100000))
        ->group(group);
    cmd->add_flag("--hold", o.hold, "Submit held: the job starts once released (scontrol release)")
        ->group(group);
    cmd->add_option("--after", o.after, "Start once job JOBID has ended well (repeatable)")
        ->group(group);
    cmd->add_option("--max-running", o.maxRunning, "Tasks of the job running at once, at most")
        ->check(CLI::Range(1, 100000))
        ->group(group);
    cmd->add_option("--requeue", o.requeue,
                    "A task that fails, or whose node fails, runs again, up to N times")
        ->check(CLI::Range(1, 100))
        ->group(group);
    cmd->add_option("--export", o.exportVars,
                    std::string("What the tasks see of this environment: ALL, NONE or NAME,... "
                                "(default: ") +
                        kTaskEnvironment + ")")
        ->group(group);
    cmd->add_option("--signal-before-limit", o.signalBeforeLimit,
                    "SIGTERM to each task this many seconds before its time limit")
        ->check(CLI::Range(1, 65535))
        ->group(group);
    cmd->add_option("--sbatch-arg", o.sbatch,
                    "Another sbatch option, --NAME or --NAME=VALUE, passed as it is (repeatable)")
        ->group(group);
}

// Stops at the first refused value, so error holds one message. The numeric options are not tested
// again, so values set without the parser must already be in range.
bool CheckWranglerOptions(const WranglerOptions& o, std::string* error) {
    if (!o.mem.empty() && !Memory(o.mem))
        return Fail(error,
                    "--mem " + Shown(o.mem) + " must be MEGABYTES or a number with K, M, G or T");
    for (const auto& [name, value] : {std::pair{"--account", &o.account}, {"--qos", &o.qos}})
        if (!value->empty() && !Word(*value, 64, "_.-"))
            return Fail(error, std::string(name) + " " + Shown(*value) +
                                   " must be 1 to 64 letters, digits, '_', '.' or '-'");
    // Entries of a repeatable option exist only when given, so an empty one is refused here, while
    // an empty --mem or --account counts as not given.
    for (const std::string& job : o.after)
        if (!JobNumber(job))
            return Fail(error, "--after " + Shown(job) + " must be a job number (or JOB_TASK)");
    if (!o.exportVars.empty() && !Exports(o.exportVars))
        return Fail(error, "--export " + Shown(o.exportVars) +
                               " must be ALL, NONE or variable names between commas");
    for (const std::string& arg : o.sbatch)
        if (!SbatchArgument(arg))
            return Fail(error, "--sbatch-arg " + Shown(arg) +
                                   " must be --NAME or --NAME=VALUE, the value letters, digits "
                                   "and _.,:@%+/=- only");
    return true;
}

// Expects options that passed CheckWranglerOptions, since values go into the script without
// quoting. maxRunning gives no line here, so the caller has to apply it.
std::string WranglerDirectives(const WranglerOptions& o) {
    std::string s;
    const auto line = [&s](const std::string& option) { s += "#SBATCH " + option + "\n"; };
    if (!o.mem.empty()) line("--mem=" + o.mem);
    if (o.exclusive) line("--exclusive");
    if (!o.account.empty()) line("--account=" + o.account);
    if (!o.qos.empty()) line("--qos=" + o.qos);
    if (o.nice > 0) line("--nice=" + std::to_string(o.nice));
    if (o.hold) line("--hold");
    // All jobs go into one dependency, and each must end well before this one starts: 12 and 15_3
    // give "--dependency=afterok:12:15_3".
    if (!o.after.empty()) {
        std::string jobs;
        for (const std::string& job : o.after) jobs += ":" + job;
        line("--dependency=afterok" + jobs);
    }
    // sbatch's --requeue takes no number, so the line only allows requeueing; the count in
    // o.requeue is not written.
    if (o.requeue > 0) line("--requeue");
    // Written even when the option was not given, because sbatch would otherwise pass on the
    // submitter's whole environment.
    line("--export=" + (o.exportVars.empty() ? std::string(kTaskEnvironment) : o.exportVars));
    if (o.signalBeforeLimit > 0) line("--signal=TERM@" + std::to_string(o.signalBeforeLimit));
    // These follow the built-in options, in the order given, each as a line of its own.
    for (const std::string& arg : o.sbatch) line(arg);
    return s;
}
