// A rendered picture, row 0 at the top: linear colour per pixel with the G-buffer channels
// of the first surface each pixel's camera ray saw, or, for a render that asked for a
// picture file alone, only the 8-bit RGB bytes the file takes.
#pragma once
#include <sdk/export.h>
#include <sdk/color.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace render {

// An allocator whose vectors grow without writing their new elements: a buffer every byte
// of which the render's threads write is then first touched (its pages faulted in) by them,
// in parallel, not zeroed by one thread before.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <class U>
    explicit DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        std::construct_at(p, std::forward<Args>(args)...);
    }
};

struct HOST_APP_API Image {
    int width = 0;
    int height = 0;
    std::vector<Color> pixels;
    std::vector<int> gbufIds;  // the material's G-buffer ID of the first surface seen, 0 for none
    std::vector<int> nodeIds;  // index of the first node seen, -1 for the background
    // Three bytes a pixel as ToRGB8 gives them, held instead of the three above; left
    // unwritten by ResizeRGB8, for the render to fill.
    std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>> rgb8;

    // The three buffers above (cleared), or rgb8 alone (not written); the others emptied.
    void Resize(int w, int h);
    void ResizeRGB8(int w, int h);
    Color& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Color& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // 8-bit RGB, each channel clamped to [0, 1] and rounded, rows top first (rgb8 when the
    // image holds that alone).
    std::vector<std::uint8_t> ToRGB8() const;
};

// One pixel's three bytes as ToRGB8 writes them.
HOST_APP_API void StoreRGB8(const Color& c, std::uint8_t* out);

}  // namespace render
