// Loading the plug-in folder as a set: a damaged library is reported and skipped, the
// others load; unloading tears the user interface down before any library goes.
#include <hostapp/core/class_directory.h>
#include <hostapp/ui/material_editor.h>
#include <hostapp/plugins/plugin_library.h>
#include <sdk/imtl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Kept in alphabetical order, because the tests expect the library at index i of a loaded set to
// be the name at index i here.
const char* const kLibraries[] = {"Grainfield", "Overcoat", "Swatchbin"};

fs::path Library(const char* name) {
    return DefaultPluginFolder() / (std::string(name) + kPluginLibrarySuffix);
}

// A folder of this test's own, emptied first.
fs::path ScratchFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() / ("drox_" + std::string(test->name()));
    // A failed ASSERT leaves a test before its own clean-up, so files from an earlier run may
    // still be here.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The first `bytes` bytes of a real library.
void WriteCutCopy(const fs::path& from, const fs::path& to, std::size_t bytes) {
    std::ifstream in(from, std::ios::binary);
    std::vector<char> head(bytes);
    in.read(head.data(), static_cast<std::streamsize>(bytes));
    // If the source is shorter than asked for, the buffer shrinks to what was read, so the copy is
    // not padded with zeros.
    head.resize(static_cast<std::size_t>(in.gcount()));
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the caller tries to load it.
    std::ofstream(to, std::ios::binary)
        .write(head.data(), static_cast<std::streamsize>(head.size()));
}

TEST(PluginLibraries, ACutShortLibraryIsRefusedInOneLine) {
    const fs::path dir = ScratchFolder();
    // The lengths go from a file with some of its headers down to a few bytes, and the loader must
    // give the same kind of error for each.
    for (std::size_t bytes : {std::size_t{3000}, std::size_t{64}, std::size_t{10}}) {
        const fs::path cut = dir / ("Cut" + std::to_string(bytes) + kPluginLibrarySuffix);
        WriteCutCopy(Library("Grainfield"), cut, bytes);
        PluginLoadResult r = LoadPluginLibrary(cut);
        EXPECT_FALSE(r) << bytes;
        EXPECT_EQ(r.error, PluginLoadError::NotLoadable) << bytes;
        EXPECT_NE(r.message.find(cut.filename().string()), std::string::npos) << r.message;
        EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;
        // Windows message texts can contain %1 as a placeholder for the file name; it must not
        // reach the user unfilled.
        EXPECT_EQ(r.message.find("%1"), std::string::npos) << r.message;
    }
    fs::remove_all(dir);
}

TEST(PluginLibraries, ABadLibraryInTheFolderIsSkippedAndTheOthersLoad) {
    const fs::path dir = ScratchFolder();
    for (const char* name : kLibraries)
        fs::copy_file(Library(name), dir / Library(name).filename());
    // Sorted first, so the set meets it before the sound ones.
    WriteCutCopy(Library("Overcoat"), dir / (std::string("Aaa") + kPluginLibrarySuffix), 3000);
    {
        // The inner scope ends the set's life before the checks below it. The libraries have to be
        // unloaded by then, since Windows does not delete a library file that is still loaded.
        PluginSet set;
        const std::vector<std::string> skipped = set.LoadFolder(dir);
        ASSERT_EQ(skipped.size(), 1u);
        EXPECT_NE(skipped[0].find("Aaa"), std::string::npos) << skipped[0];
        ASSERT_EQ(set.NumLibraries(), 3);
        for (int i = 0; i < set.NumLibraries(); ++i)
            EXPECT_EQ(set.Library(i).File().filename(), Library(kLibraries[i]).filename());
        EXPECT_NE(FindClassDescByName(_M("Grainfield")), nullptr);
    }
    EXPECT_EQ(FindClassDescByName(_M("Grainfield")), nullptr) << "unloaded with the set";
    fs::remove_all(dir);
}

