// Builds without libpng: every PNG read and write fails with a clear reason.
#include <hostapp/render/png_file.h>

namespace render {

PngReadStatus ReadPngFile(const std::filesystem::path& file, int& width, int& height,
                          std::vector<std::uint8_t>& rgba, std::string* error) {
    width = height = 0;
    rgba.clear();
    if (error) *error = file.filename().string() + ": PNG files are not supported in this build";
    return std::filesystem::exists(file) ? PngReadStatus::Invalid : PngReadStatus::Missing;
}

bool WritePngFile(const std::filesystem::path& file, int, int, const std::vector<std::uint8_t>&,
                  std::string* error) {
    if (error) *error = file.filename().string() + ": PNG files are not supported in this build";
    return false;
}

}  // namespace render
