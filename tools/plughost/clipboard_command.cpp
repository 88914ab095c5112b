#include "clipboard_command.h"

#include "command_failure.h"
#include "demo_scene.h"
#include "option_forms.h"
#include "param_names.h"
#include "render_command.h"

#include <hostapp/core/class_directory.h>
#include <hostapp/ui/drag_and_drop.h>
#include <hostapp/core/ref_ptr.h>
#include <hostapp/ui/ui_driver.h>
#include <hostapp/ui/utilities_panel.h>
#include <sdk/bitmap.h>

#include <iostream>
#include <map>
#include <utility>

#include "swatchbin_ids.h"

namespace {

struct ClipboardOptions {
    std::vector<int> noiseSlots;
    std::vector<std::string> sets;
    std::vector<std::string> bitmaps;  // SLOT=FILE
};

constexpr CommandFailure Fail{"clipboard"};

// stoi stops at the first character that is no digit, so the length used is compared with the
// whole text: "3x" uses 1 of 2 characters and is refused. Empty or overflowing text throws and
// ends up as false. The slot may have been written even when the result is false.
bool ParseSlot(const std::string& text, int& slot) {
    try {
        std::size_t used = 0;
        slot = std::stoi(text, &used);
        return used == text.size() && slot >= 0 && slot < SWATCHBIN_NUM_SLOTS;
    } catch (...) {
        return false;
    }
}

// A null window gives an empty string, and text longer than 255 characters is cut.
MSTR WindowText(HWND hwnd) {
    MCHAR buffer[256] = {0};
    if (hwnd) GetWindowTextW(hwnd, buffer, 256);
    return MSTR(buffer);
}

// The slot buttons live in the rollup (slots 0 to 9) and the floater (10 to 14).
class OpenClipboard {
public:
    OpenClipboard(UtilitiesPanel& panel, UtilityObj* utility) : panel_(panel) {
        ui_driver::OpenUtility(panel_, utility);
        rollup_ = panel_.RollupDialog(0);
    }
    bool OpenFloater() {
        if (!floater_) {
            ui_driver::Click(GetDlgItem(rollup_, IDC_PANEL_FLOATER));
            floater_ = FindSwatchBinFloater();
        }
        return floater_ != nullptr;
    }
    HWND Rollup() const { return rollup_; }
    HWND Floater() const { return floater_; }
    HWND Button(int slot) const {
        HWND window = slot < SWATCHBIN_FIRST_FLOATER_SLOT ? rollup_ : floater_;
        return window ? GetDlgItem(window, SWATCHBIN_SLOT_BUTTONS[slot]) : nullptr;
    }
    // What the host's drag and drop does when a map is let go over the slot's button.
    bool Drop(Texmap* map, int slot) {
        HWND button = Button(slot);
        DADMgr* mgr = HostDADMgrOf(button);
        if (!mgr || !mgr->OkToDrop(map, nullptr, button, POINT{0, 0}, TEXMAP_CLASS_ID))
            return false;
        mgr->Drop(map, button, POINT{0, 0}, TEXMAP_CLASS_ID);
        ui_driver::Pump();
        return true;
    }
    // Names the map "Map #N", N counting the maps offered, and drops it on the slot, opening
    // the floater for one of its slots; a failure's status, or 0. A map the clipboard takes is
    // the clipboard's from then on: its references decide when the map goes (a later drop on
    // the same slot frees it). A map it refuses goes here, unless something took a reference
    // to it after all.
    int Place(RefPtr<Texmap> map, int slot) {
        map->SetName(MSTR::FromUTF8("Map #" + std::to_string(++offered_)));
        int failed = 0;
        if (slot >= SWATCHBIN_FIRST_FLOATER_SLOT && !OpenFloater())
            failed = Fail("could not open the floater");
        else if (!Drop(map.get(), slot))
            failed = Fail("slot " + std::to_string(slot) + " refused the map");
        Texmap* placed = map.release();
        if (failed) placed->MaybeAutoDelete();
        return failed;
    }
    int Offered() const { return offered_; }
    ~OpenClipboard() {
        if (floater_ && IsWindow(floater_))
            ui_driver::Click(GetDlgItem(floater_, IDC_FLOATER_CLOSE));
        ui_driver::CloseUtility(panel_);
    }

private:
    UtilitiesPanel& panel_;
    HWND rollup_ = nullptr;
    HWND floater_ = nullptr;
    int offered_ = 0;
};

// The --bitmap files by slot; a failure's status, or 0.
int ReadSlots(const ClipboardOptions& o, std::map<int, std::string>& bitmapFiles) {
    for (const std::string& b : o.bitmaps) {
        const std::size_t eq = b.find('=');
        int slot = 0;
        if (eq == std::string::npos || !ParseSlot(b.substr(0, eq), slot))
            return Fail("bitmap \"" + b + "\" must be SLOT=FILE with a slot from 0 to 14");
        bitmapFiles[slot] = b.substr(eq + 1);
    }
    return 0;
}

// A new Grainfield with the --set values, into noise; a failure's status, or 0. With warn, a
// value clamped to its panel's range is warned of.
int MakeNoise(RenderHost& host, const std::vector<std::string>& sets, bool warn,
              RefPtr<Texmap>& noise) {
    std::string error;
    noise.reset(static_cast<Texmap*>(host.Create("Grainfield", TEXMAP_CLASS_ID, &error)));
    if (!noise) return Fail(error);
    ParameterSetter setter(noise.get());
    for (const std::string& s : sets) {
        const std::size_t eq = s.find('=');
        if (eq == std::string::npos || eq == 0)
            return Fail("setting \"" + s + "\" must be NAME=VALUE");
        std::string warning;
        if (!setter.Add(s.substr(0, eq), s.substr(eq + 1), &error, &warning)) return Fail(error);
        if (!warning.empty() && warn) PrintLine("plughost clipboard: warning: " + warning);
    }
    return setter.Apply(0, false, &error) ? 0 : Fail(error);
}

// A bitmap map on file, into bitmap, its file read; a failure's status, or 0.
int MakeBitmap(const std::string& file, RefPtr<BitmapTex>& bitmap) {
    bitmap.reset(NewDefaultBitmapTex());
    if (!bitmap) return Fail("out of memory");
    bitmap->SetMapName(MSTR::FromUTF8(file).data(), true);
    std::string error;
    return CheckBitmaps(bitmap.get(), 0, &error) ? 0 : Fail(error);
}

int RunClipboard(const ClipboardOptions& o) {
    std::map<int, std::string> bitmapFiles;
    if (const int status = ReadSlots(o, bitmapFiles)) return status;

    RenderHost host;
    std::string error;
    if (!host.Start(&error)) return Fail(error);
    ClassDesc* desc = FindClassDesc(UTILITY_CLASS_ID, SWATCHBIN_CLASS_ID);
    if (!desc) return Fail("the Swatch Bin library is not in the plug-in folder");
    auto* utility = static_cast<UtilityObj*>(desc->Create(FALSE));
    if (!utility) return Fail("could not create the Swatch Bin utility");

    int status = 0;
    {
        UtilitiesPanel panel;
        OpenClipboard clipboard(panel, utility);
        for (int slot : o.noiseSlots) {
            RefPtr<Texmap> noise;
            // A clamped value is warned of once, not for every map the same settings go to.
            status = MakeNoise(host, o.sets, clipboard.Offered() == 0, noise);
            if (!status) status = clipboard.Place(std::move(noise), slot);
            if (status) break;
        }
        for (const auto& [slot, file] : bitmapFiles) {
            if (status) break;
            RefPtr<BitmapTex> bitmap;
            status = MakeBitmap(file, bitmap);
            if (!status) status = clipboard.Place(std::move(bitmap), slot);
        }
        if (!status) PrintClipboardSlots(clipboard.Rollup(), clipboard.Floater(), std::cout);
    }
    return status;
}

}  // namespace

