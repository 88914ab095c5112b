// panel --font on every platform: a missing or broken font file is refused the same way
// (one line, status 1, no picture), and a sound one is drawn with, not ignored.
#include <fstream>

#include "plughost_runner.h"
#include "png_scratch_dir.h"
#include "tiny_font.h"

namespace fs = std::filesystem;

namespace {

class PanelFont : public PngScratchDir {
protected:
    std::string Write(const char* name, const std::vector<std::uint8_t>& bytes) const {
        const fs::path file = dir_ / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
    std::string Out() const { return (dir_ / "x.png").string(); }
};

// Fonts the build machine has, as this build's programs name them.
std::string SystemFont(const char* file) {
#if defined(_WIN32)
    return std::string("Z:") + file;  // Wine shows the build machine's files as drive Z:
#else
    return file;
#endif
}

}  // namespace

TEST_F(PanelFont, AMissingOrBrokenFontIsRefusedAlike) {
    TinyFont inverted;
    TinyFont::Set16(inverted.bytes, inverted.Table("glyf") + 8, static_cast<std::uint16_t>(-100));
    const struct {
        std::string font;
        const char* says;
    } cases[] = {
        {(dir_ / "nosuch.ttf").string(), "cannot read the font "},
        {Write("inverted.ttf", inverted.bytes), "glyf: glyph 1's box is inverted"},
        {Write("words.ttf", std::vector<std::uint8_t>(2000, 'x')), "no TrueType font"},
    };
    for (const auto& c : cases) {
        const PlughostOutcome r = Plughost({"panel", "Grainfield", "--font", c.font, "-o", Out()});
        EXPECT_EQ(r.status, 1) << c.font << r.err;
        EXPECT_EQ(r.err.rfind("plughost panel: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.ErrLines(), 1) << r.err;
        EXPECT_FALSE(fs::exists(Out())) << c.font;
    }
}

TEST_F(PanelFont, TheGivenFontIsTheOneDrawnWith) {
    const std::string fonts[] = {SystemFont("/usr/share/wine/fonts/tahoma.ttf"),
                                 SystemFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")};
    for (const std::string& f : fonts)
        if (!fs::exists(f)) GTEST_SKIP() << "no " << f << " on this machine";
    std::vector<Picture> pictures;
    for (const std::string& f : fonts) {
        const PlughostOutcome r = Plughost({"panel", "Grainfield", "--font", f, "-o", Out()});
        ASSERT_EQ(r.status, 0) << f << r.err;
        pictures.push_back(ReadPicture(Out()));
        ASSERT_GT(pictures.back().width, 0) << f;
    }
    EXPECT_NE(pictures[0].rgba, pictures[1].rgba);
}
