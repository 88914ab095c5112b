/*
 * Each test gets its own session: SetUp loads the library, takes its utility object, then opens an
 * editor on a material that the scene holds. The helpers keep no window handles; they look up the
 * rollup or floater on every call, so their answers follow windows that open and close. A slot
 * number picks the window, then the button in it, and the button's drag manager tells what the
 * slot holds.
 */
#include "clipboard_fixture.h"

#include <algorithm>

#include "fixture_ids.h"

namespace cliptest {

// A failed load is reported here without ending the test; SetUp's null check ends it.
std::unique_ptr<PluginLibrary> LoadLibraryNamed(const std::string& name) {
    PluginLoadResult loaded =
        LoadPluginLibrary(DefaultPluginFolder() / (name + kPluginLibrarySuffix));
    EXPECT_TRUE(loaded) << loaded.message;
    return std::move(loaded.library);
}

UtilityObj* CreateUtility(PluginLibrary& library) {
    if (library.Classes().empty()) return nullptr;
    // The cast is unchecked, so the library's first class must be the utility.
    return static_cast<UtilityObj*>(library.Classes()[0].desc->Create(FALSE));
}

std::vector<HWND> VisibleTopWindows() {
    std::vector<HWND> found;
    // The callback must capture nothing to convert to a plain function pointer, so the vector
    // travels through the LPARAM. Returning TRUE keeps the enumeration going.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM p) -> BOOL {
            if (IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<HWND> Floaters() {
    std::vector<HWND> found;
    for (HWND h : VisibleTopWindows())
        if (Text(h) == MSTR(_M("Swatch Bin"))) found.push_back(h);
    return found;
}

MSTR Text(HWND hwnd) {
    // A null window gives an empty string, and a title is cut at 255 characters plus the
    // terminator.
    MCHAR buffer[256] = {0};
    if (hwnd) GetWindowTextW(hwnd, buffer, 256);
    return MSTR(buffer);
}

POINT CentreOf(HWND hwnd) {
    RECT r{0, 0, 0, 0};
    GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void Scene::Drop(ReferenceTarget* object) {
    // Empties every entry holding the object but keeps the entries, so the indices of the other
    // references stay valid.
    for (int i = 0; i < NumRefs(); ++i)
        if (GetReference(i) == object) ReplaceReference(i, nullptr, FALSE);
}

void Clipboard::SetUp() {
    uitest::Record() = uitest::PanelRecord{};
    library = LoadLibraryNamed("Swatchbin");
    // An ASSERT leaves only this function, so a derived SetUp has to check HasFatalFailure before
    // going on.
    ASSERT_NE(library, nullptr);
    utility = CreateUtility(*library);
    ASSERT_NE(utility, nullptr);
    panel = std::make_unique<UtilitiesPanel>();
    editor = std::make_unique<MaterialEditor>();
    scene = std::make_unique<Scene>();
    material = scene->Add(new SlotMtl());
    materialPanel = static_cast<SlotPanel*>(ui_driver::OpenPanel(*editor, material));
    ASSERT_NE(materialPanel, nullptr);
}

void Clipboard::TearDown() {
    // The host's order: its windows go first, then the scene, then the libraries.
    editor.reset();
    panel.reset();
    scene.reset();
    library.reset();
}

void Clipboard::OpenUtility() { ui_driver::OpenUtility(*panel, utility); }
void Clipboard::CloseUtility() { ui_driver::CloseUtility(*panel); }

HWND Clipboard::Rollup() const {
    return panel && panel->OpenedUtility() ? panel->RollupDialog(0) : nullptr;
}

HWND Clipboard::Floater() const {
    const std::vector<HWND> all = Floaters();
    return all.empty() ? nullptr : all.front();
}

HWND Clipboard::SlotButton(int slot) const {
    // The slot also indexes the button table unchecked, so it must be a valid slot number even
    // when only null is expected.
    HWND window = slot < SWATCHBIN_FIRST_FLOATER_SLOT ? Rollup() : Floater();
    return window ? GetDlgItem(window, SWATCHBIN_SLOT_BUTTONS[slot]) : nullptr;
}

HWND Clipboard::ReloadButton(int slot) const {
    HWND window = slot < SWATCHBIN_FIRST_FLOATER_SLOT ? Rollup() : Floater();
    return window ? GetDlgItem(window, SWATCHBIN_RELOAD_BUTTONS[slot]) : nullptr;
}

ReferenceTarget* Clipboard::Offered(int slot) const {
    HWND button = SlotButton(slot);
    DADMgr* mgr = HostDADMgrOf(button);
    return mgr ? mgr->GetInstance(button, POINT{0, 0}, TEXMAP_CLASS_ID) : nullptr;
}

DragResult Clipboard::Drag(HWND from, HWND to) {
    return ui_driver::DragAndDrop(from, to, DropChoice::Instance);
}

HWND Clipboard::MapButton(int i) const {
    return materialPanel->Button(i == 0 ? IDC_MAP_A : IDC_MAP_B);
}

HWND Clipboard::SubMaterialButton() const { return materialPanel->Button(IDC_SUB_MTL); }

SlotMap* Clipboard::NewMap(const MCHAR* name) { return scene->Add(new SlotMap(name)); }

void Clipboard::DropIntoSlot(Texmap* map, int slot) {
    // The map stays on the material's button 0 afterwards, so the material remains a holder until
    // the next call or an explicit clear. A failed drop ends this helper but not the calling test.
    material->SetSubTexmap(0, map);
    materialPanel->UpdateLabels();
    ASSERT_EQ(Drag(MapButton(0), SlotButton(slot)), DragResult::Dropped) << "slot " << slot;
}

}  // namespace cliptest
