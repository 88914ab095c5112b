/*
 * Runs external programs and turns the text Slurm's tools print into values. The parsers take the
 * text line by line and pass over lines that lack the fields they need, so headings and unrelated
 * records do no harm. Task states are gathered in a map keyed by array index, which gives both
 * task parsers the same ascending order. Running a program forks a child and drains its output and
 * error together until both close or the deadline passes; on Windows the call only reports status
 * 127.
 */
#include "slurm_client.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <sstream>

#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#endif

namespace {

// from_chars leaves v untouched when no number starts the text or the number overflows, so the
// fallback comes back. Text after the digits is ignored: "7x" gives 7.
int ToInt(std::string_view s, int fallback = 0) {
    int v = fallback;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// "0-7", "3,5-7%2" or "4" into its indices; a larger count than any array is refused.
std::vector<int> ExpandIndices(std::string_view list) {
    // For "3,5-7%2" the part from '%' on, a limit on running tasks, is cut first; the items "3"
    // and "5-7" then give 3, 5, 6, 7.
    std::vector<int> out;
    if (const size_t pct = list.find('%'); pct != std::string_view::npos)
        list = list.substr(0, pct);
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        const size_t dash = item.find('-');
        const int a = ToInt(item.substr(0, dash), -1);
        const int b = dash == std::string_view::npos ? a : ToInt(item.substr(dash + 1), -1);
        // A start that is no number becomes -1 and adds nothing, as does a range whose end lies
        // below its start. The size limit counts over the whole list, so a huge range cannot
        // exhaust memory.
        for (int i = a; a >= 0 && i <= b && out.size() < 1000000; ++i) out.push_back(i);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return out;
}

// "1:15" into exit code 1 and signal 15.
void SplitExit(std::string_view text, TaskState& t) {
    // Without a colon the whole text is the exit code and the signal keeps its value.
    const size_t colon = text.find(':');
    t.exitCode = ToInt(text.substr(0, colon));
    if (colon != std::string_view::npos) t.signal = ToInt(text.substr(colon + 1));
}

// Gives each index its own copy of the record. Assigning through the map lets a later record of
// the same index replace an earlier one.
void AddTasks(std::map<int, TaskState>& into, const std::vector<int>& indices,
              const TaskState& state) {
    for (int i : indices) {
        TaskState t = state;
        t.index = i;
        into[i] = t;
    }
}

std::vector<TaskState> Values(const std::map<int, TaskState>& m) {
    std::vector<TaskState> out;
    for (const auto& [index, t] : m) out.push_back(t);
    return out;
}

}  // namespace

// Lists the states a task can still leave, so a word not listed here, such as TIMEOUT, counts as
// finished. An empty state means nothing is known and is not finished. The comparison is exact, so
// callers must have cut any text after the state word.
bool TaskState::Finished() const {
    static const char* const live[] = {"PENDING",   "RUNNING",   "CONFIGURING",  "COMPLETING",
                                       "SUSPENDED", "REQUEUED",  "RESIZING",     "STOPPED",
                                       "SIGNALING", "STAGE_OUT", "REQUEUE_HOLD", "REQUEUE_FED"};
    return !state.empty() && std::none_of(std::begin(live), std::end(live),
                                          [&](const char* s) { return state == s; });
}

bool TaskState::Held() const {
    return state == "PENDING" &&
           (reason.starts_with("JobHeld") || reason.find("_held") != std::string::npos);
}

// The exit code and signal are tested even for COMPLETED. A task that is still live is not failed,
// whatever its other fields hold.
bool TaskState::Failed() const {
    return Finished() && (state != "COMPLETED" || exitCode != 0 || signal != 0);
}

std::vector<TaskState> ParseScontrolJobs(const std::string& text) {
    std::map<int, TaskState> tasks;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        TaskState t;
        std::string indices;
        for (std::string w; words >> w;) {
            // Each prefix must begin the word, so "ReqNodeList=" is not taken for "NodeList=".
            // Words end at blanks, so only the first word of a value is kept. A node list of
            // "(null)" leaves the node empty.
            if (w.starts_with("ArrayTaskId="))
                indices = w.substr(12);
            else if (w.starts_with("JobState="))
                t.state = w.substr(9);
            else if (w.starts_with("ExitCode="))
                SplitExit(std::string_view(w).substr(9), t);
            else if (w.starts_with("NodeList=") && w != "NodeList=(null)")
                t.node = w.substr(9);
            else if (w.starts_with("Reason="))
                t.reason = w.substr(7);
        }
        // A job that is no array task has no ArrayTaskId and is passed over.
        if (!indices.empty() && !t.state.empty()) AddTasks(tasks, ExpandIndices(indices), t);
    }
    return Values(tasks);
}

