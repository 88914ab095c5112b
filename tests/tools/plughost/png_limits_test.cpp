// The PNG reader's limits: a declared size past them is refused from the header, before any
// allocation for the pixels, and a file past the size cap is not read at all.
#include "png_scratch_dir.h"

#include <hostapp/io/png_file.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::uint32_t Crc32(const std::uint8_t* p, size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBE32(std::vector<std::uint8_t>& bytes, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

class PngLimits : public PngScratchDir {
protected:
    // A real 2 x 2 picture whose header then declares width x height (the CRC mended).
    fs::path Declaring(const char* name, std::uint32_t width, std::uint32_t height) {
        const fs::path file = dir_ / name;
        std::string error;
        EXPECT_TRUE(io::WritePngFile(file, 2, 2, std::vector<std::uint8_t>(12, 9), &error))
            << error;
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
        in.close();
        // Signature (8), IHDR length (4), "IHDR" (4), width, height, 5 more bytes, CRC.
        EXPECT_GT(bytes.size(), 33u);
        PutBE32(bytes, 16, width);
        PutBE32(bytes, 20, height);
        PutBE32(bytes, 29, Crc32(bytes.data() + 12, 17));
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file;
    }
};

}  // namespace

TEST_F(PngLimits, DeclaredSizesPastTheLimitsAreRefusedFromTheHeader) {
    struct Case {
        std::uint32_t width, height;
    } cases[] = {{30000, 30000},
                 {io::PNG_MAX_SIDE + 1, 1},
                 {1, io::PNG_MAX_SIDE + 1},
                 {8192, 8192},
                 {0x7FFFFFFF, 0x7FFFFFFF}};
    for (const Case& c : cases) {
        const fs::path file = Declaring("big.png", c.width, c.height);
        int w = -1, h = -1;
        std::vector<std::uint8_t> rgba;
        std::string error;
        EXPECT_EQ(io::ReadPngFile(file, w, h, rgba, &error), io::PngReadStatus::Invalid)
            << c.width << "x" << c.height;
        EXPECT_TRUE(rgba.empty());
        EXPECT_EQ(w, -1);
        EXPECT_NE(error.find("declares " + std::to_string(c.width) + "x" +
                             std::to_string(c.height) + " pixels; pictures may have up to 16384"),
                  std::string::npos)
            << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST_F(PngLimits, ASizeWithinTheLimitsDecodesAsBefore) {
    const fs::path file = Declaring("ok.png", 2, 2);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    ASSERT_EQ(io::ReadPngFile(file, w, h, rgba, &error), io::PngReadStatus::Ok) << error;
    EXPECT_EQ(w, 2);
    EXPECT_EQ(rgba.size(), 16u);
    EXPECT_EQ(rgba[0], 9);
}

TEST_F(PngLimits, AFileLargerThanTheCapIsNotRead) {
    const fs::path file = Declaring("huge.png", 2, 2);
    // Sparse where the file system allows: the reader must refuse it from its size alone.
    fs::resize_file(file, io::PNG_MAX_FILE_BYTES + 1);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    EXPECT_EQ(io::ReadPngFile(file, w, h, rgba, &error), io::PngReadStatus::Invalid);
    EXPECT_NE(error.find("larger than the 192 MiB"), std::string::npos) << error;
    EXPECT_TRUE(rgba.empty());
}
