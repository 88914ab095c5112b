// The clipboard as a user meets it: the Swatchbin library loaded by the host, the
// Utilities panel and a material editor showing a material with two map buttons and a
// sub-material button (the UI tests' slot objects), and ways to read what the slots and
// their windows show. Every gesture goes through the drivers.
#pragma once
#include <gtest/gtest.h>

#include <hostapp/ui/material_editor.h>
#include <hostapp/plugins/plugin_library.h>
#include <hostapp/ui/ui_driver.h>
#include <hostapp/ui/utilities_panel.h>
#include <sdk/imtl.h>

#include <memory>
#include <string>
#include <vector>

#include "slot_objects.h"
#include "swatchbin_ids.h"

namespace cliptest {

using uitest::SlotMap;
using uitest::SlotMtl;
using uitest::SlotPanel;

std::unique_ptr<PluginLibrary> LoadLibraryNamed(const std::string& name);
// The library's one utility object, as the host creates it.
UtilityObj* CreateUtility(PluginLibrary& library);

// The thread's visible top-level windows titled "Swatch Bin", topmost first.
std::vector<HWND> Floaters();
// The thread's visible top-level windows, topmost first.
std::vector<HWND> VisibleTopWindows();
MSTR Text(HWND hwnd);
POINT CentreOf(HWND hwnd);

// The test's scene: it references every object a test makes, as the host's scene graph
// does, and releases them all at the end (deleting what nothing else holds).
class Scene : public ReferenceMaker {
public:
    ~Scene() override { DeleteAllRefsFromMe(); }
    template <typename T>
    T* Add(T* object) {
        refs.push_back(nullptr);
        ReplaceReference(static_cast<int>(refs.size()) - 1, object);
        return object;
    }
    // Lets go of the object: it lives on only through its other dependents.
    void Drop(ReferenceTarget* object);
    int NumRefs() override { return static_cast<int>(refs.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? refs[static_cast<std::size_t>(i)] : nullptr;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }

protected:
    void SetReference(int i, RefTargetHandle t) override {
        if (i >= 0 && i < NumRefs()) refs[static_cast<std::size_t>(i)] = t;
    }

private:
    std::vector<RefTargetHandle> refs;
};

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the utility in the Utilities panel; its rollup is the panel's first page.
    void OpenUtility();
    void CloseUtility();
    HWND Rollup() const;
    // The open floater (the first, if a fault made several), or null.
    HWND Floater() const;
    // Slot i's button in the window that shows it, null while that window is closed.
    HWND SlotButton(int slot) const;
    HWND ReloadButton(int slot) const;
    MSTR Caption(int slot) const { return Text(SlotButton(slot)); }
    // What a drag from slot i would carry.
    ReferenceTarget* Offered(int slot) const;
    // Drags with the mouse; the copy-or-instance question is answered Instance.
    DragResult Drag(HWND from, HWND to);
    // The material editor's map buttons (slots 0 and 1 of the material) and its
    // sub-material button.
    HWND MapButton(int i) const;
    HWND SubMaterialButton() const;

    // A map of the scene.
    SlotMap* NewMap(const MCHAR* name);
    // Puts map into the editor's map button 0 and drags it from there into slot i.
    void DropIntoSlot(Texmap* map, int slot);

    std::unique_ptr<PluginLibrary> library;
    UtilityObj* utility = nullptr;
    std::unique_ptr<UtilitiesPanel> panel;
    std::unique_ptr<MaterialEditor> editor;
    SlotMtl* material = nullptr;
    SlotPanel* materialPanel = nullptr;
    std::unique_ptr<Scene> scene;
};

}  // namespace cliptest
