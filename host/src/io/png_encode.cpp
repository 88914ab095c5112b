// The Windows build writes through stb_image_write (png_file.cpp): it has no zlib.
#if !defined(DROX_PNG_STB)
#include "png_encode.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

namespace io::png {

namespace {

constexpr std::size_t kBandBytes = std::size_t{64} << 10;
// CMF and FLG of a zlib stream with a 32 KiB window, as zlib marks a run-length stream.
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};

void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

std::uint32_t Crc(std::uint32_t crc, const void* bytes, std::size_t size) {
    // zlib answers 0 for no buffer, which would restart the CRC.
    if (size == 0) return crc;
    return static_cast<std::uint32_t>(crc32_z(crc, static_cast<const Bytef*>(bytes), size));
}

void AppendChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data,
                 std::size_t size) {
    PutBe32(out, static_cast<std::uint32_t>(size));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    PutBe32(out, Crc(Crc(0, type, 4), data, size));
}

// One band's part of the image data: where its deflated bytes lie in its thread's output
// (the zlib header before the first band's), the CRC so far of its IDAT chunk, and the
// Adler-32 of its filtered rows.
struct Band {
    int thread = -1;
    std::size_t at = 0, size = 0;
    std::uint32_t crc = 0;
    uLong adler = 0;
    std::size_t filteredSize = 0;
};

// One thread's deflater, filter buffer and output, kept from band to band: fresh buffers
// for each band cost more in page faults than the deflating.
class BandEncoder {
public:
    BandEncoder() = default;
    ~BandEncoder() {
        if (ready_) deflateEnd(&zs_);
    }
    BandEncoder(const BandEncoder&) = delete;
    BandEncoder& operator=(const BandEncoder&) = delete;

    std::vector<std::uint8_t> out;

    bool Encode(const std::uint8_t* rgb, int width, int firstRow, int endRow, bool first, bool last,
                Band& band) {
        if (!ready_) {
            if (deflateInit2(&zs_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_RLE) != Z_OK)
                return false;
            ready_ = true;
        } else if (deflateReset(&zs_) != Z_OK) {
            return false;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
        filtered_.resize(static_cast<std::size_t>(endRow - firstRow) * (rowBytes + 1));
        std::uint8_t* f = filtered_.data();
        for (int y = firstRow; y < endRow; ++y) {
            const std::uint8_t* row = rgb + static_cast<std::size_t>(y) * rowBytes;
            *f++ = 1;  // Sub: each byte less the one a pixel to its left
            for (std::size_t i = 0; i < 3; ++i) *f++ = row[i];
            for (std::size_t i = 3; i < rowBytes; ++i)
                *f++ = static_cast<std::uint8_t>(row[i] - row[i - 3]);
        }
        band.filteredSize = filtered_.size();
        band.adler = adler32_z(adler32_z(0, Z_NULL, 0), filtered_.data(), filtered_.size());

        band.at = out.size();
        if (first) out.insert(out.end(), kZlibHeader, kZlibHeader + 2);
        std::size_t used = out.size();
        out.resize(used + deflateBound(&zs_, static_cast<uLong>(filtered_.size())) + 64);
        zs_.next_in = filtered_.data();
        zs_.avail_in = static_cast<uInt>(filtered_.size());
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            if (used == out.size()) out.resize(out.size() * 2);
            zs_.next_out = out.data() + used;
            zs_.avail_out = static_cast<uInt>(out.size() - used);
            const int result = deflate(&zs_, flush);
            used = out.size() - zs_.avail_out;
            if (result == Z_STREAM_ERROR) return false;
            // A flush is complete once deflate leaves room over; the last band once it ends.
            if (last ? result == Z_STREAM_END : zs_.avail_in == 0 && zs_.avail_out != 0) break;
        }
        out.resize(used);
        band.size = used - band.at;
        band.crc = Crc(Crc(0, "IDAT", 4), out.data() + band.at, band.size);
        return true;
    }

private:
    z_stream zs_{};
    bool ready_ = false;
    std::vector<std::uint8_t> filtered_;
};

