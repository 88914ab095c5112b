// Decoded pictures shared by file and kept within a budget: one picture per unchanged file
// however many bitmaps name it, freed with the last; a load past the budget refused from
// the header with the budget in the reason; many threads loading at once agree.
#include "png_scratch_dir.h"

#include <hostapp/bitmap/picture_cache.h>
#include <sdk/bitmap.h>

#include <gtest/gtest.h>

#include <thread>

namespace fs = std::filesystem;
using bitmap::PictureCache;
using io::PngReadStatus;

namespace {

class Pictures : public PngScratchDir {
protected:
    // A 4 x 4 picture (64 bytes decoded) of one grey.
    fs::path Write(const std::string& name, std::uint8_t grey) {
        const fs::path file = dir_ / name;
        // 48 bytes are 4 x 4 pixels of RGB; decoding adds alpha, which makes the 64 bytes the
        // tests count.
        EXPECT_TRUE(io::WritePngFile(file, 4, 4, std::vector<std::uint8_t>(48, grey), nullptr));
        return file;
    }
};

TEST_F(Pictures, OneFileIsOnePictureFreedWithItsLastUser) {
    PictureCache cache(1 << 20);
    const fs::path a = Write("a.png", 10);
    PictureCache::Picture first = cache.Load(a);
    // Another spelling of the same path must find the same picture, so the count stays at 64, not
    // 128.
    PictureCache::Picture second = cache.Load(dir_ / "." / "a.png");
    ASSERT_EQ(first.status, PngReadStatus::Ok) << first.why;
    EXPECT_EQ(first.rgba, second.rgba);
    EXPECT_EQ(cache.LiveBytes(), 64u);
    PictureCache::Picture again = cache.Load(a, true);
    EXPECT_NE(again.rgba, first.rgba) << "a reread decodes the file anew";
    EXPECT_EQ(cache.Load(a).rgba, again.rgba) << "and is what later loads share";
    // first and second still hold the old picture beside the reread one: 2 x 64.
    EXPECT_EQ(cache.LiveBytes(), 128u);
    first = second = again = {};
    EXPECT_EQ(cache.LiveBytes(), 0u);
}

TEST_F(Pictures, ALoadPastTheBudgetIsRefusedWithTheBudgetInTheReason) {
    // Two pictures take 128 of the 150 bytes; a third would make 192 and is refused. Once a is
    // dropped, 64 + 64 fits again.
    PictureCache cache(150);
    PictureCache::Picture a = cache.Load(Write("a.png", 1));
    PictureCache::Picture b = cache.Load(Write("b.png", 2));
    ASSERT_EQ(b.status, PngReadStatus::Ok) << b.why;
    const fs::path c = Write("c.png", 3);
    PictureCache::Picture refused = cache.Load(c);
    EXPECT_EQ(refused.status, PngReadStatus::Refused);
    EXPECT_EQ(refused.rgba, nullptr);
    EXPECT_NE(refused.why.find("c.png"), std::string::npos) << refused.why;
    EXPECT_NE(refused.why.find("budget"), std::string::npos) << refused.why;
    EXPECT_EQ(cache.LiveBytes(), 128u) << "a refusal reserves nothing";
    a = {};
    EXPECT_EQ(cache.Load(c).status, PngReadStatus::Ok);
}

TEST_F(Pictures, ManyThreadsLoadingTheSameFilesAgree) {
    PictureCache cache(1 << 20);
    const fs::path files[] = {Write("a.png", 1), Write("b.png", 2)};
    constexpr int kThreads = 8;
    // All 400 slots exist before the threads start, and thread t writes just slots 50t to 50t +
    // 49, so the vector needs no lock.
    std::vector<PictureCache::Picture> got(kThreads * 50);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                got[static_cast<size_t>(t) * 50 + static_cast<size_t>(i)] =
                    cache.Load(files[(t + i) % 2]);
        });
    }
    for (std::thread& t : threads) t.join();
    // One picture per file, shared by every load while any holds it.
    for (int k = 0; k < kThreads * 50; ++k) {
        const PictureCache::Picture& p = got[static_cast<size_t>(k)];
        ASSERT_EQ(p.status, PngReadStatus::Ok) << p.why;
        // Mirrors the (t + i) % 2 above: k = 51 is thread 1, load 1, so file 0. Slots 0 and 1 hold
        // files 0 and 1, which makes them the reference for sharing.
        const int file = (k / 50 + k % 50) % 2;
        EXPECT_EQ(p.rgba->at(0), file + 1);
        EXPECT_EQ(p.rgba, got[static_cast<size_t>(file)].rgba);
    }
    got.clear();
    EXPECT_EQ(cache.LiveBytes(), 0u);
}

TEST_F(Pictures, BitmapMapsNamingOneFileShareOnePicture) {
    const fs::path file = Write("shared.png", 77);
    // Taken first so that the checks below are on the difference, whatever other bitmaps are
    // alive.
    const std::uint64_t before = bitmap::DecodedBitmapBytes();
    std::vector<BitmapTex*> maps;
    for (int i = 0; i < 16; ++i) {
        maps.push_back(NewDefaultBitmapTex());
        maps.back()->SetMapName(MSTR::FromUTF8(file.string()).data(), true);
        ASSERT_NE(maps.back()->GetBitmap(0), nullptr) << bitmap::BitmapLoadReason(maps.back());
        // Compares addresses, not contents: equal copies would pass a content check but take 16 x
        // 64 bytes.
        EXPECT_EQ(maps.back()->GetBitmap(0)->Pixels().data(),
                  maps.front()->GetBitmap(0)->Pixels().data());
    }
    EXPECT_EQ(bitmap::DecodedBitmapBytes() - before, 64u);
    for (BitmapTex* m : maps) m->DeleteMe();
    EXPECT_EQ(bitmap::DecodedBitmapBytes(), before);
}

}  // namespace
