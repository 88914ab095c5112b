/*
 * Serves the host heap from the C runtime's malloc and free.
 */
#include <sdk/heap.h>

#include <cstdlib>

// malloc(0) may return null; asking for one byte keeps null meaning failure.
void* HostHeapAlloc(std::size_t size) noexcept { return std::malloc(size ? size : 1); }
void HostHeapFree(void* p) noexcept { std::free(p); }