// Runs work(thread, i) for i in [0, count) on up to `threads` threads, the caller's among
// them (thread 0); fewer when the system gives no more.
template <class Work>
void ForEachBand(int count, int threads, const Work& work) {
    std::atomic<int> next{0};
    const auto run = [&](int thread) {
        for (int i = next++; i < count; i = next++) work(thread, i);
    };
    std::vector<std::thread> pool;
    const int helpers = std::min(threads, count) - 1;
    for (int i = 0; i < helpers; ++i) {
        try {
            pool.emplace_back(run, i + 1);
        } catch (const std::system_error&) {
            break;
        }
    }
    run(0);
    for (std::thread& t : pool) t.join();
}

}  // namespace

int BandRows(int width) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3 + 1;
    return static_cast<int>(std::max<std::size_t>(1, kBandBytes / rowBytes));
}

bool EncodeRgb(int width, int height, const std::uint8_t* rgb, const std::vector<PngText>& texts,
               int threads, std::vector<std::uint8_t>& encoded, std::string& why) {
    const int rowsPerBand = BandRows(width);
    const int count = (height + rowsPerBand - 1) / rowsPerBand;
    std::vector<Band> bands(static_cast<std::size_t>(count));
    const int workers = std::clamp(threads, 1, count);
    std::vector<BandEncoder> encoders(static_cast<std::size_t>(workers));
    std::atomic<bool> failed{false};
    ForEachBand(count, workers, [&](int thread, int i) {
        Band& band = bands[static_cast<std::size_t>(i)];
        BandEncoder& encoder = encoders[static_cast<std::size_t>(thread)];
        const int firstRow = i * rowsPerBand;
        band.thread = thread;
        try {
            if (!encoder.Encode(rgb, width, firstRow, std::min(firstRow + rowsPerBand, height),
                                i == 0, i == count - 1, band))
                failed = true;
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    });
    if (failed) {
        why = "out of memory";
        return false;
    }

    uLong adler = bands[0].adler;
    std::size_t size = 64;
    for (std::size_t i = 1; i < bands.size(); ++i)
        adler = adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(bands[i].filteredSize));
    for (const Band& b : bands) size += b.size + 12;
    for (const PngText& t : texts) size += t.keyword.size() + t.text.size() + 13;

    encoded.clear();
    encoded.reserve(size + 4);
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    encoded.assign(kSignature, kSignature + 8);
    std::vector<std::uint8_t> header;
    PutBe32(header, static_cast<std::uint32_t>(width));
    PutBe32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no interlace
    AppendChunk(encoded, "IHDR", header.data(), header.size());
    const std::uint8_t perceptual = 0;
    AppendChunk(encoded, "sRGB", &perceptual, 1);
    for (const PngText& t : texts) {
        std::vector<std::uint8_t> data(t.keyword.begin(), t.keyword.end());
        data.push_back(0);
        data.insert(data.end(), t.text.begin(), t.text.end());
        AppendChunk(encoded, "tEXt", data.data(), data.size());
    }
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const Band& b = bands[i];
        std::uint32_t crc = b.crc;
        const bool last = i + 1 == bands.size();
        std::uint8_t check[4];
        for (int k = 0; k < 4; ++k) check[k] = static_cast<std::uint8_t>(adler >> (24 - 8 * k));
        if (last) crc = Crc(crc, check, 4);
        PutBe32(encoded, static_cast<std::uint32_t>(b.size + (last ? 4 : 0)));
        encoded.insert(encoded.end(), {'I', 'D', 'A', 'T'});
        const std::uint8_t* data = encoders[static_cast<std::size_t>(b.thread)].out.data() + b.at;
        encoded.insert(encoded.end(), data, data + b.size);
        if (last) encoded.insert(encoded.end(), check, check + 4);
        PutBe32(encoded, crc);
    }
    AppendChunk(encoded, "IEND", nullptr, 0);
    return true;
}

}  // namespace io::png
#endif
