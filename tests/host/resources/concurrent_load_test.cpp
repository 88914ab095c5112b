// Strings are read from many threads while another module comes and goes:
// lookups must never see a half-registered or withdrawn table.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fixture_modules.h"
#include "fixtures/fixture_ids.h"

namespace {

TEST(ConcurrentLoadString, ReadersSeeStableTextsWhileAnotherModuleLoadsAndUnloads) {
    // Declared before the readers and destroyed after they are joined, so the table they read
    // stays loaded throughout.
    restest::FixtureModule alpha(RESFIXTURE_ALPHA);
    ASSERT_TRUE(alpha.Loaded());
    const HINSTANCE instance = alpha.Instance();

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            WCHAR buffer[8];
            // Relaxed order is enough, as the flag only ends the loop and publishes no other data.
            while (!stop.load(std::memory_order_relaxed)) {
                // The length excludes the terminator; the text is compared only if the length is
                // right.
                if (LoadStringW(instance, IDS_NAME, buffer, 8) != 5 ||
                    restest::Units(buffer, 5) != u"Alpha") {
                    wrong.fetch_add(1);
                }
            }
        });
    }
    for (int round = 0; round < 50; ++round) {
        // Each round loads the module here and unloads it at the closing brace.
        restest::FixtureModule beta(RESFIXTURE_BETA);
        ASSERT_TRUE(beta.Loaded());
        WCHAR buffer[8];
        EXPECT_EQ(LoadStringW(beta.Instance(), IDS_NAME, buffer, 8), 4);
    }
    // Must come before the joins, which would otherwise wait forever.
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
