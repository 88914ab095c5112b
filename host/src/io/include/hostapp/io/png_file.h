// PNG files for the host: reading into 8-bit RGBA and writing 8-bit RGB, through libpng on
// Linux and stb_image / stb_image_write on Windows; both give the same pixels for a file
// (the encoded bytes differ). Reads refuse files and declared sizes past the limits below
// before allocating for them. A write replaces its target as WriteFileReplacing does
// (hostapp/io/safe_write.h): never half-written, never through a link.
// Threads: any; nothing is shared.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace io {

inline constexpr std::uint32_t PNG_MAX_SIDE = 16384;                           // pixels each way
inline constexpr std::uint64_t PNG_MAX_PIXELS = std::uint64_t{1} << 25;        // 32 Mi pixels
inline constexpr std::uint64_t PNG_MAX_FILE_BYTES = std::uint64_t{192} << 20;  // 192 MiB

enum class PngReadStatus { Ok, Missing, Invalid };

// rgba receives width * height * 4 bytes, row 0 at the top; error a one-line reason.
PngReadStatus ReadPngFile(const std::filesystem::path& file, int& width, int& height,
                          std::vector<std::uint8_t>& rgba, std::string* error);
// rgb holds width * height * 3 bytes, row 0 at the top.
bool WritePngFile(const std::filesystem::path& file, int width, int height,
                  const std::vector<std::uint8_t>& rgb, std::string* error);

}  // namespace io
