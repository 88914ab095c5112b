// Writers of plughost's outputs: many processes writing one file at once each finish with a
// whole file, a dead writer's temporary is cleaned without touching a living one's, and a
// link given as an output is refused on every platform, Wine's view of a Unix link included.
#include "plughost_runner.h"
#include "png_scratch_dir.h"

#include <hostapp/io/safe_write.h>

#include <chrono>
#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// POSIX leaves this declaration to the program; posix_spawn is handed it below so that a child
// runs in the test's own environment.
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

class OutputWriters : public PngScratchDir {
protected:
    std::string P(const char* name) const { return (dir_ / name).string(); }
};

// The built program, started with args; its exit status once it ends, -1 when it could not
// start or did not end by itself.
class Program {
public:
    // Returns as soon as the process is started, without waiting for it, so that several can run
    // at once; Wait collects each one.
    explicit Program(const std::vector<std::string>& args) {
#if defined(_WIN32)
        // CreateProcessW takes one command line rather than a list, so each argument is quoted to
        // stay whole when a folder's name has a space in it.
        std::wstring line = L"\"" + fs::path(DROX_PLUGHOST_PROGRAM).wstring() + L"\"";
        for (const std::string& a : args) line += L" \"" + fs::path(a).wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        // The line is passed through data() as CreateProcessW may write into the buffer it is
        // given.
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                           nullptr, &startup, &info)) {
            // Only the process handle is needed for Wait; the thread's would otherwise stay open.
            CloseHandle(info.hThread);
            process_ = info.hProcess;
        }
#else
        // The pointers borrow the strings of args, which live until posix_spawn has returned; the
        // child then has its own copy. The list must end in a null pointer.
        std::vector<char*> argv{const_cast<char*>(DROX_PLUGHOST_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        // Only standard output is silenced; standard error stays the test's, so a failing writer's
        // message is still seen.
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, DROX_PLUGHOST_PROGRAM, &quiet, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&quiet);
#endif
    }
    // Gives the status once: the handle or process ID is cleared after it is collected, so a
    // second call returns -1, as for a program that never started.
    int Wait() {
#if defined(_WIN32)
        if (!process_) return -1;
        DWORD code = 1;
        WaitForSingleObject(process_, INFINITE);
        GetExitCodeProcess(process_, &code);
        CloseHandle(process_);
        process_ = nullptr;
        return static_cast<int>(code);
#else
        int status = 0;
        // The test for pid_ comes first because waitpid(-1) waits for whichever child ends next
        // and would take another writer's status.
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    }

private:
#if defined(_WIN32)
    HANDLE process_ = nullptr;
#else
    pid_t pid_ = -1;
#endif
};

// A file held as a living writer holds its temporary: open, locked, until this ends.
class HeldFile {
public:
    // The file must exist already, as neither platform's call creates it. A failed open or lock
    // only shows in Held(), which a test has to check.
    explicit HeldFile(const fs::path& file) {
#if defined(_WIN32)
        // Sharing deletion means the open handle alone does not stop a cleaner from deleting the
        // file.
        handle_ = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        OVERLAPPED whole{};
        held_ = handle_ != INVALID_HANDLE_VALUE &&
                LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                           MAXDWORD, MAXDWORD, &whole);
#else
        fd_ = open(file.c_str(), O_WRONLY | O_CLOEXEC);
        // Zeroed fields matter here: start 0 with length 0 locks to the end of the file however
        // long, and an open-file-description lock requires l_pid to be 0.
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        // The lock belongs to this open file, not to the process. An ordinary F_SETLK lock would
        // not conflict with a command run inside the test's own process.
        held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &whole) == 0;
#endif
    }
    // Closing the file also releases its lock, so no unlock call is needed.
    ~HeldFile() {
#if defined(_WIN32)
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
#else
        if (fd_ >= 0) close(fd_);
#endif
    }
    // A copy would close the same handle a second time.
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Held() const { return held_; }

private:
    bool held_ = false;
#if defined(_WIN32)
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
};

std::vector<std::string> Temporaries(const fs::path& dir, const std::string& target) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (io::IsTemporaryNameOf(e.path().filename().string(), target))
            found.push_back(e.path().filename().string());
    return found;
}

}  // namespace

TEST_F(OutputWriters, ProcessesWritingOneOutputAtOnceAllSucceedWithAWholeFile) {
    // Wine starts a process in a tenth of a second rather than a thousandth.
#if defined(_WIN32)
    constexpr int kRenders = 4;
#else
    constexpr int kRenders = 20;
#endif
    constexpr int kWriters = 8;
    const std::string out = P("shared.png");
    const std::vector<std::string> args = {"render", "-s", "24x18", "-t", "1", "-o", out};
    // Counts the failed runs of each writer slot over all rounds; a Wait of -1 adds one like any
    // other non-zero status.
    std::vector<int> failed(kWriters, 0);
    for (int round = 0; round < kRenders; ++round) {
        std::vector<Program> writers;
        writers.reserve(kWriters);
        // All eight are started before the first is waited for; waiting inside this loop would run
        // them one after another.
        for (int w = 0; w < kWriters; ++w) writers.emplace_back(args);
        for (int w = 0; w < kWriters; ++w)
            failed[static_cast<size_t>(w)] += writers[static_cast<size_t>(w)].Wait() != 0;
    }
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(failed[static_cast<size_t>(w)], 0) << "writer " << w;
    // Every writer draws the same 24x18 picture, so whichever finished last, the file must read
    // back at that size.
    const Picture p = ReadPicture(out);
    EXPECT_EQ(p.width, 24);
    EXPECT_EQ(p.height, 18);
    EXPECT_TRUE(Temporaries(dir_, "shared.png").empty());
}

