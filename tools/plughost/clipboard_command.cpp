#include "clipboard_command.h"

#include "command_failure.h"
#include "demo_scene.h"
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

bool ParseSlot(const std::string& text, int& slot) {
    try {
        std::size_t used = 0;
        slot = std::stoi(text, &used);
        return used == text.size() && slot >= 0 && slot < SWATCHBIN_NUM_SLOTS;
    } catch (...) {
        return false;
    }
}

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
    ~OpenClipboard() {
        if (floater_ && IsWindow(floater_))
            ui_driver::Click(GetDlgItem(floater_, IDC_FLOATER_CLOSE));
        ui_driver::CloseUtility(panel_);
    }

private:
    UtilitiesPanel& panel_;
    HWND rollup_ = nullptr;
    HWND floater_ = nullptr;
};

int RunClipboard(const ClipboardOptions& o) {
    std::map<int, std::string> bitmapFiles;
    for (const std::string& b : o.bitmaps) {
        const std::size_t eq = b.find('=');
        int slot = 0;
        if (eq == std::string::npos || !ParseSlot(b.substr(0, eq), slot))
            return Fail("bitmap \"" + b + "\" must be SLOT=FILE with a slot from 0 to 14");
        bitmapFiles[slot] = b.substr(eq + 1);
    }
    for (int slot : o.noiseSlots) {
        if (slot < 0 || slot >= SWATCHBIN_NUM_SLOTS) return Fail("slots run from 0 to 14");
    }

    RenderHost host;
    std::string error;
    if (!host.Start(&error)) return Fail(error);
    ClassDesc* desc = FindClassDesc(UTILITY_CLASS_ID, SWATCHBIN_CLASS_ID);
    if (!desc) return Fail("the Swatch Bin library is not in the plug-in folder");
    auto* utility = static_cast<UtilityObj*>(desc->Create(FALSE));
    if (!utility) return Fail("could not create the Swatch Bin utility");

    int status = 0;
    int made = 0;
    {
        UtilitiesPanel panel;
        OpenClipboard clipboard(panel, utility);
        // A map the clipboard takes is the clipboard's from then on: its references decide
        // when the map goes (a later drop on the same slot frees it). A map it refuses goes
        // here, unless something took a reference to it after all.
        auto place = [&](RefPtr<Texmap> map, int slot) {
            map->SetName(MSTR::FromUTF8("Map #" + std::to_string(++made)));
            int failed = 0;
            if (slot >= SWATCHBIN_FIRST_FLOATER_SLOT && !clipboard.OpenFloater())
                failed = Fail("could not open the floater");
            else if (!clipboard.Drop(map.get(), slot))
                failed = Fail("slot " + std::to_string(slot) + " refused the map");
            Texmap* placed = map.release();
            if (failed) placed->MaybeAutoDelete();
            return failed;
        };
        for (int slot : o.noiseSlots) {
            RefPtr<Texmap> noise(
                static_cast<Texmap*>(host.Create("Grainfield", TEXMAP_CLASS_ID, &error)));
            if (!noise) {
                status = Fail(error);
                break;
            }
            ParameterSetter setter(noise.get());
            for (const std::string& s : o.sets) {
                const std::size_t eq = s.find('=');
                if (eq == std::string::npos || eq == 0) {
                    status = Fail("setting \"" + s + "\" must be NAME=VALUE");
                    break;
                }
                std::string warning;
                if (!setter.Add(s.substr(0, eq), s.substr(eq + 1), &error, &warning)) {
                    status = Fail(error);
                    break;
                }
                // Once, not for every map the same settings go to.
                if (!warning.empty() && made == 0)
                    std::cerr << "plughost clipboard: warning: " << warning << "\n";
            }
            if (!status && !setter.Apply(0, false, &error)) status = Fail(error);
            if (status || (status = place(std::move(noise), slot)) != 0) break;
        }
        for (const auto& [slot, file] : bitmapFiles) {
            if (status) break;
            RefPtr<BitmapTex> bitmap(NewDefaultBitmapTex());
            if (!bitmap) {
                status = Fail("out of memory");
                break;
            }
            bitmap->SetMapName(MSTR::FromUTF8(file).data(), true);
            if (!CheckBitmaps(bitmap.get(), 0, &error)) {
                status = Fail(error);
                break;
            }
            status = place(std::move(bitmap), slot);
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
    cmd->add_option("--noise", options->noiseSlots, "Drop a new Grainfield into slot N (0-14)");
    cmd->add_option("--set", options->sets,
                    "Grainfield parameter NAME=VALUE for every --noise map (colours as r,g,b)");
    cmd->add_option("--bitmap", options->bitmaps, "Drop a bitmap map on a PNG file: SLOT=FILE");
    cmd->callback([options] {
        if (int status = RunClipboard(*options)) throw CLI::RuntimeError(status);
    });
}
