// GetResourceString: one buffer of 256 UTF-16 code units per library, reused by every call,
// texts cut to 255 units, null for what is not there.
#include "frame_fixture_ids.h"
#include "module_frame_support.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <resource_registry.h>
#endif

namespace {

using frametest::FixtureFile;
using frametest::PluginFile;
using frametest::Units;

using GetStringFn = const MCHAR* (*)(int);

// Builds a text of known length, ten code units a round, so an expected cut can be counted off:
// Digits(25) is 250 units, and five letters more make 255.
std::u16string Digits(int tens) {
    std::u16string s;
    for (int i = 0; i < tens; ++i) s += u"0123456789";
    return s;
}

TEST(SwatchbinStrings, OneBufferServesEveryCall) {
    // The loaded result owns the library, and the export and descriptor fetched below point into
    // that library. They can be used as long as this local lives, so it stays for the whole test.
    PluginLoadResult loaded = LoadPluginLibrary(PluginFile("Swatchbin"));
    ASSERT_TRUE(loaded) << loaded.message;
    const auto libDescription =
        reinterpret_cast<LibDescriptionFn>(loaded.library->FindExport("LibDescription"));
    ASSERT_NE(libDescription, nullptr);
    ClassDesc* cd = loaded.library->Classes().at(0).desc;

    const MCHAR* description = libDescription();
    ASSERT_NE(description, nullptr);
    // The first text has to be checked here, before Category() is called, because that call writes
    // over the same buffer.
    EXPECT_EQ(Units(description), u"Swatch Bin");
    const MCHAR* category = cd->Category();
    // This compares addresses, not texts. Equal pointers from two different calls show that the
    // second string was written where the first one stood.
    EXPECT_EQ(category, description);
    EXPECT_EQ(Units(description), u"Drox Plugins") << "the first pointer now shows the second text";
    // The host took its copies as they came.
    EXPECT_EQ(Units(loaded.library->Description()), u"Swatch Bin");
}

TEST(GrainfieldStrings, ClassNameComesFromTheStringTable) {
    PluginLoadResult loaded = LoadPluginLibrary(PluginFile("Grainfield"));
    ASSERT_TRUE(loaded) << loaded.message;
    ClassDesc* cd = loaded.library->Classes().at(0).desc;
    const MCHAR* name = cd->ClassName();
    EXPECT_EQ(Units(name), u"Grainfield");
    EXPECT_EQ(cd->NonLocalizedClassName(), name) << "both read string 30411 into the one buffer";
    const auto libDescription =
        reinterpret_cast<LibDescriptionFn>(loaded.library->FindExport("LibDescription"));
    ASSERT_NE(libDescription, nullptr);
    // The description does not pass through the shared buffer, so this call leaves the class name
    // in place and the next line still reads it through the old pointer.
    EXPECT_NE(libDescription(), name) << "the description is a literal";
    EXPECT_EQ(Units(name), u"Grainfield");
}

// One row of the table test. An unset text means that a null pointer is expected, which is a
// different answer from a pointer to an empty string.
struct StringCase {
    const char* label;
    int id;
    std::optional<std::u16string> text;  // unset: null
};

// The long rows meet the limit from both sides. 250 digits and ABCDE fill the 255 units exactly, a
// 256th unit is dropped, and 300 digits are cut to the first 255, ending in 01234. In the
// surrogate row 250 digits, four letters and the high half D83D make 255, so the low half is lost.
const StringCase kStringCases[] = {
    {"short", IDS_FIXTURE_DESCRIPTION, u"Frame Fixture"},
    {"one_character", IDS_ONE_CHARACTER, u"x"},
    {"exactly_255_units_fit", IDS_LENGTH_255, Digits(25) + u"ABCDE"},
    {"256_units_lose_the_last", IDS_LENGTH_256, Digits(25) + u"ABCDE"},
    {"300_units_keep_255", IDS_LENGTH_300, Digits(30).substr(0, 255)},
    // Counted in code units: the cut may fall inside a surrogate pair.
    {"cut_inside_a_surrogate_pair", IDS_SURROGATE_AT_CUT,
     Digits(25) + u"ABCD" + std::u16string(1, u'\xD83D')},
    {"highest_id", IDS_HIGHEST, u"highest id"},
    {"missing_id", IDS_NOT_IN_TABLE, std::nullopt},
    {"id_zero", 0, std::nullopt},
};

class FrameFixtureStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(FrameFixtureStrings, LoadsCutsOrAnswersNull) {
    PluginLoadResult loaded = LoadPluginLibrary(FixtureFile("frame_fixture"));
    ASSERT_TRUE(loaded) << loaded.message;
    const auto getString =
        reinterpret_cast<GetStringFn>(loaded.library->FindExport("FixtureGetResourceString"));
    ASSERT_NE(getString, nullptr);
    // Something in the buffer first, so a stale text cannot pass for a result.
    ASSERT_NE(getString(IDS_FIXTURE_SECOND), nullptr);