// Two copies of one library: the same class IDs from two files.
TEST(PluginLibraries, AClassIdTakenByAnEarlierLibraryStaysWithItInOneLine) {
    const fs::path dir = ScratchFolder();
    const fs::path first = dir / (std::string("First") + kPluginLibrarySuffix);
    const fs::path second = dir / (std::string("Second") + kPluginLibrarySuffix);
    // The names matter: First sorts before Second, so its class is registered and the copy's is
    // turned away.
    fs::copy_file(Library("Grainfield"), first);
    fs::copy_file(Library("Grainfield"), second);
    {
        PluginSet set;
        const std::vector<std::string> skipped = set.LoadFolder(dir);
        // Both libraries stay in the set; what is refused is the second one's class, not the file.
        ASSERT_EQ(set.NumLibraries(), 2);
        ASSERT_EQ(skipped.size(), 1u) << "one line for the one class";
        EXPECT_NE(skipped[0].find(PathToUtf8(second) + ": class \"Grainfield\""), std::string::npos)
            << skipped[0];
        EXPECT_NE(skipped[0].find(PathToUtf8(first) + ", loaded first"), std::string::npos)
            << skipped[0];
        EXPECT_EQ(skipped[0].find('\n'), std::string::npos);
        // This refers to data inside the set, so it must not be used after the scope closes.
        const PluginClassInfo& kept = set.Library(0).Classes().at(0);
        EXPECT_EQ(FindClassDesc(kept.superClassID, kept.classID), kept.desc);
        // The second library's entry points at the descriptor that holds the ID, which is the
        // first library's.
        EXPECT_EQ(set.Library(1).Classes().at(0).takenBy, kept.desc);
    }
    EXPECT_EQ(FindClassDescByName(_M("Grainfield")), nullptr) << "unloaded with the set";
    fs::remove_all(dir);
}

// Returning nonzero for WM_INITDIALOG lets Windows set the default focus; zero for other messages
// leaves them to the default dialog handling.
INT_PTR CALLBACK QuietProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST(PluginLibraries, UnloadingTearsTheUserInterfaceDownFirst) {
    PluginSet set;
    EXPECT_TRUE(set.LoadFolder(DefaultPluginFolder()).empty());
    ASSERT_EQ(set.NumLibraries(), 3);
    ASSERT_EQ(set.Library(0).File().filename(), Library("Grainfield").filename());
    auto editor = std::make_unique<MaterialEditor>();
    ClassDesc* noise = FindClassDescByName(_M("Grainfield"));
    ASSERT_NE(noise, nullptr);
    // Create returns a void pointer, so it is cast back to Animatable first and then down to the
    // texture map.
    auto* map = static_cast<Texmap*>(static_cast<Animatable*>(noise->Create(FALSE)));
    ASSERT_NE(map, nullptr);
    editor->Show(map);
    // A page built from the library's own template, as its panel builds them.
    ASSERT_NE(editor->AddRollupPage(set.Library(0).ModuleHandle(), MAKEINTRESOURCEW(1042),
                                    QuietProc, _M("Parameters")),
              nullptr);
    // Stays at -1 if the teardown callback does not run, which then fails the check below.
    int librariesAtTeardown = -1;
    // The map's code lives in the library, so it has to be deleted while that library is still
    // loaded.
    set.BeforeUnload([&] { map->DeleteMe(); });
    // Notes how many libraries are left at the moment the editor goes; a count below 3 would mean
    // that unloading had begun too early. The page it shows was built from a library's template.
    set.BeforeUnload([&] {
        librariesAtTeardown = set.NumLibraries();
        editor.reset();
    });
    set.UnloadAll();
    EXPECT_EQ(librariesAtTeardown, 3) << "the editor went while every library was loaded";
    EXPECT_EQ(set.NumLibraries(), 0);
    EXPECT_EQ(FindClassDescByName(_M("Grainfield")), nullptr);
}

}  // namespace
