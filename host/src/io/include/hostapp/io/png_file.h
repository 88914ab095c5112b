// PNG files for the host: reading into 8-bit RGBA through one decoder of our own on every
// platform (chunks, lengths and CRCs checked first; see src/io/png_decode.h for what each
// kind of file gives), so a file gives the same pixels or the same one-line refusal
// everywhere; writing 8-bit RGB through zlib on Linux (each row filtered by its left
// neighbour, deflated by runs: fast, the files a fifth larger than the smallest; bands of
// rows deflated on several threads, the same bytes for any thread count) and
// stb_image_write on Windows (one thread; the encoded bytes differ). Reads refuse files and
// declared sizes past the limits below before allocating for them; a file's header and text chunks
// also read alone. A write replaces its target as
// WriteFileReplacing does (hostapp/io/safe_write.h): never half-written, never through a
// link.
// Threads: any; nothing is shared. A write runs up to `threads` threads of its own while it
// lasts.
#pragma once
#include <sdk/export.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace io {

inline constexpr std::uint32_t PNG_MAX_SIDE = 16384;                           // pixels each way
inline constexpr std::uint64_t PNG_MAX_PIXELS = std::uint64_t{1} << 25;        // 32 Mi pixels
inline constexpr std::uint64_t PNG_MAX_FILE_BYTES = std::uint64_t{192} << 20;  // 192 MiB

enum class PngReadStatus { Ok, Missing, Invalid, Refused };  // Refused: by the admit call

// Asked, once the declared size passed the limits and before anything is allocated for the
// picture, whether decodedBytes (width * height * 4) may be decoded; false with a reason.
using PngAdmit = std::function<bool(std::uint64_t decodedBytes, std::string& why)>;

// rgba receives width * height * 4 bytes, row 0 at the top; error a one-line reason.
HOST_APP_API PngReadStatus ReadPngFile(const std::filesystem::path& file, int& width, int& height,
                                       std::vector<std::uint8_t>& rgba, std::string* error,
                                       const PngAdmit& admit = {});
// A text chunk (tEXt): keyword of 1 to 79 printable Latin-1 characters, text without NUL.
struct HOST_APP_API PngText {
    std::string keyword, text;
    bool operator==(const PngText&) const = default;
};

// rgb holds width * height * 3 bytes, row 0 at the top; texts go before the image data.
// threads: how many may encode (below 1: one); the bytes do not depend on it.
HOST_APP_API bool WritePngFile(const std::filesystem::path& file, int width, int height,
                               std::span<const std::uint8_t> rgb, std::string* error,
                               const std::vector<PngText>& texts = {}, int threads = 1);

// What a file declares before its image data, read without decoding or allocating for the
// picture: the header's size and the text chunks up to the first IDAT (or the file's end).
struct PngHeaderInfo {
    std::uint32_t width = 0, height = 0;
    std::vector<PngText> texts;
};
// false with a one-line reason naming the file: missing, no PNG, a header or text chunk
// damaged (its CRC) or cut short.
HOST_APP_API bool ReadPngHeader(const std::filesystem::path& file, PngHeaderInfo& info,
                                std::string* error);

}  // namespace io
