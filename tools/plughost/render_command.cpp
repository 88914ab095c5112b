#include "render_command.h"

#include "demo_scene.h"

#include <hostapp/scene_file.h>

#include <hostapp/plugin_library.h>
#include <hostapp/render/png_file.h>

#include <cstdio>
#include <iostream>

#if defined(_WIN32)
#include <io.h>
#define DROX_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define DROX_ISATTY(fd) isatty(fd)
#endif

std::filesystem::path Utf8Path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

bool ParseSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X'))
        return false;
    width = w;
    height = h;
    return true;
}

bool RenderToPng(render::Scene& scene, render::RenderSettings settings,
                 const std::filesystem::path& file, std::string* error) {
    const bool bar = DROX_ISATTY(2) != 0;
    if (bar) {
        settings.progress = [](int done, int total) {
            constexpr int kWidth = 40;
            int filled = done * kWidth / total;
            std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled,
                         "########################################", kWidth - filled, "",
                         done * 100 / total);
            if (done == total) std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
        };
    }
    render::Image image;
    render::RenderStats stats;
    if (!render::Render(scene, settings, image, &stats, error)) return false;
    if (!render::WritePngFile(file, image.width, image.height, image.ToRGB8(), error)) return false;
    char line[256];
    std::snprintf(line, sizeof line, "%dx%d, %d thread%s, %.3f s, %.2f M samples/s", image.width,
                  image.height, stats.threads, stats.threads == 1 ? "" : "s", stats.seconds,
                  stats.SamplesPerSecond() / 1e6);
    std::cout << PathToUtf8(file) << ": " << line << "\n";
    return true;
}

namespace {

struct RenderOptions {
    std::string scene;
    std::string output = "render.png";
    std::string size = "480x360";
    int threads = 0;
    int frame = 0;
    int samples = 2;
    std::string save;
};

int Fail(const std::string& why) {
    std::cerr << "plughost render: " << why << "\n";
    return 1;
}

// Scene bytes go to a temporary file renamed over the target once complete.
bool WriteSceneFile(render::Scene& scene, const std::filesystem::path& file, std::string* error) {
    SceneSaveResult saved = SaveScene({&scene});
    if (!saved.ok) {
        *error = "cannot save the scene: " + saved.error;
        return false;
    }
    std::filesystem::path temp = file;
    temp += ".part";
    std::FILE* f = nullptr;
#if defined(_WIN32)
    f = _wfopen(temp.c_str(), L"wb");
#else
    f = std::fopen(temp.c_str(), "wb");
#endif
    bool ok = f && std::fwrite(saved.bytes.data(), 1, saved.bytes.size(), f) == saved.bytes.size();
    if (f && std::fclose(f) != 0) ok = false;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, file, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        *error = "cannot write " + PathToUtf8(file);
        return false;
    }
    return true;
}

int RunRender(const RenderOptions& o) {
    render::RenderSettings settings;
    if (!ParseSize(o.size, settings.width, settings.height))
        return Fail("size \"" + o.size + "\" must be WIDTHxHEIGHT");
    settings.threads = o.threads;
    settings.time = FrameToTicks(o.frame);
    settings.samplesPerSide = o.samples;

    RenderHost host;
    std::string error;
    if (!host.Start(&error)) return Fail(error);

    int status = 0;
    if (o.scene.empty()) {
        auto* scene = new render::Scene;
        if (!BuildDemoScene(host, *scene, &error))
            status = Fail("cannot build the demo scene: " + error);
        if (!status && !o.save.empty() && !WriteSceneFile(*scene, Utf8Path(o.save), &error))
            status = Fail(error);
        if (!status && !RenderToPng(*scene, settings, Utf8Path(o.output), &error))
            status = Fail(error);
        scene->DeleteMe();
        return status;
    }
    SceneLoadResult loaded = LoadSceneFile(Utf8Path(o.scene));
    if (!loaded.ok) return Fail("cannot load " + o.scene + ": " + loaded.error);
    render::Scene* scene = nullptr;
    for (ReferenceTarget* r : loaded.roots)
        if (r && r->ClassID() == render::RENDER_SCENE_CLASS_ID)
            scene = static_cast<render::Scene*>(r);
    if (!scene) status = Fail(o.scene + " holds no render scene");
    if (!status && !CheckBitmaps(scene, settings.time, &error)) status = Fail(error);
    if (!status && !o.save.empty() && !WriteSceneFile(*scene, Utf8Path(o.save), &error))
        status = Fail(error);
    if (!status && !RenderToPng(*scene, settings, Utf8Path(o.output), &error)) status = Fail(error);
    DeleteSceneRoots(loaded.roots);
    return status;
}

}  // namespace

void AddRenderCommand(CLI::App& app) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* cmd =
        app.add_subcommand("render", "Render the demo scene, or a saved scene file, to a PNG");
    cmd->add_option("scene", options->scene,
                    "Scene file to render (default: the built-in demo scene)");
    cmd->add_option("-o,--output", options->output, "PNG file to write")->capture_default_str();
    cmd->add_option("-s,--size", options->size, "Picture size WIDTHxHEIGHT")->capture_default_str();
    cmd->add_option("-t,--threads", options->threads, "Render threads (0: every core)")
        ->check(CLI::Range(0, 1024));
    cmd->add_option("-f,--frame", options->frame, "Frame to render (30 a second)")
        ->check(CLI::Range(-100000, 100000));
    cmd->add_option("--samples", options->samples, "Samples per pixel side")
        ->check(CLI::Range(1, 16))
        ->capture_default_str();
    cmd->add_option("--save", options->save, "Also write the rendered scene to this scene file");
    cmd->callback([options] {
        if (const int status = RunRender(*options); status != 0) throw CLI::RuntimeError(status);
    });
}
