// Decoded pictures shared by every bitmap that names the same file, known by its path, size
// and modification time (a file changed on disk is a new picture); each is freed with its
// last user. The pictures alive in one cache stay within a byte budget: a load that would
// pass it is refused, with the reason, from the file's header before anything is decoded.
// The host's bitmap manager holds the process's one cache, of BITMAP_DECODED_BUDGET bytes.
// Threads: any; one lock guards the table, never held while a file is decoded.
#pragma once
#include <sdk/export.h>
#include <hostapp/io/png_file.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class BitmapTex;

namespace bitmap {

inline constexpr std::uint64_t BITMAP_DECODED_BUDGET = std::uint64_t{512} << 20;  // 512 MiB

class HOST_APP_API PictureCache {
public:
    using Pixels = std::shared_ptr<const std::vector<std::uint8_t>>;
    struct Picture {
        io::PngReadStatus status = io::PngReadStatus::Missing;
        int width = 0, height = 0;
        Pixels rgba;      // width * height * 4 bytes when status is Ok
        std::string why;  // one line when it is not
    };

    explicit PictureCache(std::uint64_t budget);
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The file's picture, shared when it is alive already; reread decodes the file anyway
    // (a file rewritten within its clock's resolution keeps its size and time) and the
    // result replaces the shared one for later loads.
    Picture Load(const std::filesystem::path& file, bool reread = false);
    // Bytes of the pictures alive (and of loads under way).
    std::uint64_t LiveBytes() const;

private:
    struct State;  // known weakly to the pictures, which may outlive the cache
    std::shared_ptr<State> state_;
};

// The bitmap manager's cache: the bytes of its pictures alive now.
HOST_APP_API std::uint64_t DecodedBitmapBytes();
// The one-line reason the host's bitmap map last failed to load its file; empty otherwise.
HOST_APP_API std::string BitmapLoadReason(BitmapTex* map);

}  // namespace bitmap
