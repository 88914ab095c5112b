// The three plug-in libraries as the host sees them: entry points, descriptor identity,
// the maker's extension, and their entry in the class directory.
#include "module_frame_support.h"

#include <drox/drox_class_desc.h>
#include <hostapp/core/class_directory.h>
#include <sdk/paramdesc.h>

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

using frametest::PluginFile;
using frametest::Units;

struct DroxExpectation {
    float pluginVersion;
    std::u16string buildDate;
};

// What the tests expect of one library. The two optionals differ when unset: no category means the
// host's own 3D map category is expected, while no drox means the class must not carry the maker's
// extension at all.
struct LibraryExpectation {
    const char* library;
    std::u16string description;
    std::u16string className;
    SClass_ID superClass;
    Class_ID classID;
    std::optional<std::u16string> category;  // read from the host when unset below
    std::optional<DroxExpectation> drox;
};

// Asked of the host when a test runs, so the expectation follows the host's own text and not a
// copy of it kept here.
std::u16string Host3DMapCategory() { return Units(TEXMAP_CAT_3D); }

const LibraryExpectation kLibraries[] = {
    {"Grainfield", u"Drox's Materials and Textures", u"Grainfield", 0xC10,
     Class_ID(0x7C904D20, 0x05233275), std::nullopt, DroxExpectation{2.04f, u"Jun  3 2023"}},
    {"Overcoat", u"Drox Studio, Inc.", u"Utility Material", 0xC00, Class_ID(0x624D6FC7, 0x11B75EC3),
     u"", DroxExpectation{2.07f, u"May 29 2023"}},
    {"Swatchbin", u"Swatch Bin", u"Swatch Bin", 0x1020, Class_ID(0x4EFB77BC, 0x95209834),
     u"Drox Plugins", std::nullopt},
};

// Each test loads its library afresh and owns it through loaded_, so a test may unload it without
// disturbing the others.
class PluginLibraryTest : public ::testing::TestWithParam<LibraryExpectation> {
protected:
    void SetUp() override {
        loaded_ = LoadPluginLibrary(PluginFile(GetParam().library));
        // A fatal failure here keeps the test body from running, so library() can dereference the
        // pointer without a check of its own.
        ASSERT_TRUE(loaded_) << loaded_.message;
    }
    PluginLibrary& library() { return *loaded_.library; }
    template <typename Fn>
    Fn entry(const char* name) {
        // The export comes back untyped and nothing compares it with Fn, so the caller must name
        // the function type that belongs to the export.
        auto fn = reinterpret_cast<Fn>(library().FindExport(name));
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }
    // Asks the library itself, not the host's record of it. The descriptor belongs to the library
    // and must not be used after unloading.
    ClassDesc* descriptor() { return entry<LibClassDescFn>("LibClassDesc")(0); }

    PluginLoadResult loaded_;
};

TEST_P(PluginLibraryTest, EntryPointsAnswerTheFixedValues) {
    EXPECT_EQ(entry<LibNumberClassesFn>("LibNumberClasses")(), 1);
    EXPECT_EQ(entry<CanAutoDeferFn>("CanAutoDefer")(), 1);
    EXPECT_EQ(entry<LibVersionFn>("LibVersion")(), 0x65904000u);
    EXPECT_EQ(Units(entry<LibDescriptionFn>("LibDescription")()), GetParam().description);
}