HWND FindSwatchBinFloater() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM p) -> BOOL {
            if (!IsWindowVisible(hwnd) || WindowText(hwnd) != MSTR(_M("Swatch Bin"))) return TRUE;
            *reinterpret_cast<HWND*>(p) = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void PrintClipboardSlots(HWND rollup, HWND floater, std::ostream& out) {
    for (int slot = 0; slot < SWATCHBIN_NUM_SLOTS; ++slot) {
        HWND window = slot < SWATCHBIN_FIRST_FLOATER_SLOT ? rollup : floater;
        HWND button = window ? GetDlgItem(window, SWATCHBIN_SLOT_BUTTONS[slot]) : nullptr;
        out << "slot " << slot << ": "
            << (button ? WindowText(button).ToUTF8() : std::string("(floater closed)")) << "\n";
    }
}

void AddClipboardCommand(CLI::App& app) {
    auto options = std::make_shared<ClipboardOptions>();
    CLI::App* cmd = app.add_subcommand(
        "clipboard", "Open the Swatch Bin utility, drop maps into its slots, list the slots");
    CLI::Option* noise = WholeNumberIn(
        cmd->add_option("--noise", options->noiseSlots, "Drop a new Grainfield into slot N"), 0,
        SWATCHBIN_NUM_SLOTS - 1);
    cmd->add_option("--set", options->sets,
                    "Grainfield parameter NAME=VALUE for every --noise map (colours as r,g,b)")
        ->check(SettingForm())
        ->needs(noise);
    cmd->add_option("--bitmap", options->bitmaps, "Drop a bitmap map on a PNG file: SLOT=FILE")
        ->check(BitmapForm());
    cmd->callback([options] {
        if (int status = RunClipboard(*options)) throw CLI::RuntimeError(status);
    });
}
