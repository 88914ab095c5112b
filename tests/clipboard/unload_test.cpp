// Unloading the clipboard's library with maps still in its slots and its floater open,
// in both orders of loading it and Grainfield, as the host tears down: its windows
// first, then each library in reverse load order, each library's own objects gone before
// its code is. Run under AddressSanitizer to see that nothing is touched after it is gone.
#include <sdk/imtl.h>

#include "clipboard_fixture.h"
#include "fixture_ids.h"

namespace cliptest {
namespace {

class Unload : public ::testing::TestWithParam<bool> {};

TEST_P(Unload, MapsStillHeldAndAnOpenFloaterGoCleanly) {
    const bool swatchbinFirst = GetParam();
    std::unique_ptr<PluginLibrary> first =
        LoadLibraryNamed(swatchbinFirst ? "Swatchbin" : "Grainfield");
    std::unique_ptr<PluginLibrary> second =
        LoadLibraryNamed(swatchbinFirst ? "Grainfield" : "Swatchbin");
    ASSERT_TRUE(first && second);
    PluginLibrary& clipboard = swatchbinFirst ? *first : *second;
    PluginLibrary& grainfield = swatchbinFirst ? *second : *first;
    UtilityObj* utility = CreateUtility(clipboard);
    ASSERT_NE(utility, nullptr);

    auto panel = std::make_unique<UtilitiesPanel>();
    auto editor = std::make_unique<MaterialEditor>();
    auto scene = std::make_unique<Scene>();
    SlotMtl* material = scene->Add(new SlotMtl());
    auto* materialPanel = static_cast<SlotPanel*>(ui_driver::OpenPanel(*editor, material));
    ASSERT_NE(materialPanel, nullptr);
    auto* noise = static_cast<Texmap*>(grainfield.Classes()[0].desc->Create(FALSE));
    ASSERT_NE(noise, nullptr);
    material->SetSubTexmap(0, noise);
    materialPanel->UpdateLabels();

    ui_driver::OpenUtility(*panel, utility);
    HWND rollup = panel->RollupDialog(0);
    ui_driver::Click(GetDlgItem(rollup, IDC_PANEL_FLOATER));
    ASSERT_EQ(Floaters().size(), 1u);
    HWND floater = Floaters().front();
    HWND mapButton = materialPanel->Button(IDC_MAP_A);
    for (HWND slot : {GetDlgItem(rollup, SWATCHBIN_SLOT_BUTTONS[0]),
                      GetDlgItem(floater, SWATCHBIN_SLOT_BUTTONS[10])})
        ASSERT_EQ(ui_driver::DragAndDrop(mapButton, slot, DropChoice::Instance),
                  DragResult::Dropped);
    // From here on only the clipboard holds the noise.
    material->SetSubTexmap(0, nullptr);
    ui_driver::ClosePanel(*editor);
    ui_driver::CloseUtility(*panel);
    editor.reset();
    scene.reset();
    ASSERT_TRUE(IsWindow(floater));

    if (swatchbinFirst) {
        // Grainfield goes first: its objects go before its code, the clipboard's slots with them.
        noise->DeleteMe();
        EXPECT_EQ(Text(GetDlgItem(floater, SWATCHBIN_SLOT_BUTTONS[10])), MSTR(_M("(none)")));
        second.reset();
        first.reset();
    } else {
        second.reset();  // the clipboard: its floater and the noise it holds go with it
        EXPECT_FALSE(IsWindow(floater));
        first.reset();
    }
    EXPECT_TRUE(Floaters().empty());
    panel.reset();
}

INSTANTIATE_TEST_SUITE_P(LoadOrders, Unload, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& order) {
                             return std::string(order.param ? "SwatchbinFirst" : "GrainfieldFirst");
                         });

}  // namespace
}  // namespace cliptest
