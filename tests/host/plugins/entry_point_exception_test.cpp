// A library that throws from an entry point or a descriptor operation is refused in one line
// naming the call, and the host goes on: the next library loads.
#include <hostapp/plugins/plugin_library.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct Thrower {
    const char* call;
    const char* what;  // the exception's own text, which the refusal quotes; "" for none
};

class ThrowingLibrary : public ::testing::TestWithParam<Thrower> {};

TEST_P(ThrowingLibrary, IsRefusedNamingTheCallAndTheHostGoesOn) {
    const Thrower& t = GetParam();
    const std::filesystem::path file =
        DefaultPluginFolder().parent_path() / "throwing_fixtures" /
        (std::string("throws_from_") + t.call + kPluginLibrarySuffix);
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    PluginLoadResult r = LoadPluginLibrary(file);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, PluginLoadError::Threw);
    EXPECT_NE(r.message.find(file.filename().string()), std::string::npos) << r.message;
    const std::string said =
        std::string(t.call) + " threw an exception" + (*t.what ? std::string(": ") + t.what : "");
    EXPECT_TRUE(r.message.ends_with(said)) << r.message;
    EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;

    PluginLoadResult next = LoadPluginLibrary(DefaultPluginFolder() /
                                              (std::string("Swatchbin") + kPluginLibrarySuffix));
    EXPECT_TRUE(next) << next.message;
}

INSTANTIATE_TEST_SUITE_P(Calls, ThrowingLibrary,
                         ::testing::Values(Thrower{"LibDescription", "no description today"},
                                           Thrower{"LibNumberClasses", "no count today"},
                                           Thrower{"LibClassDesc", ""},
                                           Thrower{"LibVersion", "no version today"},
                                           Thrower{"CanAutoDefer", "no answer today"},
                                           Thrower{"ClassName", "no name today"},
                                           Thrower{"ClassID", "no identity today"}),
                         [](const auto& p) { return std::string(p.param.call); });

}  // namespace
