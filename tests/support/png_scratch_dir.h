// A fresh folder per test for the PNG files it reads and writes, removed afterwards. The
// folder's name carries the process ID, so runs of the same test in other build trees at
// the same time keep to their own folders.
#pragma once
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <process.h>
#define DROX_GETPID _getpid
#else
#include <unistd.h>
#define DROX_GETPID getpid
#endif

#include <filesystem>
#include <string>

class PngScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("drox_" + std::string(test->test_suite_name()) + "_" + test->name() + "_" +
                std::to_string(DROX_GETPID()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
};
