/*
 * Tests bitmap files through the layers that use them, from the PNG reader and writer up to
 * texture maps and saved scenes. The first four tests write a small picture into the scratch
 * folder and load it through a map or TheManager. They then change the file, the lookup point or
 * the map's owner and check pixels and result codes. Rows are written top first, while the map's v
 * coordinate runs upwards. The last two tests call the PNG writer and reader directly.
 */
#include <hostapp/core/ref_ptr.h>
#include <hostapp/core/class_directory.h>
#include <hostapp/io/png_file.h>
#include <hostapp/scenefile/scene_file.h>
#include <sdk/bitmap.h>
#include <test_shade_context.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "png_scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class BitmapFiles : public PngScratchDir {
protected:
    // A 2 x 2 picture: top row c0 c1, bottom row c2 c3.
    fs::path WriteQuad(const char* name, std::array<std::array<std::uint8_t, 3>, 4> c) {
        std::vector<std::uint8_t> rgb;
        for (auto& px : c) rgb.insert(rgb.end(), px.begin(), px.end());
        fs::path p = dir_ / name;
        std::string error;
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value; the path comes back even if writing failed.
        EXPECT_TRUE(io::WritePngFile(p, 2, 2, rgb, &error)) << error;
        return p;
    }
    static MSTR Name(const fs::path& p) { return MSTR::FromUTF8(p.string()); }
};

}  // namespace

TEST_F(BitmapFiles, ForcedReloadReplacesThePixelsInTheSameBitmapObject) {
    fs::path file = WriteQuad("a.png", {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}});
    RefPtr<BitmapTex> tex(NewDefaultBitmapTex());
    MSTR name = Name(file);
    tex->SetMapName(name.data());
    Bitmap* bm = tex->GetBitmap(0);
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->Width(), 2);
    EXPECT_EQ(bm->GetPixel(0, 0), AColor(1, 0, 0, 1));

    WriteQuad("a.png", {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 20, 30}}});
    // The copied info still names a.png, so both reloads below are aimed at the overwritten file,
    // first without and then with the flag.
    BitmapInfo copy(bm->Info());
    EXPECT_EQ(bm->Manager()->LoadInto(&copy, &bm, FALSE), BMMRES_SUCCESS);
    EXPECT_EQ(bm->GetPixel(0, 0), AColor(1, 0, 0, 1)) << "without the flag the pixels stay";
    EXPECT_EQ(bm->Manager()->LoadInto(&copy, &bm, TRUE), BMMRES_SUCCESS);
    // bm is passed by address and could have been swapped; equality with the map's bitmap shows
    // that the same object got the new pixels.
    EXPECT_EQ(bm, tex->GetBitmap(0));
    EXPECT_EQ(bm->GetPixel(0, 0), AColor(0, 0, 0, 1));
    AColor px = bm->GetPixel(1, 1);
    EXPECT_NEAR(px.r, 10.0f / 255, 1e-6f);
    EXPECT_NEAR(px.g, 20.0f / 255, 1e-6f);
    EXPECT_NEAR(px.b, 30.0f / 255, 1e-6f);
}

