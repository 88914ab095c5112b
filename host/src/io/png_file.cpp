/*
 * Turns PNG files into RGBA pixels, reads just their size and text chunks, and writes RGB pictures
 * with text chunks. A full read narrows step by step: kind of file, file size, declared picture
 * size, the caller's admit, and only then png::Decode. Writing checks its input, encodes the whole
 * picture in memory and hands the bytes to WriteFileReplacing. DROX_PNG_STB picks at compile time
 * which of two Encode functions with the same parameters is built. Failures come back as a status
 * or false, with the message in error.
 */
#include <hostapp/io/png_file.h>
#include <hostapp/io/safe_write.h>

#include "error_text.h"

#include <algorithm>
#include <array>
#include <cstdlib>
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
#include "png_encode.h"
#endif

namespace io {

namespace {

// Takes 64-bit values because the sides may come straight from a header's 32-bit fields: the
// product of two such numbers still fits, so the pixel limit cannot be passed by wrapping round.
bool SizeAllowed(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= PNG_MAX_SIDE && height <= PNG_MAX_SIDE &&
           width * height <= PNG_MAX_PIXELS;
}

// The shift by 20 turns pixels into Mi pixels, rounding down: a limit of 67108864 would read as
// 64.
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
    // The eight signature bytes, then the first chunk's length (13) and type. With these matched,
    // width lies at byte 16 and height at byte 20, so 24 bytes are enough.
    static constexpr unsigned char kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                                 0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kStart, sizeof kStart) != 0) return false;
    auto be32 = [&](size_t at) {
        std::uint64_t v = 0;
        // The cast matters where char is signed: a byte such as 0x89 would otherwise widen to a
        // negative number and set all the higher bits. Bytes 00 00 02 80 give 640.
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    width = be32(16);
    height = be32(20);
    // True means only that a size was found. It may be zero or huge, and SizeAllowed has yet to
    // judge it.
    return true;
}

// The CRC-32 every PNG chunk ends with, over its type and data.
std::uint32_t ChunkCrc(const unsigned char* bytes, std::size_t size) {
    // Built on the first call and kept; the language makes that first initialisation happen once
    // even when threads arrive together.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Starting from all ones and inverting at the end are both part of PNG's CRC; without either,
    // stored values would not match. The four bytes IEND alone give 0xAE426082.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The casts come before the shifts so that a first byte of 0x80 or more does not land in the sign
// bit of an int.
std::uint32_t Be32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// One to 79 bytes, each printable Latin-1; 127 to 160 are refused. Zero is refused too, which
// matters because a zero byte marks where the keyword ends in the chunk.
bool KeywordAllowed(const std::string& keyword) {
    return !keyword.empty() && keyword.size() <= 79 &&
           std::all_of(keyword.begin(), keyword.end(), [](char c) {
               const auto u = static_cast<unsigned char>(c);
               return (u >= 32 && u <= 126) || u >= 161;
           });
}

// The encoders: false with why.
#if defined(DROX_PNG_STB)
bool Encode(int width, int height, std::span<const std::uint8_t> rgb,
            const std::vector<PngText>& texts, int, std::vector<std::uint8_t>& encoded,
            std::string& why) {
    int size = 0;
    unsigned char* png = stbi_write_png_to_mem(rgb.data(), width * 3, width, height, 3, &size);
    if (!png) {
        why = "out of memory";
        return false;
    }
    encoded.assign(png, png + size);
    STBIW_FREE(png);
    // stb writes no text chunks: each goes in after the header (signature 8 bytes, IHDR 25).
    std::vector<std::uint8_t> chunks;
    for (const PngText& t : texts) {
        // Counts the keyword, its zero byte and the text, but not the type or the CRC: keyword
        // Title with text abc gives 5 + 1 + 3 = 9.
        const std::uint32_t length =
            static_cast<std::uint32_t>(t.keyword.size() + 1 + t.text.size());
        for (int s = 24; s >= 0; s -= 8) chunks.push_back(static_cast<std::uint8_t>(length >> s));
        // The CRC covers type and data but not the length before them, so the type's place is
        // noted. It is an index, as the vector may move its storage while it grows.
        const std::size_t typeAt = chunks.size();
        chunks.insert(chunks.end(), {'t', 'E', 'X', 't'});
        chunks.insert(chunks.end(), t.keyword.begin(), t.keyword.end());
        chunks.push_back(0);
        chunks.insert(chunks.end(), t.text.begin(), t.text.end());
        const std::uint32_t crc = ChunkCrc(chunks.data() + typeAt, chunks.size() - typeAt);
        for (int s = 24; s >= 0; s -= 8) chunks.push_back(static_cast<std::uint8_t>(crc >> s));
    }
    // 8 bytes of signature plus IHDR's 4 length, 4 type, 13 data and 4 CRC make 33. The type
    // checked below therefore starts at 8 + 4 = 12.
    constexpr std::size_t kAfterHeader = 33;
    if (encoded.size() < kAfterHeader || std::memcmp(encoded.data() + 12, "IHDR", 4) != 0) {
        why = "the encoder wrote no header first";
        return false;
    }
    // One insertion keeps the texts in the caller's order and ahead of the image data, where
    // ReadPngHeader looks for them.
    encoded.insert(encoded.begin() + kAfterHeader, chunks.begin(), chunks.end());
    return true;
}
#else
bool Encode(int width, int height, std::span<const std::uint8_t> rgb,
            const std::vector<PngText>& texts, int threads, std::vector<std::uint8_t>& encoded,
            std::string& why) {
    // The span's length is dropped here; WritePngFile has already made sure it is exactly width *
    // height * 3.
    return png::EncodeRgb(width, height, rgb.data(), texts, threads, encoded, why);
}
#endif

}  // namespace

