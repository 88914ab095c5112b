// Every generated PNG gives one outcome on every platform: the same pixels (by hash) or the
// same refusal. The outcomes are kept in png_corpus_outcomes.txt, which the native and the
// Windows builds both match, file by file; a few cases are also checked by their meaning.
#include "png_corpus.h"
#include "png_scratch_dir.h"

#include <hostapp/io/png_file.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#if defined(DROX_PNG_ORACLE)
#include <png.h>

#include <csetjmp>
#include <cstring>
#endif

namespace fs = std::filesystem;

namespace {

struct Outcome {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::string text;  // "pixels WxH HASH" or "refused REASON"
};

std::string Hash(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    std::ostringstream s;
    s << std::hex << h;
    return s.str();
}

std::string PixelsText(std::uint32_t width, std::uint32_t height,
                       const std::vector<std::uint8_t>& rgba) {
    return "pixels " + std::to_string(width) + "x" + std::to_string(height) + " " + Hash(rgba);
}

class PngCorpus : public PngScratchDir {
protected:
    Outcome Decode(const png_corpus::Case& c) {
        const fs::path file = dir_ / (c.name + ".png");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        Outcome o;
        std::string error;
        o.ok = io::ReadPngFile(file, o.width, o.height, o.rgba, &error) == io::PngReadStatus::Ok;
        if (o.ok) {
            o.text = PixelsText(static_cast<std::uint32_t>(o.width),
                                static_cast<std::uint32_t>(o.height), o.rgba);
        } else {
            // The reason without the scratch folder's name.
            const std::string name = file.string();
            for (std::size_t at; (at = error.find(name)) != std::string::npos;)
                error.replace(at, name.size(), c.name + ".png");
            o.text = "refused " + error;
        }
        return o;
    }
};

std::map<std::string, std::string> ReadTable(const char* path) {
    std::map<std::string, std::string> table;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto colon = line.find(": ");
        if (colon != std::string::npos) table[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return table;
}

#if defined(DROX_PNG_ORACLE)
// libpng's reading of a file, as strict as it can be made (benign errors and bad CRCs in any
// chunk are errors) and with the pixels converted as our decoder promises: every sample
// expanded to 8 bits and RGBA, 16-bit samples cut to their high byte, gamma ignored, and
// palette indices past the palette opaque black (its palette is zeroed past its colours).
struct LibpngReading {
    bool ok = false;
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::string why;
};

struct MemorySource {
    const std::uint8_t* data;
    std::size_t size, at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (n > source->size - source->at) png_error(png, "the file ends");
    std::memcpy(out, source->data + source->at, n);
    source->at += n;
}

void OnError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// libpng's errors jump back into here, so it makes nothing that would need destroying.
bool ReadWithLibpng(png_structp png, png_infop info, LibpngReading& r,
                    std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_benign_errors(png, 0);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_check_for_invalid_index(png, 0);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    r.width = png_get_image_width(png, info);
    r.height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{r.width} * 4)
        png_error(png, "the rows are not 8-bit RGBA after the conversions");
    r.rgba.resize(std::size_t{r.width} * r.height * 4);
    rows.resize(r.height);
    for (std::uint32_t y = 0; y < r.height; ++y) rows[y] = &r.rgba[std::size_t{y} * r.width * 4];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

LibpngReading ReadWithLibpng(const png_corpus::Bytes& bytes) {
    LibpngReading r;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.why, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        r.why = "out of memory";
        return r;
    }
    MemorySource source{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png, &source, ReadFromMemory);
    std::vector<png_bytep> rows;
    r.ok = ReadWithLibpng(png, info, r, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return r;
}
#endif

}  // namespace

#if defined(DROX_PNG_ORACLE)
// The kept outcomes are not the decoder's word alone: libpng reads each file to the same
// pixels, or refuses it too (for its own reason).
TEST(PngCorpusOracle, EveryKeptOutcomeIsLibpngs) {
    const auto kept = ReadTable(DROX_PNG_OUTCOMES);
    for (const png_corpus::Case& c : png_corpus::Cases()) {
        const LibpngReading libpng = ReadWithLibpng(c.bytes);
        const auto it = kept.find(c.name);
        ASSERT_TRUE(it != kept.end()) << c.name;
        const bool refused = it->second.rfind("refused ", 0) == 0;
        EXPECT_EQ(refused, !libpng.ok) << c.name << "\n  kept:   " << it->second
                                       << "\n  libpng: " << (libpng.ok ? "pixels" : libpng.why);
        if (!refused && libpng.ok) {
            EXPECT_EQ(it->second, PixelsText(libpng.width, libpng.height, libpng.rgba))
                << c.name << ": libpng reads other pixels";
        }
    }
}
#endif

TEST_F(PngCorpus, EveryFileGivesTheKeptOutcome) {
    const auto kept = ReadTable(DROX_PNG_OUTCOMES);
    std::map<std::string, Outcome> got;
    std::ostringstream table;
    for (const png_corpus::Case& c : png_corpus::Cases()) {
        Outcome o = Decode(c);
        table << c.name << ": " << o.text << "\n";
        const auto it = kept.find(c.name);
        EXPECT_TRUE(it != kept.end() && it->second == o.text)
            << c.name << "\n  now:  " << o.text
            << "\n  kept: " << (it == kept.end() ? std::string("(none)") : it->second);
        got[c.name] = std::move(o);
    }
    EXPECT_EQ(kept.size(), got.size()) << "cases kept that are no longer generated";
    if (HasFailure()) std::ofstream("png_corpus_outcomes.now.txt") << table.str();

    // The decisions, by meaning. Plain and interlaced forms of a picture, and files that
    // differ in chunks that carry no pixels, give the same pixels.
    const std::pair<const char*, const char*> same[] = {
        {"rgb8", "interlaced_rgb8"},
        {"rgba8", "interlaced_rgba8"},
        {"grey1_13x9", "interlaced_grey1_13x9"},
        {"grey_alpha16", "interlaced_grey_alpha16"},
        {"palette_trns", "interlaced_palette_trns"},
        {"rgb8", "rgb8_gamma_and_text"},
        {"rgb8", "rgb8_fixed_huffman"},
        {"rgb8", "rgb8_idat_split_empty_first"},
        {"rgb8", "rgb8_bytes_after_iend"},
        {"grey8_trns", "grey8_trns_key_past_the_depth"},
        {"grey4_trns", "grey4_trns_key_past_the_depth"},
        {"rgb8_trns", "rgb8_trns_key_past_the_depth"},
    };
    for (const auto& [a, b] : same) {
        ASSERT_TRUE(got[a].ok && got[b].ok) << a << ", " << b;
        EXPECT_EQ(got[a].rgba, got[b].rgba) << a << " and " << b;
    }
    // 16-bit samples keep their high byte.
    const png_corpus::Image grey16 = png_corpus::Pattern(7, 3, 16, 0);
    ASSERT_TRUE(got["grey16"].ok);
    for (std::size_t i = 0; i < grey16.samples.size(); ++i)
        ASSERT_EQ(got["grey16"].rgba[i * 4], grey16.samples[i] >> 8) << "pixel " << i;
    // Indices past the palette are opaque black; those within it keep their colour.
    const png_corpus::Image far = png_corpus::Pattern(6, 3, 8, 3, 200);
    const png_corpus::Bytes palette = png_corpus::Palette(4);
    ASSERT_TRUE(got["palette_index_past_palette"].ok);
    for (std::size_t i = 0; i < far.samples.size(); ++i) {
        const unsigned index = far.samples[i];
        const std::uint8_t* p = &got["palette_index_past_palette"].rgba[i * 4];
        const std::uint8_t want[4] = {index < 4 ? palette[index * 3] : std::uint8_t{0},
                                      index < 4 ? palette[index * 3 + 1] : std::uint8_t{0},
                                      index < 4 ? palette[index * 3 + 2] : std::uint8_t{0}, 255};
        EXPECT_EQ(std::vector<std::uint8_t>(p, p + 4), std::vector<std::uint8_t>(want, want + 4))
            << "index " << index;
    }
    // Every damaged file is refused with a reason.
    for (const auto& [name, o] : got) {
        if (!o.ok) {
            EXPECT_GT(o.text.size(), std::string("refused ").size() + name.size()) << name;
        }
    }
}

// The writer deflates bands of rows on several threads: pictures of one band, of a band and
// a row, of whole bands, and of one-row bands (the widest) read back as written, by this
// decoder and, natively, by libpng, and their bytes are the same for every thread count.
TEST_F(PngCorpus, WrittenFilesReadBackAndKeepTheirBytesOnAnyThreadCount) {
    struct Case {
        int width, height;
    };
    const Case cases[] = {{1, 1},    {40, 30},   {97, 224}, {97, 225},
                          {97, 448}, {97, 1000}, {16384, 5}};
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(c.width) * c.height * 3);
        for (std::size_t i = 0; i < rgb.size(); ++i) {
            // Runs, for the run-length deflate, broken by noise.
            std::uint32_t h = static_cast<std::uint32_t>(i / 12) * 2654435761u;
            h ^= h >> 15;
            rgb[i] = (h & 3) == 0 ? static_cast<std::uint8_t>(h >> 24) : std::uint8_t{90};
        }
        png_corpus::Bytes first;
        for (const int threads : {1, 2, 3, 8, 64}) {
            const fs::path file = dir_ / (name + ".png");
            std::string error;
            ASSERT_TRUE(io::WritePngFile(file, c.width, c.height, rgb, &error, {}, threads))
                << name << error;
            std::ifstream in(file, std::ios::binary);
            const png_corpus::Bytes bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
            if (threads == 1) first = bytes;
            EXPECT_EQ(bytes, first) << name << " on " << threads << " threads";
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        std::string error;
        ASSERT_EQ(io::ReadPngFile(dir_ / (name + ".png"), w, h, rgba, &error),
                  io::PngReadStatus::Ok)
            << name << error;
        ASSERT_EQ(rgba.size(), rgb.size() / 3 * 4) << name;
        std::vector<std::uint8_t> opaque;
        for (std::size_t p = 0; p < rgb.size() / 3; ++p) {
            opaque.insert(opaque.end(), rgb.begin() + static_cast<std::ptrdiff_t>(3 * p),
                          rgb.begin() + static_cast<std::ptrdiff_t>(3 * p + 3));
            opaque.push_back(255);
        }
        EXPECT_TRUE(rgba == opaque) << name << ": other pixels read back";
#if defined(DROX_PNG_ORACLE)
        const LibpngReading libpng = ReadWithLibpng(first);
        EXPECT_TRUE(libpng.ok) << name << ": " << libpng.why;
        EXPECT_TRUE(libpng.rgba == opaque) << name << ": libpng reads other pixels";
#endif
    }
}
