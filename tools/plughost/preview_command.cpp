#include "preview_command.h"

#include "demo_scene.h"
#include "param_names.h"
#include "render_command.h"

#include <sdk/stdmat.h>

#include <cstdio>
#include <iostream>

namespace {

struct PreviewOptions {
    std::string className;
    std::string output = "preview.png";
    std::string size = "160x120";
    std::vector<std::string> sets;
    std::vector<std::string> keys;
    int frames = 0;
    int threads = 0;
    int samples = 2;
};

int Fail(const std::string& why) {
    std::cerr << "plughost preview: " << why << "\n";
    return 1;
}

bool SplitSetting(const std::string& s, std::string& name, std::string& value) {
    size_t eq = s.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    name = s.substr(0, eq);
    value = s.substr(eq + 1);
    return true;
}

// "name.png" and frame 3 give "name_0003.png".
std::filesystem::path FramePath(const std::filesystem::path& file, int frame) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%04d", frame);
    std::filesystem::path p = file.parent_path() / file.stem();
    p += suffix;
    p += file.extension();
    return p;
}

int RunPreview(const PreviewOptions& o) {
    render::RenderSettings settings;
    if (!ParseSize(o.size, settings.width, settings.height))
        return Fail("size \"" + o.size + "\" must be WIDTHxHEIGHT");
    settings.threads = o.threads;
    settings.samplesPerSide = o.samples;

    RenderHost host;
    std::string error;
    if (!host.Start(&error)) return Fail(error);
    ReferenceTarget* obj = host.Create(o.className, 0, &error);
    if (!obj) return Fail(error);
    const SClass_ID sc = obj->SuperClassID();
    if (sc != TEXMAP_CLASS_ID && sc != MATERIAL_CLASS_ID) {
        obj->DeleteMe();
        return Fail("class \"" + o.className + "\" is neither a texture map nor a material");
    }
    // The scene owns the sample's material, and through it a texmap, from here on.
    auto* scene = new render::Scene;
    Mtl* mtl = nullptr;
    if (sc == TEXMAP_CLASS_ID) {
        StdMat* std = NewDefaultStdMat();
        std->SetSubTexmap(ID_DI, static_cast<Texmap*>(obj));
        std->EnableMap(ID_DI, TRUE);
        mtl = std;
    } else {
        mtl = static_cast<Mtl*>(obj);
    }
    BuildPreviewScene(*scene, mtl);

    int status = 0;
    ParameterSetter base(obj);
    for (const std::string& s : o.sets) {
        std::string name, value;
        if (!SplitSetting(s, name, value))
            status = Fail("setting \"" + s + "\" must be NAME=VALUE");
        else if (!base.Add(name, value, &error))
            status = Fail(error);
        if (status) break;
    }
    if (!status && !base.Apply(0, false, &error)) status = Fail(error);
    for (const std::string& k : o.keys) {
        if (status) break;
        // FRAME:NAME=VALUE
        size_t colon = k.find(':');
        std::string name, value;
        int frame = 0;
        if (colon == std::string::npos ||
            std::sscanf(k.substr(0, colon).c_str(), "%d", &frame) != 1 ||
            !SplitSetting(k.substr(colon + 1), name, value)) {
            status = Fail("key \"" + k + "\" must be FRAME:NAME=VALUE");
            break;
        }
        ParameterSetter key(obj);
        if (!key.Add(name, value, &error) || !key.Apply(FrameToTicks(frame), true, &error))
            status = Fail(error);
    }
    if (!status && !CheckBitmaps(scene, 0, &error)) status = Fail(error);
    if (!status) {
        const std::filesystem::path out = Utf8Path(o.output);
        if (o.frames <= 0) {
            if (!RenderToPng(*scene, settings, out, &error)) status = Fail(error);
        }
        for (int f = 0; !status && f < o.frames; ++f) {
            settings.time = FrameToTicks(f);
            if (!RenderToPng(*scene, settings, FramePath(out, f), &error)) status = Fail(error);
        }
    }
    scene->DeleteMe();
    return status;
}

}  // namespace

void AddPreviewCommand(CLI::App& app) {
    auto options = std::make_shared<PreviewOptions>();
    CLI::App* cmd = app.add_subcommand(
        "preview", "Render a material-editor sample of a plug-in class to a PNG");
    cmd->add_option("class", options->className,
                    "Class name, such as Grainfield or \"Utility Material\"")
        ->required();
    cmd->add_option("-o,--output", options->output, "PNG file to write")->capture_default_str();
    cmd->add_option("-s,--size", options->size, "Picture size WIDTHxHEIGHT")->capture_default_str();
    cmd->add_option("--set", options->sets, "Parameter NAME=VALUE (colours as r,g,b)");
    cmd->add_option("--key", options->keys, "Animation key FRAME:NAME=VALUE");
    cmd->add_option("--frames", options->frames, "Render frames 0 to N-1 to numbered files")
        ->check(CLI::Range(0, 10000));
    cmd->add_option("-t,--threads", options->threads, "Render threads (0: every core)")
        ->check(CLI::Range(0, 1024));
    cmd->add_option("--samples", options->samples, "Samples per pixel side")
        ->check(CLI::Range(1, 16))
        ->capture_default_str();
    cmd->callback([options] {
        if (const int status = RunPreview(*options); status != 0) throw CLI::RuntimeError(status);
    });
}
