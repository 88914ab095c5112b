// Large arrays in huge pages where Linux gives them.
#include <hostapp/render/large_array.h>

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace render {

namespace {

#if defined(__linux__)
constexpr std::size_t kHugePage = std::size_t{2} << 20;
#endif

bool Huge(std::size_t bytes) {
#if defined(__linux__)
    return bytes >= kHugePage;
#else
    (void)bytes;
    return false;
#endif
}

}  // namespace

void* AllocateLarge(std::size_t bytes, std::size_t alignment) {
    if (bytes == 0) bytes = 1;
#if defined(__linux__)
    if (Huge(bytes)) {
        // Whole pages, so the advice covers every page of the array and none of its
        // neighbours'.
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* p = nullptr;
        if (posix_memalign(&p, kHugePage, rounded) != 0) throw std::bad_alloc();
        // Only advice: without huge pages the array works the same, more slowly filled.
        (void)madvise(p, rounded, MADV_HUGEPAGE);
        return p;
    }
#endif
    return ::operator new (bytes, std::align_val_t{alignment});
}

void FreeLarge(void* p, std::size_t bytes, std::size_t alignment) noexcept {
    if (bytes == 0) bytes = 1;
    if (Huge(bytes)) {
        std::free(p);
        return;
    }
    ::operator delete (p, std::align_val_t{alignment});
}

}  // namespace render
