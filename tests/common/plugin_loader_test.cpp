// The host's loader: what it rejects, how it says so, and what it does not ask a library
// it has rejected.
#include "module_frame_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using frametest::FixtureFile;
using frametest::PluginFile;
using frametest::Units;

// Gives the host's loader files it must refuse and checks that no library comes back, that the
// error code fits and that the message is one line starting with the file's name. For version
// mismatches a second handle keeps the fixture library in memory, so its call counter can be read
// after the loader has let go. The other tests cover what is accepted, how a version word splits
// into fields, and the search of the plug-in folder.
struct RejectionCase {
    const char* label;
    std::filesystem::path file;
    PluginLoadError error;
    const char* reason;  // a fragment the message must hold
};

std::filesystem::path TextFileNamedLikeALibrary() {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       (std::string("drox_not_a_library") + kPluginLibrarySuffix);
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // path is returned. A file left by an earlier run is overwritten.
    std::ofstream(file) << "plain text, no library\n";
    return file;
}

// Built while gtest registers its tests, so the text file exists before a test body runs. The
// folder case names something that exists but is no library, which must be told apart from a
// missing file. In the older release's word, 0x61A8 is 25000 and 0x3C is 60.
std::vector<RejectionCase> RejectionCases() {
    return {
        {"missing_file", FixtureFile("no_such_library"), PluginLoadError::MissingFile,
         "no such file"},
        {"folder", FixtureFile("no_such_library").parent_path(), PluginLoadError::NotLoadable,
         "cannot be loaded"},
        {"text_file", TextFileNamedLikeALibrary(), PluginLoadError::NotLoadable,
         "cannot be loaded"},
        {"no_entry_points", FixtureFile("no_entry_points_fixture"), PluginLoadError::NotAPlugin,
         "not a plug-in library"},
        {"missing_export", FixtureFile("missing_export_fixture"), PluginLoadError::MissingExport,
         "missing export CanAutoDefer"},
        {"older_release", FixtureFile("older_release_fixture"), PluginLoadError::WrongVersion,
         "release 25000, API 60 (version word 0x61A83C00)"},
        {"newer_release", FixtureFile("newer_release_fixture"), PluginLoadError::WrongVersion,
         "release 26001, API 64"},
        {"other_api", FixtureFile("other_api_fixture"), PluginLoadError::WrongVersion,
         "release 26000, API 65"},
        {"negative_class_count", FixtureFile("negative_count_fixture"),
         PluginLoadError::BadClassTable, "reports -1 classes"},
        {"null_descriptor", FixtureFile("null_descriptor_fixture"), PluginLoadError::BadClassTable,
         "class descriptor 0 of 1 is null"},
    };
}

class LoaderRejects : public ::testing::TestWithParam<RejectionCase> {};

TEST_P(LoaderRejects, WithOneLineNamingTheFile) {
    const RejectionCase& c = GetParam();
    const PluginLoadResult result = LoadPluginLibrary(c.file);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.library, nullptr);
    EXPECT_EQ(result.error, c.error);
    const std::string name = PathToUtf8(c.file);
    // With position 0, rfind tries the start of the string alone, so this checks that the message
    // begins with the file name and a colon.
    EXPECT_EQ(result.message.rfind(name + ": ", 0), 0u) << result.message;
    EXPECT_NE(result.message.find(c.reason), std::string::npos) << result.message;
    EXPECT_EQ(result.message.find('\n'), std::string::npos) << result.message;
}

INSTANTIATE_TEST_SUITE_P(Files, LoaderRejects, ::testing::ValuesIn(RejectionCases()),
                         [](const auto& param_info) {
                             return std::string(param_info.param.label);
                         });

// A library of another generation may have other entry points of the same names: after
// its version word the host asks it nothing.
TEST(Loader, AsksARejectedGenerationNothingButItsVersion) {
    for (const char* fixture :
         {"older_release_fixture", "newer_release_fixture", "other_api_fixture"}) {
        // Must be opened before the loader runs. The platform maps a library once per process and
        // counts its users, so the loader works on this same copy, and its unloading leaves the
        // counter in place.
        frametest::ResidentLibrary resident(FixtureFile(fixture));
        ASSERT_TRUE(resident.loaded()) << fixture;
        const auto calls =
            reinterpret_cast<int (*)()>(resident.symbol("FixtureCallsBesidesVersion"));
        ASSERT_NE(calls, nullptr);
        EXPECT_FALSE(LoadPluginLibrary(FixtureFile(fixture))) << fixture;
        // Read while resident still holds the library; the function pointer is invalid once it is
        // destroyed at the end of the round.
        EXPECT_EQ(calls(), 0) << fixture;
    }
}

TEST(Loader, AnotherSdkRevisionOfThisHostIsAccepted) {
    const PluginLoadResult result = LoadPluginLibrary(FixtureFile("sdk_revision_fixture"));
    ASSERT_TRUE(result) << result.message;
    // Release 26000 and API 64 match the host; only the last byte differs, as SDK revision 3.
    EXPECT_EQ(result.library->VersionWord(), 0x65904003u);
    EXPECT_EQ(Units(result.library->Description()), u"Fake plug-in");
}

TEST(Loader, VersionWordFields) {
    EXPECT_EQ(VersionWordRelease(0x65904000), 26000u);
    EXPECT_EQ(VersionWordApi(0x65904000), 64u);
    EXPECT_EQ(VersionWordSdkRevision(0x65904000), 0u);
    EXPECT_EQ(HOST_VERSION_WORD, 0x65904000u);
    // Only the last byte is free to vary. 0x65904100 is API 65 and 0x65903F00 is API 63, while
    // 0x00004000 has the right API but release 0.
    EXPECT_TRUE(IsCompatibleVersionWord(0x659040FF));
    EXPECT_FALSE(IsCompatibleVersionWord(0x65904100));
    EXPECT_FALSE(IsCompatibleVersionWord(0x65903F00));
    EXPECT_FALSE(IsCompatibleVersionWord(0x00004000));
}

TEST(Loader, TheThreeLibrariesLoadSideBySide) {
    // Keeps each library loaded while the next one loads, so their equally named entry points are
    // present together.
    std::vector<PluginLoadResult> loaded;
    for (const char* name : {"Grainfield", "Overcoat", "Swatchbin"}) {
        loaded.push_back(LoadPluginLibrary(PluginFile(name)));
        ASSERT_TRUE(loaded.back()) << loaded.back().message;
    }
    std::set<ClassDesc*> descriptors;
    for (const PluginLoadResult& r : loaded) descriptors.insert(r.library->Classes().at(0).desc);
    // Fewer than three would mean that two libraries handed out the same descriptor, as when one
    // library's call ends up in another's function of the same name.
    EXPECT_EQ(descriptors.size(), 3u);
}

TEST(Loader, PluginFolderHoldsTheThreeLibraries) {
    std::set<std::string> names;
    for (const std::filesystem::path& file : FindPluginLibraries(DefaultPluginFolder())) {
        names.insert(PathToUtf8(file.stem()));
        EXPECT_EQ(file.extension(), kPluginLibrarySuffix);
    }
    // Whole sets are compared, so an additional library in the folder fails too, while the order
    // of the search does not matter.
    EXPECT_EQ(names, (std::set<std::string>{"Grainfield", "Overcoat", "Swatchbin"}));
    // The name x serves only to reach the fixture folder and need not exist. A folder that is
    // missing must give an empty list, not an exception.
    EXPECT_TRUE(FindPluginLibraries(FixtureFile("x").parent_path() / "no_such_folder").empty());
}

}  // namespace