TEST_F(BitmapFiles, FailedReloadsAnswerACodeAndKeepThePixels) {
    fs::path file = WriteQuad("b.png", {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}});
    BitmapInfo bi(Name(file).data());
    BMMRES status = 99;
    Bitmap* bm = TheManager->Load(&bi, &status);
    ASSERT_EQ(status, BMMRES_SUCCESS);
    ASSERT_NE(bm, nullptr);
    const std::vector<std::uint8_t> before = bm->Pixels();

    std::vector<char> png;
    {
        // The block closes the reader before the loop removes the file, which Windows would refuse
        // while it is open.
        std::ifstream in(file, std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    struct Case {
        const char* what;
        std::string bytes;  // empty: the file is removed
        BMMRES expected;
    } cases[] = {
        {"missing", "", BMMRES_FILENOTFOUND},
        {"not a png", "hello, this is text", BMMRES_INVALIDFORMAT},
        {"truncated", std::string(png.begin(), png.begin() + static_cast<long>(png.size() / 2)),
         BMMRES_INVALIDFORMAT},
    };
    for (const Case& c : cases) {
        fs::remove(file);
        // The temporary stream is flushed and closed at the end of this statement, before LoadInto
        // opens the file. For empty bytes nothing is written and the file stays missing.
        if (!c.bytes.empty()) std::ofstream(file, std::ios::binary) << c.bytes;
        EXPECT_EQ(bm->Manager()->LoadInto(&bi, &bm, TRUE), c.expected) << c.what;
        EXPECT_EQ(bm->Pixels(), before) << c.what;
    }
    BitmapInfo none;
    EXPECT_EQ(TheManager->LoadInto(&none, &bm, TRUE), BMMRES_BADARGUMENT);
    EXPECT_EQ(TheManager->LoadInto(nullptr, &bm, TRUE), BMMRES_BADARGUMENT);
    // This bitmap came straight from TheManager, so the test deletes it; one got from a map is
    // left to the map.
    bm->DeleteThis();

    RefPtr<BitmapTex> tex(NewDefaultBitmapTex());
    tex->SetMapName(_M("/no/such/file.png"));
    EXPECT_EQ(tex->GetBitmap(0), nullptr);
    EXPECT_EQ(tex->LastLoadResult(), BMMRES_FILENOTFOUND);
    TestShadeContext sc;
    EXPECT_EQ(tex->EvalColor(sc), AColor(0, 0, 0, 0));
}

TEST_F(BitmapFiles, MapShowsTheBitmapOnChannelOneAndRepeatsIt) {
    fs::path file = WriteQuad("c.png", {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}});
    RefPtr<BitmapTex> tex(NewDefaultBitmapTex());
    tex->SetMapName(Name(file).data(), false);
    Interval valid = FOREVER;
    tex->Update(0, valid);
    TestShadeContext sc;
    // Pixel centres of the 2 x 2 picture lie at 0.25 and 0.75, and v grows upwards. The fourth
    // point wraps from 1.75, -0.75 to 0.75, 0.25, the white bottom right pixel; the last lies
    // halfway between red and green and gives half of each.
    struct Case {
        Point3 uvw;
        AColor expected;
    } cases[] = {
        {{0.25f, 0.75f, 0}, AColor(1, 0, 0, 1)},   // top left
        {{0.75f, 0.75f, 0}, AColor(0, 1, 0, 1)},   // top right
        {{0.25f, 0.25f, 0}, AColor(0, 0, 1, 1)},   // bottom left
        {{1.75f, -0.75f, 0}, AColor(1, 1, 1, 1)},  // bottom right, one tile over
        {{0.5f, 0.75f, 0}, AColor(0.5f, 0.5f, 0, 1)},
    };
    for (const Case& c : cases) {
        sc.uvw[1] = c.uvw;
        // This is the red top left pixel, so reading channel 0 by mistake would give red in all
        // five cases and fail the four that expect another colour.
        sc.uvw[0] = Point3(0.25f, 0.75f, 0);  // channel 0 must not be used
        EXPECT_EQ(tex->EvalColor(sc), c.expected) << c.uvw.x << "," << c.uvw.y;
        // Its mono value is the colour's mean, as for every map that leaves it alone.
        EXPECT_EQ(tex->EvalMono(sc), (c.expected.r + c.expected.g + c.expected.b) / 3.0f);
    }
}

