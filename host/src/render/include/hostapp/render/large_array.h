// Memory for the renderer's large arrays, which are filled soon after they are made: where
// the system offers them (Linux's transparent huge pages), arrays of megabytes are given
// pages of 2 MB, so filling one takes a fraction of the page faults. Smaller arrays, and
// other systems, get ordinary memory. Any thread may allocate and free.
#pragma once
#include <sdk/types.h>

#include <cstddef>
#include <new>

namespace render {

// Memory of at least `bytes` aligned to `alignment` (a power of two); never null (a failure
// is std::bad_alloc, as for operator new). Freed by FreeLarge with the same three.
HOST_APP_API void* AllocateLarge(std::size_t bytes, std::size_t alignment);
HOST_APP_API void FreeLarge(void* p, std::size_t bytes, std::size_t alignment) noexcept;

// For std::vector and std::unique_ptr-like holders of large arrays.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    explicit LargeAllocator(const LargeAllocator<U>& /*other*/) {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeLarge(p, n * sizeof(T), alignof(T)); }
    template <class U>
    bool operator==(const LargeAllocator<U>& /*other*/) const {
        return true;
    }
};

}  // namespace render
