// Inputs the fuzzer once broke, and the seed corpus it starts from, through the loader.
#include "scene_test_classes.h"

#include <hostapp/scenefile/scene_file.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::vector<std::filesystem::path> FilesIn(const char* sub) {
    std::vector<std::filesystem::path> out;
    std::filesystem::path dir = std::filesystem::path(DROX_FUZZ_DIR) / sub;
    // A missing directory gives an empty list rather than a throw from directory_iterator, so the
    // regressions test passes with nothing to load, while the corpus test checks for emptiness
    // itself.
    if (!std::filesystem::is_directory(dir)) return out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        // Dot files such as .gitkeep are left out, as they are not scene inputs.
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') out.push_back(e.path());
    }
    return out;
}

std::vector<std::uint8_t> Bytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(FuzzInputs, RegressionsLoadOrFailCleanly) {
    RegisterSceneTestClasses();
    SceneTestNode::live = 0;
    for (const auto& p : FilesIn("regressions")) {
        SceneLoadResult r = LoadScene(Bytes(p));
        // The result's roots own the loaded objects, so they must be let go before the count is
        // compared; r.ok is not checked, since either outcome is allowed here.
        r.roots.Clear();
        EXPECT_EQ(SceneTestNode::live, 0) << p;
    }
}

TEST(FuzzInputs, SeedCorpusStaysLoadable) {
    RegisterSceneTestClasses();
    auto files = FilesIn("corpus");
    EXPECT_FALSE(files.empty()) << "the seed corpus is missing";
    for (const auto& p : files) {
        SceneLoadResult r = LoadScene(Bytes(p));
        EXPECT_TRUE(r.ok) << p << ": " << r.error;
    }
}

}  // namespace
