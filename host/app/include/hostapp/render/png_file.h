// PNG files for the host: reading into 8-bit RGBA and writing 8-bit RGB. A write goes to a
// temporary file beside the target that is renamed over it only when complete, so a failed
// write never leaves a half-written picture.
// Threads: any; nothing is shared.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace render {

// False in a build without a PNG library (the Windows cross build): reads and writes fail.
bool PngSupported();

enum class PngReadStatus { Ok, Missing, Invalid };

// rgba receives width * height * 4 bytes, row 0 at the top; error a one-line reason.
PngReadStatus ReadPngFile(const std::filesystem::path& file, int& width, int& height,
                          std::vector<std::uint8_t>& rgba, std::string* error);
bool WritePngFile(const std::filesystem::path& file, int width, int height,
                  const std::vector<std::uint8_t>& rgb, std::string* error);

}  // namespace render