TEST_F(OutputWriters, ADeadWritersTemporaryIsRemovedALivingOnesKept) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // The time is set after the stream has closed, since a later write would make the file young
    // again.
    const auto make = [&](const char* name, bool aged) {
        std::ofstream(dir_ / name) << "left";
        if (aged) fs::last_write_time(dir_ / name, old);
    };
    make("out.png.4242.0badc0de0.part", true);  // its writer died
    make("out.png.part", true);                 // an earlier version's, its writer gone
    make("out.png.99.0abc0.part", false);       // just made, not yet locked
    make("other.png.4242.0badc0de0.part", true);
    make("out.png.77.0cafe0.part", true);  // old, but its writer lives
    // Opened after ageing and never written to, so the file stays an hour old and only the lock
    // marks it as in use. It must stay in scope until the checks below.
    const HeldFile living(dir_ / "out.png.77.0cafe0.part");
    ASSERT_TRUE(living.Held());
    fs::create_directories(dir_ / "out.png.5.0ab.part");

    const PlughostOutcome r = Plughost({"render", "-s", "8x6", "-o", P("out.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadPicture(dir_ / "out.png").width, 8);
    EXPECT_FALSE(fs::exists(dir_ / "out.png.4242.0badc0de0.part"));
    EXPECT_FALSE(fs::exists(dir_ / "out.png.part"));
    EXPECT_TRUE(fs::exists(dir_ / "out.png.77.0cafe0.part")) << "a living writer's";
    EXPECT_TRUE(fs::exists(dir_ / "out.png.99.0abc0.part")) << "too young to judge";
    EXPECT_TRUE(fs::exists(dir_ / "other.png.4242.0badc0de0.part")) << "another target's";
    EXPECT_TRUE(fs::is_directory(dir_ / "out.png.5.0ab.part")) << "no writer's file";
}

TEST(OutputWriterNames, TemporaryNamesAreTheWritersOwnForm) {
    // The long form accepted here is the target's name, a decimal number, lower-case hexadecimal
    // digits and "part", joined by dots. "a.png.12.part" lacks one field, "x12" is no number and
    // "0ABC" is upper case.
    const struct {
        const char* name;
        bool temporary;
    } cases[] = {
        {"a.png.12.0abc0.part", true},  {"a.png.part", true},
        {"a.png.12.part", false},       {"a.png.x12.0abc.part", false},
        {"a.png.12.0ABC.part", false},  {"a.png.12.0abc.part.png", false},
        {"b.png.12.0abc0.part", false}, {"a.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(io::IsTemporaryNameOf(c.name, "a.png"), c.temporary) << c.name;
}

// Natively the test makes its links; the Windows build, run under Wine, finds them made by
// its fixture (links.sh), as a Windows program cannot make a Unix link.
TEST_F(OutputWriters, ALinkGivenAsAnOutputIsRefusedAndLeftAsItIs) {
#if defined(DROX_LINK_FIXTURE_DIR)
    const fs::path links = DROX_LINK_FIXTURE_DIR;
#else
    const fs::path links = dir_;
    std::ofstream(links / "target.png") << "keep";
    // The link's target is relative, so it resolves within the links' own folder. Both links lead
    // to target.png, so its bytes tell for either.
    fs::create_symlink("target.png", links / "link.png");
    fs::create_symlink("target.png", links / "link.drs");
#endif
    // exists() follows the link, so this also fails for a link whose target is absent.
    ASSERT_TRUE(fs::exists(links / "link.png")) << links;
    const std::string link = (links / "link.png").string();
    const std::vector<std::vector<std::string>> lines = {
        {"render", "-s", "8x6", "-o", link},
        {"render", "-s", "8x6", "-o", P("a.png"), "--save", (links / "link.drs").string()},
        {"join-bands", link, "--tiles", "1"},
        {"preview", "Grainfield", "-s", "8x6", "-o", link},
    };
    for (const auto& args : lines) {
        const PlughostOutcome r = Plughost(args);
        EXPECT_EQ(r.status, 1) << args.front() << r.err;
        EXPECT_NE(r.err.find("not a regular file (a link"), std::string::npos) << r.err;
        // Replacing the link with a new file would change what is read here but not target.png;
        // writing through the link would change both.
        EXPECT_EQ(FileBytes(links / "link.png"), "keep") << "still the link to its file";
        EXPECT_EQ(FileBytes(links / "target.png"), "keep");
    }
    EXPECT_FALSE(fs::exists(dir_ / "a.png")) << "the scene output is checked before the render";
}

#if !defined(_WIN32)
// A Linux name is bytes: an over-long "/" in one names a file, never a folder above.
TEST_F(OutputWriters, AnOutputNameIsTheBytesGiven) {
    // The literal is split before "b.png" because a hexadecimal escape takes every hex digit after
    // it, and "\xAFb" would be read as one escape.
    const std::string name =
        "a\xC0\xAF..\xC0\xAF"
        "b.png";
    fs::create_directories(dir_ / "in");
    const PlughostOutcome r =
        Plughost({"render", "-s", "8x6", "-o", (dir_ / "in" / name).string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(dir_ / "in" / name));
    EXPECT_FALSE(fs::exists(dir_ / "b.png"));
}
#endif
