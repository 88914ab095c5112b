/*
 * Turns the words of a preview command into a rendered sample. Text that can be judged alone is
 * checked first; then the host starts, the object is created by class name or taken from a scene
 * file, and it is placed in a sample scene. Preview then changes that object in a fixed order:
 * wrapped material, maps, settings, keys. Each step stops at its first failure and leaves the
 * reason in the shared error string, which RunPreview reports. The bitmaps are checked and the
 * frames rendered only when all of that succeeded.
 */
#include "preview_command.h"

#include "class_lookup.h"
#include "command_failure.h"
#include "demo_scene.h"
#include "frame_files.h"
#include "missing_classes.h"
#include "option_forms.h"
#include "param_names.h"
#include "render_command.h"
#include "scene_input.h"
#include "sha256.h"

#include <hostapp/core/ref_ptr.h>
#include <sdk/bitmap.h>
#include <sdk/stdmat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>

namespace {

struct PreviewOptions {
    std::string className;
    PictureOptions picture{"preview.png", "160x120"};
    std::vector<std::string> sets;
    std::vector<std::string> keys;
    bool wrap = false;
    std::vector<std::string> wrapSets;
    std::vector<std::string> maps;
    std::vector<std::string> mapSets;
    std::string frame = "0";
    FrameOptions frames;
};

constexpr CommandFailure Fail{"preview"};

// Adds one setting, printing the warning of a value clamped to the panel's range.
bool AddSetting(ParameterSetter& setter, const std::string& name, const std::string& value,
                std::string* error) {
    std::string warning;
    if (!setter.Add(name, value, error, &warning)) return false;
    if (!warning.empty()) PrintLine("plughost preview: warning: " + warning);
    return true;
}

// tolower takes an int that must not be an arbitrary negative, so the bytes go through unsigned
// char; a plain char past 127 may be negative.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// More than the four characters of the ending are needed, so ".png" alone is taken as a class
// name.
bool IsPngName(const std::string& s) { return s.size() > 4 && Lower(s).ends_with(".png"); }

// State shared by the steps that follow once the object exists. Wrap, Maps and Settings expect
// host started and object set, and run in that order; each returns false with the reason in error.
struct Preview {
    RenderHost host;
    MtlBase* object = nullptr;      // the previewed object, owned by the scene
    std::vector<Texmap*> slotMaps;  // maps given with --map, by slot
    std::string error;

    bool Wrap(const PreviewOptions& o) {
        // A --wrap-set alone is enough to wrap. Below, the superclass is tested before the cast to
        // Mtl, which is unchecked.
        if (!o.wrap && o.wrapSets.empty()) return true;
        if (object->SuperClassID() != MATERIAL_CLASS_ID ||
            static_cast<Mtl*>(object)->NumSubMtls() < 1) {
            error =
                "--wrap needs a material with a sub-material slot, such as \"Utility "
                "Material\"";
            return false;
        }
        StdMat* standard = NewDefaultStdMat();
        if (!standard) {
            error = "out of memory";
            return false;
        }
        // Put in the slot before its settings are read, so the returns below leave no loose
        // material behind.
        static_cast<Mtl*>(object)->SetSubMtl(0, standard);
        // By the names the standard material describes, clamped as --set clamps.
        ParameterSetter setter(standard);
        for (const std::string& s : o.wrapSets) {
            std::string name, value;
            if (!SplitSetting(s, name, value) || !AddSetting(setter, name, value, &error)) {
                error = "--wrap-set: " + error;
                return false;
            }
        }
        return setter.Apply(0, false, &error);
    }

