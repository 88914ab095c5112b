/*
 * Reads PNG files into 8-bit RGBA pixels and writes RGB pixels as PNG, with either stb or libpng
 * behind the same Decode and Encode pair, chosen at build time. Reading goes from file checks to a
 * bounded read into memory, a look at the declared size, and then the decoder, so oversized
 * pictures are refused before pixels are allocated. Writing encodes in memory, then fills a
 * temporary file beside the target and renames it over. Failures come back as a status or false,
 * with a message if the caller passed a string for it.
 */
#include <hostapp/render/png_file.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#if defined(DROX_PNG_STB)
// stb's implementations compile into this file alone; their own warnings are not ours.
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
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop
#else
#include <png.h>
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

// Both sides come from fields of at most 32 bits, so the 64-bit product cannot wrap. A zero side
// is refused too.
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

// The size the header declares, read before either decoder sees the file, so both refuse
// the same sizes with the same message; false for a file too short or not starting as a
// PNG (the decoder then says what is wrong).
bool DeclaredSize(const std::vector<char>& bytes, std::uint64_t& width, std::uint64_t& height) {
    static constexpr unsigned char kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                                 0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // The 16 fixed bytes are followed by two 4-byte numbers, the width at offset 16 and the height
    // at 20, hence the minimum of 24.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kStart, sizeof kStart) != 0) return false;
    auto be32 = [&](size_t at) {
        std::uint64_t v = 0;
        // Most significant byte first: 00 00 04 00 gives 1024. The cast to unsigned char keeps a
        // byte of 0x80 or more from being sign-extended over the higher bits.
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    width = be32(16);
    height = be32(20);
    return true;
}

// The decoders: false with *why; rgba sized only after the declared size passed the limits.
// stb's own dimension limit (2^24) lies past ours, so the header is read and judged here.
#if defined(DROX_PNG_STB)
bool Decode(const std::vector<char>& bytes, const std::filesystem::path& file, int& width,
            int& height, std::vector<std::uint8_t>& rgba, std::string& why) {
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // Reads the header only, so the size can be judged before the full decode allocates its
    // pixels.
    if (!stbi_info_from_memory(data, size, &w, &h, &channels)) {
        why = Utf8(file) + " is not a readable PNG: " + stbi_failure_reason();
        return false;
    }
    if (!SizeAllowed(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h))) {
        why = SizeRefusal(file, static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h));
        return false;
    }
    // The final 4 asks for RGBA whatever the file stores; channels still receives the file's own
    // count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
    if (!pixels) {
        why = Utf8(file) + " is a damaged PNG: " + stbi_failure_reason();
        return false;
    }
    rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    width = w;
    height = h;
    return true;
}

bool Encode(int width, int height, const std::vector<std::uint8_t>& rgb,
            std::vector<std::uint8_t>& encoded, std::string& why) {
    int size = 0;
    // The fourth-to-last meaning of a row is its stride in bytes: width * 3, since the RGB rows
    // are packed without padding.
    unsigned char* png = stbi_write_png_to_mem(rgb.data(), width * 3, width, height, 3, &size);
    if (!png) {
        why = "out of memory";
        return false;
    }
    encoded.assign(png, png + size);
    // The buffer belongs to stb's writer, so it is released with that library's own macro once
    // copied.
    STBIW_FREE(png);
    return true;
}
#else
bool Decode(const std::vector<char>& bytes, const std::filesystem::path& file, int& width,
            int& height, std::vector<std::uint8_t>& rgba, std::string& why) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng's simplified API requires a zeroed structure with the version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        why = Utf8(file) + " is not a readable PNG: " + image.message;
        return false;
    }
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it: a 10x10 picture then takes 400 bytes.
    image.format = PNG_FORMAT_RGBA;
    if (!SizeAllowed(image.width, image.height)) {
        why = SizeRefusal(file, image.width, image.height);
        // A successful begin leaves read state inside the image, and finish, which would release
        // it, is not reached on this path.
        png_image_free(&image);
        return false;
    }
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        why = Utf8(file) + " is a damaged PNG: " + image.message;
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    // The caller's outputs are assigned only here, so a failed decode leaves them as they were.
    rgba = std::move(pixels);
    return true;
}

bool Encode(int width, int height, const std::vector<std::uint8_t>& rgb,
            std::vector<std::uint8_t>& encoded, std::string& why) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no buffer, this call only reports the number of bytes needed; the second call below
    // does the writing. A row stride of 0 means tightly packed rows.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        why = image.message;
        return false;
    }
    encoded.resize(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr)) {
        why = image.message;
        return false;
    }
    // On return size holds the bytes really written, so the vector is cut to that length.
    encoded.resize(size);
    return true;
}
#endif

// A new file, never an existing one or whatever a link there points at.
int CreateExclusive(const std::filesystem::path& file) {
#if defined(_WIN32)
    // Without _O_BINARY the runtime would turn each newline byte into two and corrupt the picture.
    return _wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    // O_CLOEXEC keeps the descriptor from leaking into programs the process starts; the umask
    // narrows the 0666.
    return open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
}

