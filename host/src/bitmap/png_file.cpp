#include <hostapp/render/png_file.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#if __has_include(<png.h>)
#include <png.h>
#define DROX_HAVE_LIBPNG 1
#endif

namespace render {

namespace {

void SetError(std::string* error, const std::string& why) {
    if (error) *error = why;
}

std::string Utf8(const std::filesystem::path& p) {
    auto s = p.u8string();
    return std::string(s.begin(), s.end());
}

}  // namespace

bool PngSupported() {
#if DROX_HAVE_LIBPNG
    return true;
#else
    return false;
#endif
}

PngReadStatus ReadPngFile(const std::filesystem::path& file, int& width, int& height,
                          std::vector<std::uint8_t>& rgba, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        SetError(error, "cannot open " + Utf8(file) + ": no such file");
        return PngReadStatus::Missing;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        SetError(error, "cannot open " + Utf8(file));
        return PngReadStatus::Missing;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
#if DROX_HAVE_LIBPNG
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        SetError(error, Utf8(file) + " is not a readable PNG: " + image.message);
        return PngReadStatus::Invalid;
    }
    image.format = PNG_FORMAT_RGBA;
    constexpr png_uint_32 kMaxSide = 32768;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
        image.height > kMaxSide) {
        png_image_free(&image);
        SetError(error, Utf8(file) + " has an unsupported image size");
        return PngReadStatus::Invalid;
    }
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        SetError(error, Utf8(file) + " is a damaged PNG: " + image.message);
        png_image_free(&image);
        return PngReadStatus::Invalid;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    rgba = std::move(pixels);
    return PngReadStatus::Ok;
#else
    (void)width;
    (void)height;
    (void)rgba;
    SetError(error, "cannot read " + Utf8(file) + ": this build has no PNG support");
    return PngReadStatus::Invalid;
#endif
}

bool WritePngFile(const std::filesystem::path& file, int width, int height,
                  const std::vector<std::uint8_t>& rgb, std::string* error) {
    if (width < 1 || height < 1 || rgb.size() != static_cast<size_t>(width) * height * 3) {
        SetError(error, "cannot write " + Utf8(file) + ": bad image size");
        return false;
    }
#if DROX_HAVE_LIBPNG
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        SetError(error, "cannot encode " + Utf8(file) + ": " + image.message);
        return false;
    }
    std::vector<std::uint8_t> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr)) {
        SetError(error, "cannot encode " + Utf8(file) + ": " + image.message);
        return false;
    }
    std::filesystem::path temp = file;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            SetError(error, "cannot write " + Utf8(file));
            return false;
        }
        out.write(reinterpret_cast<const char*>(encoded.data()),
                  static_cast<std::streamsize>(size));
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            SetError(error, "cannot write " + Utf8(file));
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        SetError(error, "cannot write " + Utf8(file));
        return false;
    }
    return true;
#else
    SetError(error, "cannot write " + Utf8(file) + ": this build has no PNG support");
    return false;
#endif
}

}  // namespace render
