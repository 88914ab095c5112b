// Reads back an image of the headless platform's image lists as pixels, for the native
// panel painter, which has no device context to draw them into. Linux builds only: on
// Windows the platform's own image lists are used.
// Threads: the user-interface thread, like the image lists themselves.
#pragma once
#include <commctrl.h>
#include <sdk/types.h>

#include <vector>

struct HOST_APP_API ImageListPixels {
    int width = 0;
    int height = 0;
    // Row by row from the top, each an RGB word (red in bits 0-7); pixels the mask leaves
    // out have bit 24 clear, drawn ones have it set.
    std::vector<COLORREF> pixels;
};

constexpr COLORREF IMAGE_PIXEL_OPAQUE = 0x01000000u;

// False when the list or the image does not exist or its bitmap is not one this platform
// reads (4, 8 or 24 bits per pixel, uncompressed).
HOST_APP_API bool ReadImageListPixels(HIMAGELIST list, int index, ImageListPixels& out);
