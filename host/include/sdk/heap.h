// HostHeapOperators: objects the host may free are allocated on the host's heap,
// whichever library created them.
#pragma once
#include "types.h"
#include <cstddef>
#include <new>

// size bytes from the host heap, from any thread; null when it has none.
HOST_API void* HostHeapAlloc(std::size_t size) noexcept;
// Gives back what HostHeapAlloc answered, from any thread; null does nothing.
HOST_API void HostHeapFree(void* p) noexcept;

class HostHeapOperators {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept { HostHeapFree(p); }
    // Answers null when the heap cannot supply the memory.
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        return HostHeapAlloc(size);
    }
    static void operator delete(void* p, const std::nothrow_t&) noexcept { HostHeapFree(p); }
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}
};

inline void* HostHeapOperators::operator new(std::size_t size) {
    void* p = HostHeapAlloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}
