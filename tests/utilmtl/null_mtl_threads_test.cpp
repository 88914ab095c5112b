// Shading one material from many threads at once: the same bits as one thread, and no
// allocation per sample. The program counts allocations per thread.
#include "null_mtl_doubles.h"

#include <hostapp/core/ref_ptr.h>
#include <sdk/stdmat.h>

#include <allocation_counter.h>
#include <gtest/gtest.h>
#include <test_shade_context.h>

#include <bit>
#include <thread>
#include <vector>

namespace {

constexpr int SAMPLE_COUNT = 4000;

// Eight values per sample: colour, transparency, the restored normal and the IOR.
std::vector<unsigned> ShadeAll(NullMtl& m, long& allocations) {
    std::vector<unsigned> bits;
    // Room for 4000 * 8 = 32000 values, so no push_back in the counted loop has to grow the
    // vector. A ninth value per sample would need the factor raised too.
    bits.reserve(static_cast<size_t>(SAMPLE_COUNT) * 8);
    // The context is local to the call, so threads running this function share only the material.
    TestShadeContext sc;
    const long before = AllocationsOnThisThread();
    for (int i = 0; i < SAMPLE_COUNT; ++i) {
        const float a = static_cast<float>(i) * 0.001f;
        sc.normal = Normalize(Point3(a, 0.5f - a, 1.0f));
        sc.gNormal = Point3(0.0f, 0.0f, 1.0f);
        sc.view = Normalize(Point3(a - 1.0f, 0.25f, -1.0f));
        // The cycles of 5, 3 and 7 share no factor, so their combinations repeat only after 105
        // samples. Levels run from 0 to 4, on both sides of the 3 the test sets.
        sc.rayLevel = i % 5;
        sc.backFace = (i % 3) == 0;
        sc.mode = (i % 7) == 0 ? SCMODE_SHADOW : SCMODE_NORMAL;
        sc.out.Reset(0);
        m.Shade(sc);
        const float v[] = {sc.out.c.r, sc.out.c.g, sc.out.c.b,  sc.out.t.r,
                           sc.out.t.g, sc.out.t.b, sc.normal.x, sc.out.ior};
        // Bits are stricter than float equality: 0.0 and -0.0 differ, while a NaN equals an
        // identical NaN.
        for (float f : v) bits.push_back(std::bit_cast<unsigned>(f));
    }
    allocations = AllocationsOnThisThread() - before;
    return bits;
}

TEST(NullMtlThreads, EightThreadsShadeTheSameBitsWithoutAllocating) {
    RefPtr<NullMtl> m = MakeRef<NullMtl>(FALSE);
    StdMat* sub = NewDefaultStdMat();
    sub->SetShinStr(0.5f, 0);
    m->SetSubMtl(0, sub);
    m->SetSubMtlAmount(0.75f, 0);
    auto* bump = new FakeMap;
    bump->perturb = Point3(0.25f, -0.5f, 0.0f);
    bump->recordContext = false;
    auto* colour = new FakeMap;
    colour->color = AColor(0.25f, 0.5f, 0.75f, 1.0f);
    colour->recordContext = false;
    m->SetSubTexmap(0, bump);
    m->SetSubTexmap(2, colour);
    m->SetRayLevelHigh(3, 0);
    m->SetTransparency(Color(0.25f, 0.0f, 0.5f), 0);
    m->SetIOROn(1, 0);
    Interval v = FOREVER;
    // Update runs here once, before any thread starts; the threads themselves only call Shade.
    m->Update(0, v);

    // Starts at -1 so that a count never written cannot pass for zero.
    long refAllocations = -1;
    const std::vector<unsigned> reference = ShadeAll(*m, refAllocations);
    // The reserve happens before counting starts.
    EXPECT_EQ(refAllocations, 0);

    constexpr int THREAD_COUNT = 8;
    // Sized before the threads start, so each thread assigns its own element and the outer vector
    // never moves.
    std::vector<std::vector<unsigned>> results(THREAD_COUNT);
    std::vector<long> allocations(THREAD_COUNT, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREAD_COUNT; ++t) {
        // The index is captured by value because the loop changes it while threads run. The other
        // captures are references, which hold because every thread is joined before they go out of
        // scope.
        threads.emplace_back([&, t] {
            results[static_cast<size_t>(t)] = ShadeAll(*m, allocations[static_cast<size_t>(t)]);
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < THREAD_COUNT; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(allocations[static_cast<size_t>(t)], 0);
        EXPECT_EQ(results[static_cast<size_t>(t)], reference);
    }
}

}  // namespace
