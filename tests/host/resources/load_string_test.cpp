// LoadStringW on the fixture modules: the same expectations hold for our tables
// on Linux and for windres-compiled resources under the real platform.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fixture_modules.h"
#include "fixtures/fixture_ids.h"

namespace {

using restest::FixtureModule;
using restest::Units;

const std::u16string kGreeting = u"Grüße – Ébene 東京 😀";
const std::u16string kQuoted = u"say \"hi\"\tthen\\stop";

std::u16string LongText(std::size_t n) {
    std::u16string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char16_t>(u'a' + i % 26));
    return s;
}

// Not "LoadString": the platform header makes that a macro.
class StringTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(alpha.Loaded()) << RESFIXTURE_ALPHA;
        ASSERT_TRUE(beta.Loaded()) << RESFIXTURE_BETA;
    }
    FixtureModule alpha{RESFIXTURE_ALPHA};
    FixtureModule beta{RESFIXTURE_BETA};
};

TEST_F(StringTable, TextsComeBackAsUtf16CodeUnits) {
    struct Case {
        UINT id;
        std::u16string text;
    };
    const Case cases[] = {
        {IDS_NAME, u"Alpha"},
        {IDS_GREETING, kGreeting},  // non-ASCII, and one character outside the BMP
        {IDS_QUOTED, kQuoted},      // doubled quotes and escapes of the script syntax
        {IDS_LONG, LongText(300)},
    };
    for (const Case& c : cases) {
        std::vector<WCHAR> buffer(400, WCHAR(0x7777));
        const int n =
            LoadStringW(alpha.Instance(), c.id, buffer.data(), static_cast<int>(buffer.size()));
        EXPECT_EQ(n, static_cast<int>(c.text.size())) << "id " << c.id;
        EXPECT_EQ(Units(buffer.data(), n), c.text) << "id " << c.id;
        EXPECT_EQ(buffer[static_cast<std::size_t>(n)], 0) << "id " << c.id;
    }
    // The surrogate pair counts as two units.
    EXPECT_EQ(kGreeting.size(), 19u);
}

TEST_F(StringTable, CopiesAtMostMaxMinusOneUnitsAndATerminator) {
    struct Case {
        UINT id;
        int max;
        int expected;
    };
    const Case cases[] = {
        {IDS_LONG, 256, 255},  // the plug-ins' 256-unit buffer cuts at 255
        {IDS_LONG, 301, 300},  // exactly fits
        {IDS_LONG, 2, 1},
        {IDS_NAME, 5, 4},  // one short
        {IDS_NAME, 6, 5},
        {IDS_GREETING, 19, 18},  // cut between the two halves of a surrogate pair
    };
    for (const Case& c : cases) {
        std::vector<WCHAR> buffer(static_cast<std::size_t>(c.max) + 8, WCHAR(0x7777));
        const int n = LoadStringW(alpha.Instance(), c.id, buffer.data(), c.max);
        ASSERT_EQ(n, c.expected) << "id " << c.id << " max " << c.max;
        EXPECT_EQ(buffer[static_cast<std::size_t>(n)], 0) << "id " << c.id << " max " << c.max;
        for (std::size_t i = static_cast<std::size_t>(c.max); i < buffer.size(); ++i) {
            EXPECT_EQ(buffer[i], WCHAR(0x7777))
                << "wrote past max, id " << c.id << " max " << c.max;
        }
    }
    std::vector<WCHAR> buffer(300);
    ASSERT_EQ(LoadStringW(alpha.Instance(), IDS_GREETING, buffer.data(), 19), 18);
    EXPECT_EQ(Units(buffer.data(), 18), kGreeting.substr(0, 18));
}

TEST_F(StringTable, MissingStringGivesZero) {
    WCHAR buffer[64];
    // Same block of sixteen ids as existing strings, another block, and beyond every block.
    for (const UINT id : {UINT(IDS_MISSING), UINT(999), UINT(65535)}) {
        EXPECT_EQ(LoadStringW(alpha.Instance(), id, buffer, 64), 0) << "id " << id;
    }
    // A null buffer is refused rather than written through.
    EXPECT_EQ(LoadStringW(alpha.Instance(), IDS_NAME, nullptr, 64), 0);
}

TEST_F(StringTable, ZeroMaxHandsOutAReadOnlyPointerToTheText) {
    const WCHAR* text = nullptr;
    const int n = LoadStringW(alpha.Instance(), IDS_GREETING, reinterpret_cast<LPWSTR>(&text), 0);
    ASSERT_EQ(n, static_cast<int>(kGreeting.size()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Units(text, n), kGreeting);

    const WCHAR* again = nullptr;
    LoadStringW(alpha.Instance(), IDS_GREETING, reinterpret_cast<LPWSTR>(&again), 0);
    EXPECT_EQ(again, text) << "the pointer is into the resource itself, not a copy";

    const WCHAR* none = nullptr;
    EXPECT_EQ(LoadStringW(alpha.Instance(), 999, reinterpret_cast<LPWSTR>(&none), 0), 0);
}

TEST_F(StringTable, ModulesKeepTheirOwnTables) {
    ASSERT_NE(alpha.Instance(), beta.Instance());
    WCHAR buffer[64];
    ASSERT_EQ(LoadStringW(alpha.Instance(), IDS_NAME, buffer, 64), 5);
    EXPECT_EQ(Units(buffer, 5), u"Alpha");
    ASSERT_EQ(LoadStringW(beta.Instance(), IDS_NAME, buffer, 64), 4);
    EXPECT_EQ(Units(buffer, 4), u"Beta");
    ASSERT_EQ(LoadStringW(beta.Instance(), IDS_GREETING, buffer, 64), 5);
    EXPECT_EQ(Units(buffer, 5), u"Hallo");
    EXPECT_EQ(LoadStringW(beta.Instance(), IDS_ONLY_ALPHA, buffer, 64), 0);
    EXPECT_GT(LoadStringW(alpha.Instance(), IDS_ONLY_ALPHA, buffer, 64), 0);
}

TEST_F(StringTable, ModuleHandleIsTheLoadBase) {
    // The module's headers sit at its base on both platforms.
    const auto* base = reinterpret_cast<const unsigned char*>(alpha.Instance());
    ASSERT_NE(base, nullptr);
#ifdef _WIN32
    EXPECT_EQ(std::memcmp(base, "MZ", 2), 0);
#else
    EXPECT_EQ(std::memcmp(base,
                          "\x7f"
                          "ELF",
                          4),
              0);
#endif
    EXPECT_GT(alpha.ExportAddress(), static_cast<const void*>(base));
}

}  // namespace