    bool Maps(const PreviewOptions& o) {
        // A negative count would become a huge size once cast, hence the max. An entry stays null
        // until a --map fills its slot.
        slotMaps.assign(static_cast<size_t>(std::max(0, object->NumSubTexmaps())), nullptr);
        for (const std::string& m : o.maps) {
            std::string slot, source;
            if (!SplitSetting(m, slot, source) || source.empty()) {
                error = "map \"" + m + "\" must be SLOT=CLASS or SLOT=FILE.png";
                return false;
            }
            const int i = FindSlot(object, slot, &error);
            if (i < 0) return false;
            Texmap* map = nullptr;
            if (IsPngName(source)) {
                BitmapTex* bitmap = NewDefaultBitmapTex();
                if (bitmap) bitmap->SetMapName(MSTR::FromUTF8(source).data(), false);
                map = bitmap;
                if (!map) error = "out of memory";
            } else {
                map = static_cast<Texmap*>(CreateByName(host, source, TEXMAP_CLASS_ID, &error));
                if (!map) error = "map \"" + m + "\": " + error + " (a texture map or a .png)";
            }
            if (!map) return false;
            object->SetSubTexmap(i, map);
            // Remembered for --map-set below. When a slot is given twice, the later map replaces
            // the earlier one here as well, so settings go to the map in use.
            slotMaps[static_cast<size_t>(i)] = map;
        }
        for (const std::string& s : o.mapSets) {
            // The first colon ends the slot: "Bump:Size=4" gives slot Bump and the setting Size=4.
            // npos is tested before the substr, since npos + 1 wraps to 0 and the whole word would
            // pass for a setting.
            const size_t colon = s.find(':');
            std::string name, value;
            if (colon == std::string::npos || !SplitSetting(s.substr(colon + 1), name, value)) {
                error = "map setting \"" + s + "\" must be SLOT:NAME=VALUE";
                return false;
            }
            const int i = FindSlot(object, s.substr(0, colon), &error);
            if (i < 0) return false;
            Texmap* map = slotMaps[static_cast<size_t>(i)];
            if (!map) {
                error = "map setting \"" + s + "\": no --map given for that slot";
                return false;
            }
            ParameterSetter setter(map);
            if (!AddSetting(setter, name, value, &error) || !setter.Apply(0, false, &error))
                return false;
        }
        return true;
    }

    // The --set values are collected and applied together, without a key, before the first key is
    // set. The keys follow in command line order, each at its own time: "30:Size=5" sets Size to 5
    // at frame 30, a second in.
    bool Settings(const PreviewOptions& o) {
        ParameterSetter base(object);
        for (const std::string& s : o.sets) {
            std::string name, value;
            if (!SplitSetting(s, name, value)) {
                error = "setting \"" + s + "\" must be NAME=VALUE";
                return false;
            }
            if (!AddSetting(base, name, value, &error)) return false;
        }
        if (!base.Apply(0, false, &error)) return false;
        for (const std::string& k : o.keys) {
            // FRAME:NAME=VALUE
            const size_t colon = k.find(':');
            std::string name, value;
            int frame = 0;
            if (colon == std::string::npos || !SplitSetting(k.substr(colon + 1), name, value)) {
                error = "key \"" + k + "\" must be FRAME:NAME=VALUE";
                return false;
            }
            if (!ParseFrame(k.substr(0, colon), frame, &error)) {
                error = "key \"" + k + "\": " + error;
                return false;
            }
            ParameterSetter key(object);
            if (!AddSetting(key, name, value, &error) ||
                !key.Apply(FrameToTicks(frame), true, &error))
                return false;
        }
        return true;
    }
};

// Errors that need no plug-in come first, so a bad size, file name or frame is refused before the
// host starts.
int RunPreview(const PreviewOptions& o) {
    render::RenderSettings settings;
    std::string error;
    if (!ParseSize(o.picture.size, settings.width, settings.height, &error)) return Fail(error);
    const std::filesystem::path out = Utf8Path(o.picture.output);
    if (!CheckOutputFile(out, &error)) return Fail(error);
    int frame = 0;
    if (!ParseFrame(o.frame, frame, &error)) return Fail(error);
    FramePlan plan;
    if (!PlanFrames(o.frames, true, frame, out, settings.height, plan, &error)) return Fail(error);
    // The frames' records name the preview by everything that makes it.
    std::string identity = "preview";
    // A newline opens each list and a zero byte ends each word, so neighbours cannot run together:
    // A=1 and B=2 as two words differ from one word A=1B=2, and a word moved from --set to --key
    // changes the digest too.
    for (const auto* list : {&o.sets, &o.keys, &o.wrapSets, &o.maps, &o.mapSets}) {
        identity += '\n';
        for (const std::string& word : *list) identity += word + '\0';
    }
    identity += "\n" + o.className + (o.wrap ? "\nwrapped" : "");
    plan.sceneDigest =
        Sha256Hex(reinterpret_cast<const std::uint8_t*>(identity.data()), identity.size());
    settings.threads = CapThreads(o.picture.threads, "preview");
    settings.samplesPerSide = o.picture.samples;

    // Declared before made, roots and scene, and so destroyed after them: the host outlasts the
    // objects made from its classes.
    Preview p;
    if (!p.host.Start(&error)) return Fail(error);
    RefPtr<ReferenceTarget> made;
    // A scene file's objects (one edit --save wrote): the first material or map is shown.
    SceneRoots roots;
    if (IsSceneFileName(o.className)) {
        SceneLoadResult loaded = ReadSceneFile(o.className);
        if (!loaded.ok) return Fail(loaded.error);
        // Without those objects the picture would be another one, and look finished.
        if (const std::string missing = MissingClassesLine(loaded, o.className); !missing.empty())
            return Fail("cannot preview: " + missing);
        // loaded ends with this block, so the roots are moved out to keep p.object alive through
        // the render.
        roots = std::move(loaded.roots);
        const std::vector<MtlBase*> editable = EditableObjects(roots);
        if (editable.empty()) return Fail(o.className + " holds no material or texture map");
        p.object = editable.front();
    } else {
        made.reset(CreateByName(p.host, o.className, 0, &error));
        if (!made) return Fail(error);
        // Tested before the cast to MtlBase below, which is unchecked; on a refusal made still
        // holds the object.
        const SClass_ID sc = made->SuperClassID();
        if (sc != TEXMAP_CLASS_ID && sc != MATERIAL_CLASS_ID)
            return Fail("class \"" + o.className + "\" is neither a texture map nor a material");
        p.object = static_cast<MtlBase*>(made.get());
    }
    RefPtr<render::Scene> scene = MakeRef<render::Scene>();
    Mtl* mtl = SampleMaterial(p.object, &error);
    if (!mtl) return Fail(error);
    BuildPreviewScene(*scene, mtl);
    // The scene owns the sample's material, and through it every map, from here on.
    if (made) p.object = static_cast<MtlBase*>(made.release());

    // The first failure sets status, and each later step is skipped once it is nonzero, so no
    // picture is rendered after a refused setting.
    int status = 0;
    // Maps before settings, so a setting given turns a switch that assigning a map turned.
    if (!p.Wrap(o) || !p.Maps(o) || !p.Settings(o)) status = Fail(p.error);
    if (!status && !CheckBitmaps(scene.get(), 0, &error)) status = Fail(error);
    if (!status && !RenderFrames(*scene, settings, plan, &error)) status = Fail(error);
    return status;
}

}  // namespace

