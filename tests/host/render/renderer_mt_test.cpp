// Renders with several threads; run again under ThreadSanitizer.
#include "test_scenes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

using namespace render;

TEST(RendererThreads, PictureIsBitIdenticalForAnyThreadCount) {
    auto build = [](Scene& s) {
        SetStage(s);
        auto* mirror = new LambertMtl(Color(0.3f, 0.3f, 0.3f));
        mirror->mirror = 0.5f;
        AddPlane(s, _M("ground"), {}, 300.0f, mirror);
        auto* glass = new LambertMtl(Color(0.2f, 0.9f, 0.2f));
        glass->transparency = Color(0.4f, 0.4f, 0.4f);
        glass->ior = 1.3f;
        AddSphere(s, _M("glass"), Point3(-12, 0, 12), 11.0f, glass);
        AddSphere(s, _M("plain"), Point3(14, 8, 10), 9.0f, nullptr);
        // Enough triangles (65,024) that the preparation and the tree's build are split
        // between threads too.
        AddSphere(s, _M("fine"), Point3(2, 30, 7), 6.0f, nullptr, 256);
    };
    Image reference;
    // 1 has to come first, because its picture becomes the reference that the later counts are
    // compared with. 0 is accepted as a thread count too, while -1 is refused.
    for (int threads : {1, 2, 3, 8, 0}) {
        Scene s;
        build(s);
        RenderSettings r = SmallSettings(threads);
        r.samplesPerSide = 2;
        // On an 80 by 60 picture the last column of tiles is 3 pixels wide (80 = 11 x 7 + 3) and
        // the last row 4 high (60 = 8 x 7 + 4).
        r.tileSize = 7;  // tiles that do not divide the picture
        Image img;
        std::string error;
        RenderStats stats;
        ASSERT_TRUE(Render(s, r, img, &stats, &error)) << error;
        EXPECT_EQ(stats.samples, 80 * 60 * 4);
        // A render for a picture file alone keeps its bytes and nothing else, the same bytes;
        // a band of rows (one that ends inside a tile) holds those rows of the whole.
        for (const auto& [top, rows] : {std::pair{0, 0}, std::pair{9, 17}}) {
            RenderSettings bytesOnly = r;
            bytesOnly.rgb8Only = true;
            // Zero rows stands for the whole picture, while the pair 9, 17 asks for rows 9 to 25.
            bytesOnly.bandTop = top;
            bytesOnly.bandRows = rows;
            Image bytes;
            ASSERT_TRUE(Render(s, bytesOnly, bytes, nullptr, &error)) << error;
            EXPECT_TRUE(bytes.pixels.empty() && bytes.gbufIds.empty() && bytes.nodeIds.empty());
            const std::vector<std::uint8_t> whole = img.ToRGB8();
            // Offsets are in bytes: a row takes 240, so the band runs from 9 x 240 = 2160 up to,
            // but not including, 2160 + 17 x 240 = 6240.
            const size_t row = 80 * 3, from = static_cast<size_t>(top) * row;
            const size_t to = rows > 0 ? from + static_cast<size_t>(rows) * row : whole.size();
            EXPECT_EQ(bytes.ToRGB8(),
                      std::vector<std::uint8_t>(whole.begin() + from, whole.begin() + to))
                << threads << " threads, rows from " << top;
        }
        if (threads == 1) {
            reference = img;
            continue;
        }
        // Equal sizes must be settled first, or the memcmp below could read past the end of the
        // reference.
        ASSERT_EQ(img.pixels.size(), reference.pixels.size());
        EXPECT_EQ(std::memcmp(img.pixels.data(), reference.pixels.data(),
                              img.pixels.size() * sizeof(Color)),
                  0)
            << threads << " threads";
        EXPECT_EQ(img.gbufIds, reference.gbufIds);
        EXPECT_EQ(img.nodeIds, reference.nodeIds);
    }
}

TEST(RendererThreads, ProgressReportsEveryTileOnce) {
    Scene s;
    SetStage(s);
    AddSphere(s, _M("plain"), Point3(0, 0, 10), 9.0f, nullptr);
    RenderSettings r = SmallSettings(4);
    r.tileSize = 16;
    std::vector<int> seen;
    int total = 0;
    // The callback changes the captured locals without a lock, so it depends on the renderer not
    // running two calls at the same time.
    r.progress = [&](int done, int tiles) {
        seen.push_back(done);
        total = tiles;
    };
    Image img;
    ASSERT_TRUE(Render(s, r, img, nullptr, nullptr));
    // 80 / 16 gives 5 columns; 60 / 16 is 3.75, so a fourth, shorter row of tiles is needed.
    EXPECT_EQ(total, 5 * 4);
    ASSERT_EQ(seen.size(), 20u);
    // Reports may arrive in any order. Once sorted they must read 1 to 20, so a repeated or
    // skipped count fails.
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(seen[i], i + 1);
}