// width, height and rgba are set only on Ok. Missing is for a file that cannot be found or opened,
// Refused for admit's no, and Invalid for the rest, running out of memory included.
PngReadStatus ReadPngFile(const std::filesystem::path& file, int& width, int& height,
                          std::vector<std::uint8_t>& rgba, std::string* error,
                          const PngAdmit& admit) {
    try {
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::status(file, ec);
        if (!std::filesystem::exists(status)) {
            SetError(error, "cannot open " + Utf8(file) + ": no such file");
            return PngReadStatus::Missing;
        }
        // A folder, device or pipe may never end or hold anything a picture could be.
        if (!std::filesystem::is_regular_file(status)) {
            SetError(error, "cannot read " + Utf8(file) +
                                ": it is not a regular file (a folder or device), so no picture");
            return PngReadStatus::Invalid;
        }
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        if (ec) {
            SetError(error, "cannot open " + Utf8(file));
            return PngReadStatus::Missing;
        }
        // Has to come before the buffer below, which is allocated at the file's full size.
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
        // A file that shrank since its size was asked yields fewer bytes; cutting the buffer keeps
        // the unread zeros from the decoder.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        std::uint64_t declaredWidth = 0, declaredHeight = 0;
        std::string why;
        if (DeclaredSize(bytes, declaredWidth, declaredHeight)) {
            if (!SizeAllowed(declaredWidth, declaredHeight)) {
                SetError(error, SizeRefusal(file, declaredWidth, declaredHeight));
                return PngReadStatus::Invalid;
            }
            // An empty admit lets the picture through. It is told the decoded size at four bytes a
            // pixel, so 640x480 asks for 1228800, and it is asked only after the limits have
            // bounded that number.
            if (admit && !admit(declaredWidth * declaredHeight * 4, why)) {
                SetError(error, Utf8(file) + ": " + why);
                return PngReadStatus::Refused;
            }
        }
        png::Header header;
        // Decoded into a local, so a failure part way leaves the caller's rgba as it was.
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
                  std::span<const std::uint8_t> rgb, std::string* error,
                  const std::vector<PngText>& texts, int threads) {
    // Checked up front because the encoders write the texts as given.
    for (const PngText& t : texts)
        if (!KeywordAllowed(t.keyword) || t.text.find('\0') != std::string::npos) {
            SetError(error, "cannot write " + Utf8(file) + ": a text chunk's keyword or text " +
                                "is not one PNG allows");
            return false;
        }
    // The signs are tested before the casts, which would turn a negative side into a huge one. The
    // length must match exactly, 12 bytes for 2x2, since the encoder goes by width and height
    // alone.
    if (width < 1 || height < 1 || width > static_cast<int>(PNG_MAX_SIDE) ||
        height > static_cast<int>(PNG_MAX_SIDE) ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        SetError(error, "cannot write " + Utf8(file) + ": bad image size");
        return false;
    }
    try {
        std::vector<std::uint8_t> encoded;
        std::string why;
        if (!Encode(width, height, rgb, texts, threads, encoded, why)) {
            SetError(error, "cannot encode " + Utf8(file) + ": " + why);
            return false;
        }
        // Reached only with a complete encoding, so a failed one leaves an existing file
        // untouched. WriteFileReplacing sets its own error.
        return WriteFileReplacing(file, encoded.data(), encoded.size(), error);
    } catch (const std::bad_alloc&) {
        SetError(error, "cannot encode " + Utf8(file) + ": out of memory");
        return false;
    }
}

// Walks the chunks up to the image data and decodes no pixels. The size is reported as declared,
// not held to the limits ReadPngFile applies. On failure info may already hold what was read
// before it.
bool ReadPngHeader(const std::filesystem::path& file, PngHeaderInfo& info, std::string* error) {
    info = {};
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!std::filesystem::is_regular_file(status)) {
        SetError(error, "cannot open " + Utf8(file) +
                            (std::filesystem::exists(status) ? ": it is not a regular file"
                                                             : ": no such file"));
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    const auto fail = [&](const std::string& why) {
        SetError(error, Utf8(file) + " is not a readable PNG: " + why);
        return false;
    };
    const auto read = [&](unsigned char* into, std::size_t n) {
        in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(n));
        // Comparing the count makes a partly filled buffer a failure, so no caller goes on with
        // leftover bytes.
        return static_cast<std::size_t>(in.gcount()) == n;
    };
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char start[8];
    if (!in || !read(start, 8) || std::memcmp(start, kSignature, 8) != 0)
        return fail("no PNG signature");
    // A text chunk longer than this is no header's and is passed over.
    constexpr std::uint32_t kLongestText = 1u << 16;
    std::vector<unsigned char> chunk;
    for (bool first = true;; first = false) {
        unsigned char head[8];
        if (!read(head, 8)) {
            if (first) return fail("no header");
            return true;  // the header's part ends with the file
        }
        const std::uint32_t length = Be32(head);
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        if (length > 0x7FFFFFFFu) return fail("a chunk's length past 2^31");
        // The comparison refuses two cases at once: another chunk in first place, and a second
        // IHDR later on.
        if (first != (type == "IHDR") || (first && length != 13))
            return fail("the header is not the first chunk");
        // Stops at the first image data, so texts stored after it are not collected.
        if (type == "IDAT" || type == "IEND") return true;
        if (type != "IHDR" && (type != "tEXt" || length > kLongestText)) {
            // Skips the data and its 4 CRC bytes, unchecked. Should this land past the end of the
            // file, the next read comes up short and the loop ends there with true.
            in.seekg(static_cast<std::streamoff>(length) + 4, std::ios::cur);
            if (!in) return true;
            continue;
        }
        // Type, data and CRC share one buffer because the CRC runs over type and data together.
        // For IHDR that is 4 + 13 + 4 = 21 bytes, with the stored CRC at offset 17.
        chunk.assign(head + 4, head + 8);
        chunk.resize(4 + static_cast<std::size_t>(length) + 4);
        if (!read(chunk.data() + 4, chunk.size() - 4)) return fail(type + " chunk cut short");
        if (ChunkCrc(chunk.data(), 4 + length) != Be32(chunk.data() + 4 + length))
            return fail(type + " chunk fails its CRC");
        const unsigned char* data = chunk.data() + 4;
        if (type == "IHDR") {
            // Only the first 8 of the 13 data bytes are used; the rest are covered by the CRC but
            // not interpreted.
            info.width = Be32(data);
            info.height = Be32(data + 4);
            continue;
        }
        const auto* end = data + length;
        // The first zero ends the keyword. If it is also the last byte, the text is empty, which
        // is accepted.
        const auto* nul = std::find(data, end, 0);
        if (nul == end) return fail("a text chunk without its keyword's end");
        info.texts.push_back({std::string(data, nul), std::string(nul + 1, end)});
    }
}

}  // namespace io
