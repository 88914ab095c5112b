// Bitmaps loaded from a module's resources and image lists that copy them.
#include <commctrl.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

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

}  // namespace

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
        ImageList::Image entry{*b, m ? *m : Bitmap{}, m != nullptr};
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
