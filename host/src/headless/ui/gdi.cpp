// Bitmaps loaded from a module's resources and image lists that copy them.
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <hostapp/headless/image_list_pixels.h>
#include <resource_registry.h>

#include "headless_ui_internal.h"

namespace {

struct Bitmap {
    LONG width = 0;
    LONG height = 0;
    WORD bitsPerPixel = 0;
    std::vector<BYTE> data;  // the resource as stored: header, colour table, pixels
};

struct ImageList {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    struct Image {
        Bitmap image;
        Bitmap mask;
        bool hasMask = false;
        int column = 0;  // which image of a wide bitmap
    };
    std::vector<Image> images;
};

struct Gdi {
    std::uintptr_t nextHandle = 0x20010;
    std::map<std::uintptr_t, Bitmap> bitmaps;
    std::map<std::uintptr_t, ImageList> lists;
};

Gdi& TheGdi() {
    static Gdi g;
    return g;
}

const Bitmap* FindBitmap(HGDIOBJ h) {
    auto& m = TheGdi().bitmaps;
    auto it = m.find(reinterpret_cast<std::uintptr_t>(h));
    return it == m.end() ? nullptr : &it->second;
}

ImageList* FindList(HIMAGELIST h) {
    auto& m = TheGdi().lists;
    auto it = m.find(reinterpret_cast<std::uintptr_t>(h));
    return it == m.end() ? nullptr : &it->second;
}

template <typename T>
T ReadAt(const BYTE* p, std::size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

// The colour of pixel (x, y), y from the top, of a stored bitmap resource; false where the
// resource does not hold it.
bool PixelOf(const Bitmap& b, LONG x, LONG y, COLORREF& colour) {
    const std::vector<BYTE>& d = b.data;
    if (d.size() < 40 || x < 0 || y < 0 || x >= b.width || y >= b.height) return false;
    const auto headerSize = ReadAt<DWORD>(d.data(), 0);
    const auto compression = ReadAt<DWORD>(d.data(), 16);
    const auto bits = b.bitsPerPixel;
    if (compression != 0 || headerSize < 40 || headerSize > d.size() ||
        (bits != 4 && bits != 8 && bits != 24))
        return false;
    DWORD colours = ReadAt<DWORD>(d.data(), 32);
    if (bits <= 8 && colours == 0) colours = 1u << bits;
    const std::size_t table = headerSize, pixels = table + (bits <= 8 ? colours * 4u : 0u);
    const std::size_t stride = ((static_cast<std::size_t>(b.width) * bits + 31) / 32) * 4;
    const bool topDown = ReadAt<LONG>(d.data(), 8) < 0;
    const std::size_t row =
        pixels + stride * static_cast<std::size_t>(topDown ? y : b.height - 1 - y);
    const std::size_t at = row + static_cast<std::size_t>(x) * bits / 8;
    if (row + stride > d.size()) return false;
    if (bits == 24) {
        colour = RGB(d[at + 2], d[at + 1], d[at]);
        return true;
    }
    const unsigned index = bits == 8 ? d[at] : (x % 2 == 0 ? d[at] >> 4 : d[at] & 0xF);
    if (index >= colours) return false;
    const std::size_t entry = table + index * 4u;
    colour = RGB(d[entry + 2], d[entry + 1], d[entry]);
    return true;
}

}  // namespace

bool ReadImageListPixels(HIMAGELIST list, int index, ImageListPixels& out) {
    const ImageList* l = FindList(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return false;
    const ImageList::Image& image = l->images[static_cast<std::size_t>(index)];
    ImageListPixels read;
    read.width = l->cx;
    read.height = std::min<int>(l->cy, static_cast<int>(image.image.height));
    read.pixels.resize(static_cast<std::size_t>(read.width) * read.height);
    for (int y = 0; y < read.height; ++y)
        for (int x = 0; x < read.width; ++x) {
            const LONG sx = image.column * l->cx + x;
            COLORREF c = 0, m = 0;
            if (!PixelOf(image.image, sx, y, c)) return false;
            // A mask draws where it is black, as the platform's image lists do.
            const bool drawn = !image.hasMask || (PixelOf(image.mask, sx, y, m) && m == 0);
            read.pixels[static_cast<std::size_t>(y) * read.width + x] =
                c | (drawn ? IMAGE_PIXEL_OPAQUE : 0u);
        }
    out = std::move(read);
    return true;
}

extern "C" {

HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    const BitmapResource* res = HostFindBitmapResource(instance, name);
    // BITMAPINFOHEADER: size, width, height, planes, bit count.
    if (res == nullptr || res->data == nullptr || res->size < 16) return nullptr;
    Bitmap b;
    b.width = ReadAt<LONG>(res->data, 4);
    const LONG height = ReadAt<LONG>(res->data, 8);
    b.height = height < 0 ? -height : height;
    b.bitsPerPixel = ReadAt<WORD>(res->data, 14);
    b.data.assign(res->data, res->data + res->size);
    Gdi& g = TheGdi();
    const std::uintptr_t h = g.nextHandle;
    g.nextHandle += 4;
    g.bitmaps.emplace(h, std::move(b));
    return reinterpret_cast<HBITMAP>(h);
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    return TheGdi().bitmaps.erase(reinterpret_cast<std::uintptr_t>(object)) ? TRUE : FALSE;
}

int WINAPI GetObjectW(HGDIOBJ object, int size, LPVOID out) {
    const Bitmap* b = FindBitmap(object);
    if (!b) return 0;
    if (out == nullptr) return static_cast<int>(sizeof(BITMAP));
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP bm{};
    bm.bmType = 0;
    bm.bmWidth = b->width;
    bm.bmHeight = b->height;
    bm.bmWidthBytes = ((b->width * b->bitsPerPixel + 15) / 16) * 2;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = b->bitsPerPixel;
    std::memcpy(out, &bm, sizeof bm);
    return static_cast<int>(sizeof bm);
}

HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0) return nullptr;
    Gdi& g = TheGdi();
    const std::uintptr_t h = g.nextHandle;
    g.nextHandle += 4;
    g.lists.emplace(h, ImageList{cx, cy, flags, {}});
    return reinterpret_cast<HIMAGELIST>(h);
}

BOOL WINAPI ImageList_Destroy(HIMAGELIST list) {
    return TheGdi().lists.erase(reinterpret_cast<std::uintptr_t>(list)) ? TRUE : FALSE;
}

int WINAPI ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    ImageList* l = FindList(list);
    const Bitmap* b = FindBitmap(image);
    if (!l || !b || b->width < l->cx) return -1;
    const Bitmap* m = (l->flags & ILC_MASK) ? FindBitmap(mask) : nullptr;
    const int first = static_cast<int>(l->images.size());
    // A wide bitmap holds several images side by side.
    for (int i = 0; i < b->width / l->cx; ++i) {
        ImageList::Image entry{*b, m ? *m : Bitmap{}, m != nullptr, i};
        l->images.push_back(std::move(entry));
    }
    return first;
}

int WINAPI ImageList_GetImageCount(HIMAGELIST list) {
    const ImageList* l = FindList(list);
    return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL WINAPI ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    const ImageList* l = FindList(list);
    if (!l || !cx || !cy) return FALSE;
    *cx = l->cx;
    *cy = l->cy;
    return TRUE;
}

}  // extern "C"
