// Runs plughost's commands in the test process, as the program parses them, capturing what
// they print.
#pragma once
#include "plughost_app.h"

#include <hostapp/io/png_file.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#endif

struct PlughostOutcome {
    int status = 0;
    std::string out, err;
    int ErrLines() const { return static_cast<int>(std::count(err.begin(), err.end(), '\n')); }
};

inline PlughostOutcome Plughost(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"plughost"};
    for (const auto& a : args) argv.push_back(a.c_str());
    PlughostOutcome r;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    r.status = RunPlughost(static_cast<int>(argv.size()), argv.data());
    r.err = ::testing::internal::GetCapturedStderr();
    r.out = ::testing::internal::GetCapturedStdout();
    return r;
}

// The pixels of a PNG file, RGBA; empty when it cannot be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool operator==(const Picture&) const = default;
    // Channel c (0 red, 1 green, 2 blue) at x, y.
    int At(int x, int y, int c) const {
        return rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                        4 +
                    static_cast<size_t>(c)];
    }
};

inline Picture ReadPicture(const std::filesystem::path& file) {
    Picture p;
    std::string error;
    if (io::ReadPngFile(file, p.width, p.height, p.rgba, &error) != io::PngReadStatus::Ok)
        ADD_FAILURE() << error;
    return p;
}

// A file's bytes; empty (and a test failure) when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    EXPECT_TRUE(in) << file;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#if !defined(_WIN32)
// The built program itself, run with args under a resource limit (RLIMIT_FSIZE: a file size
// limit, whose signal is then ignored so the write fails instead); its exit status, and
// what it wrote to standard error, through the file err.
struct LimitedRun {
    int exitStatus = -1;  // -1 when it ended by a signal
    std::string err;
};
inline LimitedRun RunPlughostUnderLimit(int resource, rlim_t limit,
                                        const std::vector<std::string>& args,
                                        const std::filesystem::path& err) {
    std::vector<const char*> argv{"plughost"};
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        rlimit r{limit, limit};
        setrlimit(resource, &r);
        if (resource == RLIMIT_FSIZE) std::signal(SIGXFSZ, SIG_IGN);
        if (!freopen(err.c_str(), "w", stderr)) _exit(99);
        execv(DROX_PLUGHOST_PROGRAM, const_cast<char* const*>(argv.data()));
        _exit(98);
    }
    LimitedRun run;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return run;
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    run.err = FileBytes(err);
    return run;
}
#endif