    const MCHAR* text = getString(GetParam().id);
    // Rows without a text end here, since the checks further down read through the pointer.
    if (!GetParam().text) {
        EXPECT_EQ(text, nullptr);
        return;
    }
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Units(text), *GetParam().text);
    // States the limit on its own, apart from the expected text, so a row added with a text that
    // is too long fails here as well.
    EXPECT_LE(Units(text).size(), 255u);
}

// The label becomes part of the test name. GoogleTest wants letters, digits and underscores there
// and no name twice, so new rows need a unique label in that form.
INSTANTIATE_TEST_SUITE_P(Cases, FrameFixtureStrings, ::testing::ValuesIn(kStringCases),
                         [](const auto& param_info) {
                             return std::string(param_info.param.label);
                         });

TEST(FrameFixture, DllMainStoredTheModuleHandleTheHostPassed) {
    PluginLoadResult loaded = LoadPluginLibrary(FixtureFile("frame_fixture"));
    ASSERT_TRUE(loaded) << loaded.message;
    using HandleFn = HINSTANCE (*)();
    const auto moduleHandle =
        reinterpret_cast<HandleFn>(loaded.library->FindExport("FixtureModuleHandle"));
    ASSERT_NE(moduleHandle, nullptr);
    // Checked before the comparison, because two null handles would be equal and would pass it.
    EXPECT_NE(moduleHandle(), nullptr);
    EXPECT_EQ(moduleHandle(), loaded.library->ModuleHandle());
    // The descriptor's texts were copied before the buffer moved on to the next string.
    EXPECT_EQ(Units(loaded.library->Description()), u"Frame Fixture");
    EXPECT_EQ(Units(loaded.library->Classes().at(0).className), u"second text");
    // The category is held as an optional, which lets the host tell a descriptor that answered
    // null from one that gave an empty text.
    EXPECT_FALSE(loaded.library->Classes().at(0).category.has_value())
        << "a null category stays null";
}

#if !defined(_WIN32)
// Only the Linux loader can map a library without telling it; Windows always calls DllMain.
TEST(FrameFixture, NoStringsBeforeTheModuleHandleIsKnown) {
    frametest::ResidentLibrary resident(FixtureFile("frame_fixture"));
    ASSERT_TRUE(resident.loaded());
    const auto getString =
        reinterpret_cast<GetStringFn>(resident.symbol("FixtureGetResourceString"));
    ASSERT_NE(getString, nullptr);
    // The string exists, yet the look-up gives null because the library has not been told its own
    // module handle. The check after it finds the same string through the host, which shows that
    // the handle is what is lacking and not the table.
    EXPECT_EQ(getString(IDS_FIXTURE_DESCRIPTION), nullptr);
    // The table itself is there: the host finds it by the module's base.
    EXPECT_NE(
        HostFindStringResource(HostModuleHandleOf(resident.handle()), IDS_FIXTURE_DESCRIPTION),
        nullptr);
}

TEST(FrameFixture, ModuleHandleIsTheLoadBase) {
    PluginLoadResult loaded = LoadPluginLibrary(FixtureFile("frame_fixture"));
    ASSERT_TRUE(loaded) << loaded.message;
    // The address of an exported function lies somewhere inside the mapped library. Finding the
    // module from that address and getting the loader's handle back ties the handle to the place
    // where the library really sits.
    const void* exported = loaded.library->FindExport("FixtureModuleHandle");
    EXPECT_EQ(loaded.library->ModuleHandle(), HostModuleHandleOfAddress(exported));
}
#endif

}  // namespace
