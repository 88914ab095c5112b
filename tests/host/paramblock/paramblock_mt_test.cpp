/*
 * Checks that eight threads can read one parameter block at the same time and get the right
 * values. The block is filled before the threads start and deleted after they are joined, so the
 * reads overlap with no write.
 */
#include <sdk/iparamb.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Render threads read blocks while nothing writes; any lazily built state would race here.
TEST(ParamBlockThreads, ConcurrentGettersAgree) {
    ParamBlockDescID layout[] = {{TYPE_FLOAT, nullptr, TRUE, 0}, {TYPE_RGBA, nullptr, TRUE, 1}};
    IParamBlock* pb = CreateParameterBlock(layout, 2, 1);
    pb->SetAnimated(0);
    // Key k sits at time k * 10 with value k, so the expected value at a key is t / 10.
    for (int k = 0; k < 50; ++k) pb->SetValue(0, k * 10, static_cast<float>(k));
    pb->SetValue(1, 0, Color(0.25f, 0.5f, 0.75f));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int n = 0; n < 8; ++n) {
        threads.emplace_back([&, n] {
            for (int i = 0; i < 20000; ++i) {
                TimeValue t = (i * 7 + n) % 500;
                Interval v = FOREVER;
                float f = 0;
                Color c;
                pb->GetValue(0, t, f, v);
                pb->GetValue(1, t, c, v);
                // Compared at key times alone, as at t = 120 with 12.0; between keys,
                // interpolation may round differently.
                if (f != static_cast<float>(t) / 10.0f && t % 10 == 0) ++wrong;
                if (!(c == Color(0.25f, 0.5f, 0.75f))) ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    pb->DeleteThis();
}

}  // namespace
