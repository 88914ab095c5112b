#include <hostapp/io/png_file.h>
#include <hostapp/io/safe_write.h>

#include "error_text.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <system_error>

#include "png_decode.h"

#if defined(DROX_PNG_STB)
// stb's implementation compiles into this file alone; its own warnings are not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop
#else
#include <png.h>
#endif

namespace io {

namespace {

bool SizeAllowed(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= PNG_MAX_SIDE && height <= PNG_MAX_SIDE &&
           width * height <= PNG_MAX_PIXELS;
}

std::string SizeRefusal(const std::filesystem::path& file, std::uint64_t width,
                        std::uint64_t height) {
    return Utf8(file) + " declares " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels; pictures may have up to " + std::to_string(PNG_MAX_SIDE) +
           " pixels each way and " + std::to_string(PNG_MAX_PIXELS >> 20) + " Mi pixels in all";
}

// The size the header declares, judged before the decoder allocates anything for the
// picture; false for a file too short or not starting as a PNG (the decoder then says what
// is wrong).
bool DeclaredSize(const std::vector<char>& bytes, std::uint64_t& width, std::uint64_t& height) {
    static constexpr unsigned char kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                                 0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kStart, sizeof kStart) != 0) return false;
    auto be32 = [&](size_t at) {
        std::uint64_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    width = be32(16);
    height = be32(20);
    return true;
}

// The encoders: false with why.
#if defined(DROX_PNG_STB)
bool Encode(int width, int height, const std::vector<std::uint8_t>& rgb,
            std::vector<std::uint8_t>& encoded, std::string& why) {
    int size = 0;
    unsigned char* png = stbi_write_png_to_mem(rgb.data(), width * 3, width, height, 3, &size);
    if (!png) {
        why = "out of memory";
        return false;
    }
    encoded.assign(png, png + size);
    STBIW_FREE(png);
    return true;
}
#else
bool Encode(int width, int height, const std::vector<std::uint8_t>& rgb,
            std::vector<std::uint8_t>& encoded, std::string& why) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        why = image.message;
        return false;
    }
    encoded.resize(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr)) {
        why = image.message;
        return false;
    }
    encoded.resize(size);
    return true;
}
#endif

}  // namespace

PngReadStatus ReadPngFile(const std::filesystem::path& file, int& width, int& height,
                          std::vector<std::uint8_t>& rgba, std::string* error,
                          const PngAdmit& admit) {
    try {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            SetError(error, "cannot open " + Utf8(file) + ": no such file");
            return PngReadStatus::Missing;
        }
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        if (ec) {
            SetError(error, "cannot open " + Utf8(file));
            return PngReadStatus::Missing;
        }
        if (size > PNG_MAX_FILE_BYTES) {
            SetError(error, Utf8(file) + " is larger than the " +
                                std::to_string(PNG_MAX_FILE_BYTES >> 20) +
                                " MiB a picture file may have");
            return PngReadStatus::Invalid;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            SetError(error, "cannot open " + Utf8(file));
            return PngReadStatus::Missing;
        }
        // Read at most the size asked, so a file that grows meanwhile is not read past it.
        std::vector<char> bytes(static_cast<std::size_t>(size));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        std::uint64_t declaredWidth = 0, declaredHeight = 0;
        std::string why;
        if (DeclaredSize(bytes, declaredWidth, declaredHeight)) {
            if (!SizeAllowed(declaredWidth, declaredHeight)) {
                SetError(error, SizeRefusal(file, declaredWidth, declaredHeight));
                return PngReadStatus::Invalid;
            }
            if (admit && !admit(declaredWidth * declaredHeight * 4, why)) {
                SetError(error, Utf8(file) + ": " + why);
                return PngReadStatus::Refused;
            }
        }
        png::Header header;
        std::vector<std::uint8_t> pixels;
        if (!png::Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), header,
                         pixels, why)) {
            SetError(error, Utf8(file) + " is not a readable PNG: " + why);
            return PngReadStatus::Invalid;
        }
        width = static_cast<int>(header.width);
        height = static_cast<int>(header.height);
        rgba = std::move(pixels);
        return PngReadStatus::Ok;
    } catch (const std::bad_alloc&) {
        SetError(error, "cannot read " + Utf8(file) + ": out of memory");
        return PngReadStatus::Invalid;
    }
}

bool WritePngFile(const std::filesystem::path& file, int width, int height,
                  const std::vector<std::uint8_t>& rgb, std::string* error) {
    if (width < 1 || height < 1 || width > static_cast<int>(PNG_MAX_SIDE) ||
        height > static_cast<int>(PNG_MAX_SIDE) ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        SetError(error, "cannot write " + Utf8(file) + ": bad image size");
        return false;
    }
    try {
        std::vector<std::uint8_t> encoded;
        std::string why;
        if (!Encode(width, height, rgb, encoded, why)) {
            SetError(error, "cannot encode " + Utf8(file) + ": " + why);
            return false;
        }
        return WriteFileReplacing(file, encoded.data(), encoded.size(), error);
    } catch (const std::bad_alloc&) {
        SetError(error, "cannot encode " + Utf8(file) + ": out of memory");
        return false;
    }
}

}  // namespace io
