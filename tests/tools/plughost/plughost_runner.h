// Runs plughost's commands in the test process, as the program parses them, capturing what
// they print.
#pragma once
#include "plughost_app.h"

#include <hostapp/io/png_file.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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
