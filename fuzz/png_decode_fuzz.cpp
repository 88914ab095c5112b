// libFuzzer target: any byte string read as a PNG file through the host's reader, the
// decoder the Windows build runs as well. A file may be refused in one line; nothing else
// may happen to it, and a picture read has the size it declares.
#include <hostapp/io/png_file.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/drox_png_fuzz_" + std::to_string(getpid()) + ".png";
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    const io::PngReadStatus status = io::ReadPngFile(path, width, height, rgba, &error);
    if (status == io::PngReadStatus::Ok) {
        if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
            std::abort();
    } else if (error.empty() || error.find('\n') != std::string::npos) {
        std::abort();
    }
    return 0;
}
