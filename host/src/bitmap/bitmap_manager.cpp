/*
 * Loads pictures for bitmaps through one cache of decoded pictures and reads their pixels back.
 * Load, LoadInto and LoadBitmapShared all end in LoadShared, which asks the cache for the picture,
 * turns its read status into a BMMRES and hands the pixel buffer to the Bitmap. Bitmaps hold that
 * buffer through a shared pointer to const bytes, so replacing one bitmap's pixels swaps its
 * pointer and leaves other holders of the old buffer unaffected.
 */
#include <sdk/bitmap.h>

#include <hostapp/bitmap/picture_cache.h>

#include "bitmap_loads.h"

#include <filesystem>
#include <new>

namespace {

// Passes through char8_t because a path built from plain char is read in the platform's narrow
// encoding, which on Windows need not be UTF-8.
std::filesystem::path PathOf(const MCHAR* name) {
    std::string u8 = MSTR(name).ToUTF8();
    return std::filesystem::path(std::u8string(u8.begin(), u8.end()));
}

class HostBitmapManager : public BitmapManager {
public:
    Bitmap* Load(BitmapInfo* bi, BMMRES* status) override {
        Bitmap* map = nullptr;
        BMMRES r = LoadShared(bi, &map, TRUE, false, nullptr);
        if (status) *status = r;
        return map;
    }

    BMMRES LoadInto(BitmapInfo* bi, Bitmap** map, BOOL forceReload) override {
        // forceReload counts twice: it lets an existing bitmap be refilled and is also the cache's
        // reread flag.
        return LoadShared(bi, map, forceReload, forceReload, nullptr);
    }

    BMMRES LoadShared(BitmapInfo* bi, Bitmap** map, BOOL forceReload, bool reread,
                      std::string* why) {
        if (!bi || !map || !bi->Name()[0]) return BMMRES_BADARGUMENT;
        if (*map && !forceReload) return BMMRES_SUCCESS;
        bitmap::PictureCache::Picture p = cache_.Load(PathOf(bi->Name()), reread);
        if (why) *why = p.why;
        switch (p.status) {
            case io::PngReadStatus::Missing: return BMMRES_FILENOTFOUND;
            case io::PngReadStatus::Invalid: return BMMRES_INVALIDFORMAT;
            case io::PngReadStatus::Refused: return BMMRES_MEMORYERROR;
            case io::PngReadStatus::Ok: break;
        }
        // Reached only for status Ok, so a failed read leaves bi and *map as they were.
        bi->SetWidth(p.width);
        bi->SetHeight(p.height);
        if (!*map) {
            *map = new (std::nothrow) Bitmap(this, *bi);
            if (!*map) return BMMRES_MEMORYERROR;
        } else {
            (*map)->Info() = *bi;
        }
        (*map)->SharePixels(p.width, p.height, std::move(p.rgba));
        return BMMRES_SUCCESS;
    }

    std::uint64_t LiveBytes() const { return cache_.LiveBytes(); }

private:
    bitmap::PictureCache cache_{bitmap::BITMAP_DECODED_BUDGET};
};

HostBitmapManager theHostManager;

}  // namespace

BitmapManager* const TheManager = &theHostManager;

BMMRES LoadBitmapShared(BitmapInfo* bi, Bitmap** map, std::string& why) {
    return theHostManager.LoadShared(bi, map, TRUE, false, &why);
}

std::uint64_t bitmap::DecodedBitmapBytes() { return theHostManager.LiveBytes(); }

const std::vector<std::uint8_t>& Bitmap::Pixels() const {
    static const std::vector<std::uint8_t> none;
    return rgba_ ? *rgba_ : none;
}

AColor Bitmap::GetPixel(int x, int y) const {
    const int w = Width(), h = Height();
    const std::vector<std::uint8_t>& rgba = Pixels();
    // Widening w before multiplying keeps the byte count out of int range limits; a buffer too
    // short for the stated size reads as transparent black.
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) return AColor(0, 0, 0, 0);
    x = x < 0 ? 0 : (x >= w ? w - 1 : x);
    y = y < 0 ? 0 : (y >= h ? h - 1 : y);
    // Rows are stored one after another, four bytes a pixel: with w = 10, pixel (2, 1) starts at
    // byte (10 + 2) * 4 = 48.
    const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    constexpr float k = 1.0f / 255.0f;
    return AColor(static_cast<float>(p[0]) * k, static_cast<float>(p[1]) * k,
                  static_cast<float>(p[2]) * k, static_cast<float>(p[3]) * k);
}

void Bitmap::SetPixels(int w, int h, std::vector<std::uint8_t> rgba) {
    SharePixels(w, h, std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba)));
}

void Bitmap::SharePixels(int w, int h, std::shared_ptr<const std::vector<std::uint8_t>> rgba) {
    info_.SetWidth(w);
    info_.SetHeight(h);
    rgba_ = std::move(rgba);
}