TEST_P(PluginLibraryTest, LibClassDescGivesOneStableDescriptorAtIndexZeroOnly) {
    const auto libClassDesc = entry<LibClassDescFn>("LibClassDesc");
    ClassDesc* first = libClassDesc(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(libClassDesc(0), first);
    // Both neighbours of the valid index and both ends of int, so a check that forgets negative
    // numbers shows up.
    for (const int index : {1, -1, 2, INT_MIN, INT_MAX})
        EXPECT_EQ(libClassDesc(index), nullptr) << index;
    // Asked again after the refused indices, to show that they did not disturb the answer for
    // index 0.
    EXPECT_EQ(libClassDesc(0), first);
    ASSERT_EQ(library().Classes().size(), 1u);
    // The host must have registered this very descriptor, not another with equal contents.
    EXPECT_EQ(library().Classes()[0].desc, first);
}

TEST_P(PluginLibraryTest, DescriptorReportsTheClassIdentity) {
    const LibraryExpectation& want = GetParam();
    ClassDesc* cd = descriptor();
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->IsPublic(), 1);
    EXPECT_EQ(Units(cd->ClassName()), want.className);
    EXPECT_EQ(Units(cd->NonLocalizedClassName()), want.className);
    EXPECT_EQ(cd->SuperClassID(), want.superClass);
    EXPECT_EQ(cd->ClassID(), want.classID);
    const MCHAR* category = cd->Category();
    ASSERT_NE(category, nullptr) << "a category, if empty, is still a string";
    // value_or puts the host's category in only where the row leaves its own unset.
    EXPECT_EQ(Units(category), want.category.value_or(Host3DMapCategory()));
    // Everything else keeps the host's defaults, but for one published interface: the
    // texture map and the material describe their parameters.
    EXPECT_EQ(cd->OkToCreate(), TRUE);
    const bool describes = want.superClass != UTILITY_CLASS_ID;
    EXPECT_EQ(cd->NumInterfaces(), describes ? 1 : 0);
    EXPECT_EQ(GetParamDescription(cd) != nullptr, describes);
    // The first index past the end must give null: 1 where one interface is published, 0 where
    // there is none.
    EXPECT_EQ(cd->GetInterfaceAt(describes ? 1 : 0), nullptr);
}

// Checks the same values as the tests above, but as the host's library object and class record
// hold them, so a mistake made while loading shows up apart from a wrong answer by the library.
TEST_P(PluginLibraryTest, HostCopiedWhatTheLibraryAnswered) {
    const LibraryExpectation& want = GetParam();
    EXPECT_EQ(library().VersionWord(), 0x65904000u);
    EXPECT_EQ(library().CanAutoDefer(), 1);
    EXPECT_EQ(Units(library().Description()), want.description);
    ASSERT_EQ(library().NumClasses(), 1);
    const PluginClassInfo& info = library().Classes()[0];
    EXPECT_EQ(Units(info.className), want.className);
    EXPECT_EQ(Units(info.nonLocalizedClassName), want.className);
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(info.category.has_value());
    EXPECT_EQ(Units(*info.category), want.category.value_or(Host3DMapCategory()));
    EXPECT_EQ(info.classID, want.classID);
    EXPECT_EQ(info.superClassID, want.superClass);
}

TEST_P(PluginLibraryTest, MakerExtensionOnlyWhereTheMakerDeclaresIt) {
    const LibraryExpectation& want = GetParam();
    DroxClassDesc* drox = AsDroxClassDesc(descriptor());
    // A row without an expectation still tests something: the cast must answer null for that
    // class.
    if (!want.drox) {
        EXPECT_EQ(drox, nullptr);
        return;
    }
    ASSERT_NE(drox, nullptr);
    // Exact float equality works because the expected number is a float literal too; a double such
    // as 2.04 would not compare equal.
    EXPECT_EQ(drox->PluginVersion(), want.drox->pluginVersion);
    EXPECT_EQ(Units(drox->BuildDate()), want.drox->buildDate);
    // Compared with the library's own LibVersion export, so the two answers cannot drift apart.
    EXPECT_EQ(drox->HostVersion(), entry<LibVersionFn>("LibVersion")());
    const std::u16string copyright = Units(drox->CopyrightText());
    EXPECT_NE(copyright.find(u"Drox Studio, Inc."), std::u16string::npos)
        << drox->CopyrightText().ToUTF8();
    EXPECT_NE(copyright.find(u"2023"), std::u16string::npos) << drox->CopyrightText().ToUTF8();
    EXPECT_EQ(copyright.find_first_of(u"\r\n"), std::u16string::npos) << "one line";
}

TEST_P(PluginLibraryTest, ClassIsInTheDirectoryWhileTheLibraryIsLoaded) {
    const LibraryExpectation& want = GetParam();
    ClassDesc* cd = descriptor();
    EXPECT_EQ(FindClassDesc(want.superClass, want.classID), cd);
    // Unloading must take the class out of the directory. From here cd points to an object that is
    // gone, so the second lookup goes by the IDs, which belong to the test's parameter.
    loaded_.library.reset();
    EXPECT_EQ(FindClassDesc(want.superClass, want.classID), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Libraries, PluginLibraryTest, ::testing::ValuesIn(kLibraries),
                         [](const auto& param_info) {
                             // The library's name becomes the suffix of the test's name, so it
                             // must be unique and hold only letters, digits and underscores.
                             return std::string(param_info.param.library);
                         });

}  // namespace
