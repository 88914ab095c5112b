// Command lines the command-line fuzz target found faults with, kept as it printed them
// (fuzz_finds/*.args: one argument a line, @SCRATCH@ for its scratch folder, @FINDS@ for
// the folder itself, where the scene files other targets found are kept): each must end
// in a documented exit status.
#include "plughost_runner.h"
#include "png_scratch_dir.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

class FuzzFinds : public PngScratchDir {
protected:
    // The files the fuzz target's scratch folder holds.
    void SetUp() override {
        PngScratchDir::SetUp();
        fs::create_directories(dir_ / "folder.png");
        fs::create_directories(dir_ / "in_the_way.png.part");
        std::ofstream(dir_ / "words.ttf") << std::string(300, 'x');
        std::ofstream(dir_ / "junk.png") << "\x89PNG\r\n\x1a\n junk";
        std::ofstream(dir_ / "junk.drs") << "no scene";
    }
};

std::vector<std::string> ReadArgs(const fs::path& file, const std::string& scratch) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) {
        for (size_t at = line.find("@SCRATCH@"); at != std::string::npos;
             at = line.find("@SCRATCH@"))
            line.replace(at, 9, scratch);
        for (size_t at = line.find("@FINDS@"); at != std::string::npos; at = line.find("@FINDS@"))
            line.replace(at, 7, DROX_FUZZ_FINDS_DIR);
        args.push_back(line);
    }
    return args;
}

}  // namespace

TEST_F(FuzzFinds, EachEndsInADocumentedStatus) {
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(DROX_FUZZ_FINDS_DIR)) {
        if (entry.path().extension() != ".args") continue;
        ++cases;
        const std::vector<std::string> args = ReadArgs(entry.path(), dir_.string());
        const fs::path before = fs::current_path();
        fs::current_path(dir_);
        PlughostOutcome r = Plughost(args);
        fs::current_path(before);
        EXPECT_GE(r.status, 0) << entry.path().filename();
        EXPECT_LE(r.status, 2) << entry.path().filename() << r.err;
    }
    EXPECT_GT(cases, 0);
}
