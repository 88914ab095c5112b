// The reload buttons: a bitmap map's file read again into the same bitmap object, with
// the bitmap manager's code on the host's debug output; nothing for anything else.
#include <hostapp/ui/debug_output.h>
#include <hostapp/io/png_file.h>
#include <sdk/bitmap.h>

#include <filesystem>

#include "clipboard_fixture.h"

namespace cliptest {
namespace {

using Reload = Clipboard;

// A picture file the test rewrites while the map holds it.
class BitmapReload : public Clipboard {
protected:
    void SetUp() override {
        Clipboard::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it must be
        // looked for here before the scene is used.
        if (HasFatalFailure()) return;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name is part of the file name, so tests of this fixture do not overwrite each
        // other's picture.
        file = std::filesystem::temp_directory_path() /
               ("drox_clipboard_" + std::string(test->name()) + ".png");
        // The file has to exist before the map is given its name and asked for a bitmap.
        Paint(255, 0, 0);
        map = scene->Add(NewDefaultBitmapTex());
        ASSERT_NE(map, nullptr);
        map->SetMapName(MSTR::FromUTF8(file.string()).data(), true);
        ASSERT_NE(map->GetBitmap(0), nullptr);
    }
    void TearDown() override {
        Clipboard::TearDown();
        // The name is still empty when SetUp gave up early, and then there is nothing to remove.
        if (!file.empty()) std::filesystem::remove(file);
    }
    void Paint(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        // Four identical pixels, 2 * 2 * 3 = 12 bytes, so the single pixel the tests read speaks
        // for the whole picture.
        const std::vector<std::uint8_t> rgb{r, g, b, r, g, b, r, g, b, r, g, b};
        ASSERT_TRUE(io::WritePngFile(file, 2, 2, rgb, nullptr));
    }
    static AColor Pixel(Bitmap* bitmap) { return bitmap->GetPixel(1, 1); }

    std::filesystem::path file;
    BitmapTex* map = nullptr;
};

TEST_F(BitmapReload, TheReloadButtonRereadsTheFileIntoTheSameBitmap) {
    OpenUtility();
    DropIntoSlot(map, 1);
    Bitmap* before = map->GetBitmap(0);
    ASSERT_EQ(Pixel(before).r, 1.0f);
    // Only the file changes here; the bitmap stays red until the button is clicked.
    Paint(0, 0, 255);
    ScopedDebugCapture debug;
    ui_driver::Click(ReloadButton(1));
    EXPECT_EQ(debug.Text(), MSTR(_M("0\n")));
    // The same pointer must come back, since whoever holds the bitmap should see the new pixels:
    // red goes from 1 to 0 and blue to 1.
    EXPECT_EQ(map->GetBitmap(0), before);
    EXPECT_EQ(Pixel(before).r, 0.0f);
    EXPECT_EQ(Pixel(before).b, 1.0f);
}

TEST_F(BitmapReload, TheFloaterReloadsAfterTheUtilityClosedAndAFailureKeepsThePixels) {
    OpenUtility();
    ui_driver::Click(GetDlgItem(Rollup(), IDC_PANEL_FLOATER));
    DropIntoSlot(map, 13);
    // Slot 13 is in the floater, so its reload button must still work once the rollup is gone.
    CloseUtility();
    Bitmap* before = map->GetBitmap(0);
    Paint(0, 255, 0);
    {
        // The inner scope ends this capture before the second click, so each check sees the output
        // of one reload.
        ScopedDebugCapture debug;
        ui_driver::Click(ReloadButton(13));
        EXPECT_EQ(debug.Text(), MSTR(_M("0\n")));
    }
    EXPECT_EQ(Pixel(before).g, 1.0f);
    // With the file gone the reload must fail, and the green pixels of the last good read must
    // remain in the same bitmap.
    std::filesystem::remove(file);
    ScopedDebugCapture debug;
    ui_driver::Click(ReloadButton(13));
    EXPECT_EQ(debug.Text(), MSTR(_M("1\n"))) << "the manager's code for a missing file";
    EXPECT_EQ(map->GetBitmap(0), before);
    EXPECT_EQ(Pixel(before).g, 1.0f);
    EXPECT_EQ(Offered(13), map);
}

TEST_F(Reload, ASlotWithoutABitmapWritesNothing) {
    OpenUtility();
    // The floater has to be open before the drops, because a slot's button is null while its
    // window is closed.
    ui_driver::Click(GetDlgItem(Rollup(), IDC_PANEL_FLOATER));
    DropIntoSlot(NewMap(_M("Procedural")), 2);
    BitmapTex* unnamed = scene->Add(NewDefaultBitmapTex());
    ASSERT_NE(unnamed, nullptr);
    DropIntoSlot(unnamed, 3);
    DropIntoSlot(unnamed, 14);
    ScopedDebugCapture debug;
    // Nothing was dropped into slots 0 and 10, slot 2 holds a map that is not a bitmap, and slots
    // 3 and 14 hold a bitmap map with no file. None may write even a code.
    for (int slot : {0, 2, 3, 10, 14}) ui_driver::Click(ReloadButton(slot));
    EXPECT_EQ(debug.Text(), MSTR());
}

}  // namespace
}  // namespace cliptest
