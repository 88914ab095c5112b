// Golden-image checks for the plug-ins rendered end to end. With DROX_UPDATE_GOLDEN set in
// the environment the pictures are written into the golden folder instead of compared.
// Pixels are compared, not file bytes: the two platforms encode PNG with different libraries.
#pragma once
#include "demo_scene.h"
#include "param_names.h"

#include <hostapp/io/png_file.h>
#include <hostapp/core/ref_ptr.h>
#include <hostapp/render/renderer.h>
#include <sdk/stdmat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline render::RenderSettings GoldenSettings(int threads = 0) {
    render::RenderSettings r;
    r.width = 160;
    r.height = 120;
    r.threads = threads;
    r.samplesPerSide = 1;
    return r;
}

inline render::Image RenderScene(render::Scene& s, const render::RenderSettings& r) {
    render::Image img;
    std::string error;
    EXPECT_TRUE(render::Render(s, r, img, nullptr, &error)) << error;
    return img;
}

// Each channel within 3 of 255 of the golden picture, and on average within 0.5.
inline void ExpectMatchesGolden(const render::Image& img, const std::string& name) {
    const std::filesystem::path file = std::filesystem::path(DROX_GOLDEN_DIR) / (name + ".png");
    const std::vector<std::uint8_t> rgb = img.ToRGB8();
    if (std::getenv("DROX_UPDATE_GOLDEN")) {
        std::string error;
        ASSERT_TRUE(io::WritePngFile(file, img.width, img.height, rgb, &error)) << error;
        return;
    }
    int w = 0, h = 0;
    std::vector<std::uint8_t> golden;
    std::string error;
    ASSERT_EQ(io::ReadPngFile(file, w, h, golden, &error), io::PngReadStatus::Ok) << error;
    ASSERT_EQ(w, img.width);
    ASSERT_EQ(h, img.height);
    int worst = 0;
    double total = 0.0;
    for (size_t p = 0; p < static_cast<size_t>(w) * h; ++p) {
        for (int c = 0; c < 3; ++c) {
            int d =
                std::abs(static_cast<int>(rgb[p * 3 + c]) - static_cast<int>(golden[p * 4 + c]));
            worst = std::max(worst, d);
            total += d;
        }
    }
    EXPECT_LE(worst, 3) << name;
    EXPECT_LE(total / (static_cast<double>(w) * h * 3), 0.5) << name;
}

// The host with the plug-ins loaded, and a scene it owns the objects of.
struct PluginStage {
    RenderHost host;
    RefPtr<render::Scene> scene;
    PluginStage() {
        std::string error;
        started = host.Start(&error);
        EXPECT_TRUE(started) << error;
        scene = MakeRef<render::Scene>();
    }
    bool started = false;
};