std::vector<TaskState> ParseSacctJobs(const std::string& text) {
    std::map<int, TaskState> tasks;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t bar1 = line.find('|'), bar2 = line.find('|', bar1 + 1);
        const size_t under = line.find('_');
        // When there is no underscore, npos is greater than bar1, so the last test also drops
        // plain jobs. An underscore found only after the first bar belongs to another field and is
        // refused the same way.
        if (bar1 == std::string::npos || bar2 == std::string::npos || under > bar1) continue;
        // "123_[2-7%4]|PENDING|0:0" gives "[2-7%4]" here, then "2-7%4" without its brackets, and
        // so the indices 2 to 7.
        std::string indices = line.substr(under + 1, bar1 - under - 1);
        indices.erase(std::remove_if(indices.begin(), indices.end(),
                                     [](char c) { return c == '[' || c == ']'; }),
                      indices.end());
        TaskState t;
        t.state = line.substr(bar1 + 1, bar2 - bar1 - 1);
        t.state = t.state.substr(0, t.state.find(' '));  // "CANCELLED by 0"
        SplitExit(std::string_view(line).substr(bar2 + 1), t);
        AddTasks(tasks, ExpandIndices(indices), t);
    }
    return Values(tasks);
}

int ParseMaxArraySize(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key, eq, value;
        if (!(words >> key >> eq >> value) || key != "MaxArraySize" || eq != "=") continue;
        const int n = ToInt(value, -1);
        // Printing the number back and comparing refuses what ToInt lets through, such as "1001x"
        // or "01001". The first MaxArraySize line decides; later ones are not read.
        return n >= 0 && std::to_string(n) == value ? n : -1;
    }
    return -1;
}

std::vector<std::pair<std::string, std::string>> ParseSinfoDownNodes(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> down;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t bar = line.find('|');
        if (bar == std::string::npos || bar == 0) continue;
        const std::string state = line.substr(bar + 1);
        // Slurm marks a node that does not respond with a trailing '*', so "idle*" is listed
        // although its state word is a healthy one. The prefixes below also take longer words,
        // such as "drained" and "draining".
        const bool silent = !state.empty() && state.back() == '*';
        if (silent || state.starts_with("down") || state.starts_with("drain") ||
            state.starts_with("fail"))
            down.emplace_back(line.substr(0, bar), state);
    }
    return down;
}

int ParsePartitionCpus(const std::string& text, const std::string& partition) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name, cpus;
        if (!(words >> name >> cpus)) continue;
        const bool isDefault = name.back() == '*';
        if (isDefault) name.pop_back();
        // With no partition asked for, only the line marked as default will do. Otherwise the name
        // must match exactly, which is why the '*' was removed first: "debug*" answers to "debug".
        if (partition.empty() ? !isDefault : name != partition) continue;
        // The total is the last of the four counts, so "3/11/0/14" gives 14. Text without a slash,
        // or a negative number, gives 0.
        const size_t slash = cpus.rfind('/');
        return slash == std::string::npos ? 0 : std::max(0, ToInt(cpus.substr(slash + 1)));
    }
    return 0;
}

std::string LastLine(const std::string& text) {
    std::istringstream lines(text);
    std::string last;
    for (std::string line; std::getline(lines, line);) {
        // getline removes only the newline, so the carriage return of a CRLF ending is dropped
        // here. Blank lines leave the earlier result standing: "ok\r\n \n" gives "ok".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos) last = line;
    }
    return last;
}

#if !defined(_WIN32)
// The status stays -1 when argv is empty or when a pipe or the fork fails. The child is reaped
// before the call returns, and output read before a timeout is kept.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd,
                         double timeoutSeconds) {
    ProgramResult r;
    int outPipe[2], errPipe[2];
    // With O_CLOEXEC the pipe's own descriptors close when the program starts, and only the copies
    // dup2 makes on 1 and 2 stay open in it. A stray write end held elsewhere would delay end of
    // file.
    if (argv.empty() || pipe2(outPipe, O_CLOEXEC) != 0) return r;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return r;
    }
    // Built before the fork, since in a process with several threads the child may not allocate
    // between fork and exec. The pointers refer to argv's strings, which outlive the call.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // _exit skips the exit handlers and leaves unwritten the stdio buffers copied from the
        // parent, which exit would flush a second time.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent must give up its write ends, or the reads below would never see end of file and
    // the loop would not finish.
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return r;
    }
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open = 2;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    bool timedOut = false;
    // Both pipes are watched at once because a child blocked on one full pipe would never finish
    // while the parent waited on the other.
    while (open > 0) {
        int wait = -1;
        if (timeoutSeconds > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                timedOut = true;
                kill(pid, SIGKILL);
                break;
            }
            // The count was truncated, so one is added to make the wait reach the deadline: with
            // 1.7 ms left, count is 1 and poll waits 2 ms.
            wait = static_cast<int>(left.count()) + 1;
        }
        const int ready = poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            // A hang-up is read like data, so bytes still in the pipe are collected first; only a
            // read of 0, or an error other than EINTR, closes this end.
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll ignores entries with a negative descriptor, so the other pipe can go on
                // alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A death by signal is reported as shells do, 128 plus its number: 137 for signal 9. After a
    // timeout 124 replaces it.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (timedOut) {
        r.status = 124;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", timeoutSeconds);
        r.err += "\n" + argv[0] + " did not answer in " + seconds + " s";
    }
    return r;
}
#else
ProgramResult RunProgram(const std::vector<std::string>&, const std::string&, double) {
    ProgramResult r;
    r.status = 127;
    r.err = "running programs is not built on Windows";
    return r;
}
#endif
