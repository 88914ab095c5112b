/*
 * Replaces the plain and nothrow forms of global new so that each request passes through Counted,
 * which refuses it or adds it to a program-wide and a per-thread count before calling malloc.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> programAllocations{0};
thread_local long threadAllocations = 0;
thread_local bool threadFails = false;

void* Counted(std::size_t size) noexcept {
    // A refused request returns before either count moves, so it is not counted. The flag belongs
    // to one thread; the others go on allocating.
    if (threadFails) return nullptr;
    programAllocations.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocations;
    // malloc(0) may answer null, which the callers would take for failure, so an empty request
    // asks for one byte.
    return std::malloc(size ? size : 1);
}
}  // namespace

long AllocationsInProgram() { return programAllocations.load(std::memory_order_relaxed); }
long AllocationsOnThisThread() { return threadAllocations; }
FailingAllocations::FailingAllocations() { threadFails = true; }
FailingAllocations::~FailingAllocations() { threadFails = false; }

// The replacements pair malloc with free; GCC cannot see that across the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (void* p = Counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
