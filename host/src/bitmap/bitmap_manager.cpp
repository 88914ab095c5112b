#include <sdk/bitmap.h>

#include <hostapp/io/png_file.h>

#include <filesystem>
#include <new>

namespace {

std::filesystem::path PathOf(const MCHAR* name) {
    std::string u8 = MSTR(name).ToUTF8();
    return std::filesystem::path(std::u8string(u8.begin(), u8.end()));
}

class HostBitmapManager : public BitmapManager {
public:
    Bitmap* Load(BitmapInfo* bi, BMMRES* status) override {
        Bitmap* map = nullptr;
        BMMRES r = LoadInto(bi, &map, TRUE);
        if (status) *status = r;
        return map;
    }

    BMMRES LoadInto(BitmapInfo* bi, Bitmap** map, BOOL forceReload) override {
        if (!bi || !map || !bi->Name()[0]) return BMMRES_BADARGUMENT;
        if (*map && !forceReload) return BMMRES_SUCCESS;
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        switch (io::ReadPngFile(PathOf(bi->Name()), w, h, rgba, nullptr)) {
            case io::PngReadStatus::Missing: return BMMRES_FILENOTFOUND;
            case io::PngReadStatus::Invalid: return BMMRES_INVALIDFORMAT;
            case io::PngReadStatus::Ok: break;
        }
        bi->SetWidth(w);
        bi->SetHeight(h);
        if (!*map) {
            *map = new (std::nothrow) Bitmap(this, *bi);
            if (!*map) return BMMRES_MEMORYERROR;
        } else {
            (*map)->Info() = *bi;
        }
        (*map)->SetPixels(w, h, std::move(rgba));
        return BMMRES_SUCCESS;
    }
};

HostBitmapManager theHostManager;

}  // namespace

BitmapManager* const TheManager = &theHostManager;

AColor Bitmap::GetPixel(int x, int y) const {
    const int w = Width(), h = Height();
    if (w <= 0 || h <= 0 || rgba_.size() < static_cast<size_t>(w) * h * 4)
        return AColor(0, 0, 0, 0);
    x = x < 0 ? 0 : (x >= w ? w - 1 : x);
    y = y < 0 ? 0 : (y >= h ? h - 1 : y);
    const std::uint8_t* p = &rgba_[(static_cast<size_t>(y) * w + x) * 4];
    constexpr float k = 1.0f / 255.0f;
    return AColor(static_cast<float>(p[0]) * k, static_cast<float>(p[1]) * k,
                  static_cast<float>(p[2]) * k, static_cast<float>(p[3]) * k);
}

void Bitmap::SetPixels(int w, int h, std::vector<std::uint8_t> rgba) {
    info_.SetWidth(w);
    info_.SetHeight(h);
    rgba_ = std::move(rgba);
}
