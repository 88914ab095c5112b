// Evaluation allocates nothing: every global allocation of this program is counted.
#include <gtest/gtest.h>
#include <test_shade_context.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "grainfield_test_support.h"

namespace {
// Atomic because an allocation may come from any thread. Its initial value is a constant, so it is
// in place before start-up code makes the first allocation.
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may answer a request for 0 bytes with null, which would look like a failure here, so
    // at least one byte is asked for.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single form, so an array allocation is counted once and not twice.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Memory comes from malloc in each form of new above, so each form of delete has to give it back
// with free. Releases are not counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(NoiseAllocations, EvaluationAllocatesNothing) {
    auto n = MakeNoise();
    // A second noise sits in a map slot, so the count also covers evaluation that passes from one
    // texmap into another.
    auto* sub = new Noise();
    sub->lockToWorld = 1;
    n->SetSubTexmap(1, sub);
    TestShadeContext sc;
    sc.objToWorld = Matrix3::Translation(Point3(1, 2, 3));
    long before = allocations.load();
    auto probe = std::make_unique<int>(1);  // the counter sees this program's allocations
    ASSERT_GT(allocations.load(), before);

    for (int type : {NOISE_REGULAR, NOISE_FRACTAL, NOISE_TURBULENCE}) {
        for (int lock : {0, 1}) {
            n->type = type;
            n->lockToWorld = lock;
            Interval valid = FOREVER;
            // Update runs before the count is taken, so what it may allocate is not held against
            // evaluation.
            n->Update(0, valid);
            float sink = 0.0f;
            long start = allocations.load();
            for (int i = 0; i < 500; ++i) {
                sc.pObj = Point3(static_cast<float>(i) * 0.3f, 1.0f, -2.0f);
                sink += n->EvalColor(sc).r + n->EvalMono(sc) + n->EvalNormalPerturb(sc).x;
            }
            EXPECT_EQ(allocations.load(), start) << "type " << type << " lock " << lock;
            // The sum is used so that the evaluations have a visible result. The comparison fails
            // only for NaN.
            EXPECT_TRUE(sink == sink);
        }
    }
}

}  // namespace