TEST_F(BitmapFiles, SceneFileKeepsTheFileName) {
    RegisterClassDesc(GetBitmapTexDesc());
    fs::path file = WriteQuad("d.png", {{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}}});
    RefPtr<BitmapTex> tex(NewDefaultBitmapTex());
    tex->SetMapName(Name(file).data());
    tex->SetName(_M("wall"));
    SceneSaveResult saved = SaveScene({tex.get()});
    ASSERT_TRUE(saved.ok) << saved.error;
    // Drops the original before loading, so what is checked must come from the saved bytes and the
    // file on disk.
    tex.reset();
    SceneLoadResult loaded = LoadScene(saved.bytes);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(loaded.roots.size(), 1u);
    ASSERT_NE(loaded.roots[0], nullptr);
    ASSERT_EQ(loaded.roots[0]->ClassID(), BMTEX_CLASS_ID);
    auto* back = static_cast<BitmapTex*>(loaded.roots[0]);
    EXPECT_EQ(MSTR(back->GetMapName()), Name(file));
    EXPECT_EQ(back->GetName(), MSTR(_M("wall")));
    Interval valid = FOREVER;
    back->Update(0, valid);
    ASSERT_NE(back->GetBitmap(0), nullptr);
    EXPECT_NEAR(back->GetBitmap(0)->GetPixel(0, 0).g, 9.0f / 255, 1e-6f);
}

TEST_F(BitmapFiles, PngWriteThatCannotCompleteLeavesNoFile) {
    // Twelve bytes fit 2 x 2 pixels of three channels; the 3 x 2 call below would need 18.
    std::vector<std::uint8_t> rgb(12, 7);
    std::string error;
    fs::path target = dir_ / "missing_dir" / "x.png";
    EXPECT_FALSE(io::WritePngFile(target, 2, 2, rgb, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(io::WritePngFile(dir_ / "y.png", 3, 2, rgb, &error))
        << "size does not match the pixels";
    // Also rules out a partial file under another name and a missing_dir created on the way.
    EXPECT_TRUE(fs::is_empty(dir_));
}

// Every byte value, pictures one pixel wide or high, long runs and rows whose differences
// from pixel to pixel wrap around 255 read back as written.
TEST_F(BitmapFiles, PngFilesReadBackTheBytesWritten) {
    struct Case {
        const char* name;
        int width, height;
        std::uint8_t (*byte)(int x, int y, int channel);
    };
    // In the long row x * 7 passes 255 at x = 37, where 259 is stored as 3. The stripes step
    // between 0 and 255, and modulo 256 a step of -255 is 1.
    const Case cases[] = {
        {"one pixel", 1, 1, [](int, int, int c) { return static_cast<std::uint8_t>(200 + c); }},
        {"one column", 1, 9,
         [](int, int y, int c) { return static_cast<std::uint8_t>(y * 31 + c); }},
        {"one long row", 1000, 1,
         [](int x, int, int c) { return static_cast<std::uint8_t>(x * 7 + c); }},
        {"a constant", 300, 40, [](int, int, int) { return std::uint8_t{128}; }},
        {"stripes wrapping", 33, 17,
         [](int x, int y, int c) { return static_cast<std::uint8_t>(((x + y + c) & 1) * 255); }},
        {"noise", 97, 61,
         [](int x, int y, int c) {
             std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^
                               static_cast<std::uint32_t>(y) * 19349663u ^
                               static_cast<std::uint32_t>(c) * 83492791u;
             h ^= h >> 13;
             h *= 0x5bd1e995u;
             return static_cast<std::uint8_t>(h >> 24);
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> rgb;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int ch = 0; ch < 3; ++ch) rgb.push_back(c.byte(x, y, ch));
        const fs::path file = dir_ / "round_trip.png";
        std::string error;
        ASSERT_TRUE(io::WritePngFile(file, c.width, c.height, rgb, &error)) << c.name << error;
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        ASSERT_EQ(io::ReadPngFile(file, w, h, rgba, &error), io::PngReadStatus::Ok)
            << c.name << error;
        ASSERT_EQ(w, c.width) << c.name;
        ASSERT_EQ(h, c.height) << c.name;
        std::vector<std::uint8_t> back;
        // The reader returns four bytes a pixel: the first three go into back for the comparison,
        // and the fourth must be 255 because the writer was given no alpha.
        for (size_t p = 0; p < rgba.size() / 4; ++p) {
            back.insert(back.end(), rgba.begin() + static_cast<std::ptrdiff_t>(4 * p),
                        rgba.begin() + static_cast<std::ptrdiff_t>(4 * p + 3));
            EXPECT_EQ(rgba[4 * p + 3], 255) << c.name;
        }
        EXPECT_EQ(back, rgb) << c.name;
    }
}
