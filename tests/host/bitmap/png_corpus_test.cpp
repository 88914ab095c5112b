// Every generated PNG gives one outcome on every platform: the same pixels (by hash) or the
// same refusal. The outcomes are kept in png_corpus_outcomes.txt, which the native and the
// Windows builds both match, file by file; a few cases are also checked by their meaning.
#include "png_corpus.h"
#include "png_scratch_dir.h"

#include <hostapp/io/png_file.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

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
            o.text = "pixels " + std::to_string(o.width) + "x" + std::to_string(o.height) + " " +
                     Hash(o.rgba);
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

}  // namespace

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
        {"rgb8", "rgb8_bad_adler"},
        {"rgb8", "rgb8_no_adler"},
        {"rgb8", "rgb8_bytes_after_iend"},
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