// Loops because one call may write only part of the data. On false, errno holds the reason for the
// caller's message.
bool WriteAll(int fd, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const char*>(bytes);
    while (size > 0) {
        // Chunks of 1 GiB fit both the unsigned count and the int result of _write.
        constexpr std::size_t kChunk = std::size_t{1} << 30;
        const std::size_t n = size < kChunk ? size : kChunk;
#if defined(_WIN32)
        const int done = _write(fd, p, static_cast<unsigned>(n));
#else
        const ssize_t done = write(fd, p, n);
#endif
        if (done < 0 && errno == EINTR) continue;
        // A write of zero bytes sets no errno, so one is supplied; it also ends a loop that would
        // make no progress.
        if (done == 0) errno = ENOSPC;
        if (done <= 0) return false;
        p += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

int CloseFile(int fd) {
#if defined(_WIN32)
    return _close(fd);
#else
    return close(fd);
#endif
}

}  // namespace

// Missing covers a path that is no regular file or cannot be opened; Invalid covers files that are
// too large, refused for their dimensions, undecodable, or too big for the memory at hand.
PngReadStatus ReadPngFile(const std::filesystem::path& file, int& width, int& height,
                          std::vector<std::uint8_t>& rgba, std::string* error) {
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
        // A file that shrank since its size was taken gives fewer bytes; the zero-filled tail must
        // not reach the decoder as data.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        std::uint64_t declaredWidth = 0, declaredHeight = 0;
        // When the header is not recognized, the test falls through and Decode supplies the error
        // text.
        if (DeclaredSize(bytes, declaredWidth, declaredHeight) &&
            !SizeAllowed(declaredWidth, declaredHeight)) {
            SetError(error, SizeRefusal(file, declaredWidth, declaredHeight));
            return PngReadStatus::Invalid;
        }
        std::string why;
        if (!Decode(bytes, file, width, height, rgba, why)) {
            SetError(error, why);
            return PngReadStatus::Invalid;
        }
        return PngReadStatus::Ok;
    } catch (const std::bad_alloc&) {
        SetError(error, "cannot read " + Utf8(file) + ": out of memory");
        return PngReadStatus::Invalid;
    }
}

bool WritePngFile(const std::filesystem::path& file, int width, int height,
                  const std::vector<std::uint8_t>& rgb, std::string* error) {
    // The sides are checked before the multiplication, so the casts never see a negative value.
    // Input is 3 bytes per pixel, unlike the 4 that reading yields: a 2x2 picture needs exactly
    // 12.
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
        // The disk is first touched here, so an encoding failure leaves an existing file alone.
        return WriteFileReplacing(file, encoded.data(), encoded.size(), error);
    } catch (const std::bad_alloc&) {
        SetError(error, "cannot encode " + Utf8(file) + ": out of memory");
        return false;
    }
}

bool WriteFileReplacing(const std::filesystem::path& file, const void* bytes, std::size_t size,
                        std::string* error) {
    std::error_code ec;
    // Looks at the name itself without following a link, so a link is seen as one and refused
    // below. A name not yet in use is fine.
    const std::filesystem::file_status target = std::filesystem::symlink_status(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        SetError(error, "cannot write " + Utf8(file) + ": " + ec.message());
        return false;
    }
    if (std::filesystem::exists(target) && !std::filesystem::is_regular_file(target)) {
        SetError(error, "cannot write " + Utf8(file) +
                            ": it exists and is not a regular file (a link, folder or device)");
        return false;
    }
    // For a.png this is a.png.part, in the same folder, so that the rename does not have to cross
    // file systems.
    std::filesystem::path temp = file;
    temp += ".part";
    int fd = CreateExclusive(temp);
    if (fd < 0 && errno == EEXIST) {
        // A leftover of an interrupted write: removed as the name it is, never followed.
        const auto stale = std::filesystem::symlink_status(temp, ec);
        // Anything else under that name, such as a folder, stays in place, and the second attempt
        // then fails with its reason reported.
        if (std::filesystem::is_regular_file(stale) || std::filesystem::is_symlink(stale))
            std::filesystem::remove(temp, ec);
        fd = CreateExclusive(temp);
    }
    if (fd < 0) {
        SetError(error, "cannot write " + Utf8(file) + ": " + std::strerror(errno));
        return false;
    }
    // The system's reason goes into the message: a full disk, a quota, a file size limit.
    bool ok = WriteAll(fd, bytes, size);
    // Saved before closing, which may overwrite errno.
    std::string why = ok ? "" : std::strerror(errno);
    // The close comes first in the condition, so it runs even after a failed write. It can itself
    // report a delayed write error, but an earlier reason is kept.
    if (CloseFile(fd) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    // The target is replaced only once all bytes are written and the close succeeded; until then
    // the old file stays whole.
    if (ok) std::filesystem::rename(temp, file, ec);
    if (ok && ec) why = ec.message();
    if (!ok || ec) {
        // This reuses ec, so the rename's reason had to be copied into why beforehand.
        std::filesystem::remove(temp, ec);
        SetError(error, "cannot write " + Utf8(file) + ": " + why);
        return false;
    }
    return true;
}

}  // namespace render
