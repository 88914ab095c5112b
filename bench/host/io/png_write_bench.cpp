// Writing a 1920 x 1080 picture (encoded, written, synced and renamed into place) on 1 to 8
// threads; the bytes are the same on each, so only the time differs.
#include <hostapp/io/png_file.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Smooth gradients with a speckle, about as compressible as a render.
std::vector<std::uint8_t> Picture(int width, int height) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            const std::uint32_t speckle = (static_cast<std::uint32_t>(x) * 73856093u ^
                                           static_cast<std::uint32_t>(y) * 19349663u) >>
                                          29;
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height + speckle);
            p[2] = static_cast<std::uint8_t>(128 + speckle);
        }
    return rgb;
}

void BM_WritePng(benchmark::State& state) {
    constexpr int kWidth = 1920, kHeight = 1080;
    const std::vector<std::uint8_t> rgb = Picture(kWidth, kHeight);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "drox_bench_png_write.png";
    std::string error;
    for (auto _ : state) {
        if (!io::WritePngFile(file, kWidth, kHeight, rgb, &error, {},
                              static_cast<int>(state.range(0)))) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
}
BENCHMARK(BM_WritePng)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