void AddPreviewCommand(CLI::App& app) {
    auto options = std::make_shared<PreviewOptions>();
    CLI::App* cmd = app.add_subcommand(
        "preview", "Render a material-editor sample of a plug-in class to a PNG");
    cmd->add_option("class", options->className,
                    "Class name, such as Grainfield or \"Utility Material\", or a scene file "
                    "(.drs) holding a material or map, as edit --save writes")
        ->required();
    AddPictureOptions(cmd, options->picture);
    // The check refuses a malformed word while parsing, as a usage error; an unknown name or a
    // refused value only comes to light in RunPreview, once the object exists.
    cmd->add_option("--set", options->sets, "Parameter NAME=VALUE (colours as r,g,b)")
        ->check(SettingForm());
    cmd->add_option("--key", options->keys, "Animation key FRAME:NAME=VALUE")->check(KeyForm());
    cmd->add_flag("--wrap", options->wrap,
                  "Put the host's standard material in the sub-material slot");
    cmd->add_option("--wrap-set", options->wrapSets,
                    "Parameter of the wrapped standard material NAME=VALUE, such as "
                    "Diffuse=0.8,0.2,0.1 or Opacity=0.5 (plughost params Standard lists them); "
                    "implies --wrap")
        ->check(SettingForm());
    cmd->add_option("--map", options->maps,
                    "Map slot SLOT=CLASS (a texture map, such as Grainfield) or SLOT=FILE.png "
                    "(a bitmap map); slots by name, such as Bump or \"Color 1\", or number")
        ->check(MapForm());
    cmd->add_option("--map-set", options->mapSets,
                    "Parameter of the map given to a slot: SLOT:NAME=VALUE")
        ->check(MapSettingForm());
    CLI::Option* frame =
        cmd->add_option("-f,--frame", options->frame, "Frame to render, 30 a second")
            ->check(FrameForm())
            ->capture_default_str();
    // Must come before the next line: get_option throws for an option not yet added.
    AddFrameOptions(cmd, options->frames, true);
    frame->excludes(cmd->get_option("--frames"));
    // The captured pointer keeps the option fields alive until the parse has filled them; a
    // nonzero status leaves as an exception for RunPlughost to return.
    cmd->callback([options] {
        if (const int status = RunPreview(*options); status != 0) throw CLI::RuntimeError(status);
    });
}
