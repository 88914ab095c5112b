/*
 * Samples a picture file as a tiling, bilinearly filtered texture, and saves, loads and clones the
 * map that names it. SetMapName drops the old bitmap and loads the new one at once or leaves that
 * to the next Update; EvalColor only reads what is already loaded and gives transparent black
 * without it. Update tries a name once, so a missing file is not read again on every call. The
 * scene file holds the name, not the pixels.
 */
#include <sdk/bitmap.h>

#include <core/host_class_desc.h>
#include <mtl/mtl_chunks.h>
#include <hostapp/bitmap/picture_cache.h>

#include "bitmap_loads.h"

#include <cmath>
#include <new>

namespace {

using mtl_chunks::BASE_CHUNK;
constexpr USHORT_ID FILE_NAME_CHUNK = 0x1000;

class HostBitmapTex : public BitmapTex {
public:
    ~HostBitmapTex() override {
        if (bitmap_) bitmap_->DeleteThis();
    }

    void GetClassName(MSTR& s, bool) const override { s = _M("Bitmap"); }

    void SetMapName(const MCHAR* name, bool loadNow) override {
        name_ = name ? name : _M("");
        if (bitmap_) {
            // Released and nulled before the load, so that the load creates a new bitmap and a
            // failure leaves none, not the previous picture.
            bitmap_->DeleteThis();
            bitmap_ = nullptr;
        }
        lastResult_ = BMMRES_SUCCESS;
        reason_.clear();
        tried_ = false;
        if (loadNow) LoadBitmap();
        // Sent after any immediate load, so dependents that query the map now see its new state.
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    const MCHAR* GetMapName() override { return name_.data(); }
    Bitmap* GetBitmap(TimeValue) override { return bitmap_; }
    BMMRES LastLoadResult() override { return lastResult_; }
    const std::string& Reason() const { return reason_; }

    AColor EvalColor(ShadeContext& sc) override {
        if (GetGBufID() != 0) sc.SetGBufferID(GetGBufID());
        const Bitmap* bm = bitmap_;
        if (!bm || bm->Width() <= 0 || bm->Height() <= 0) return AColor(0, 0, 0, 0);
        Point3 uvw = sc.UVW(1);
        const int w = bm->Width(), h = bm->Height();
        // Keeps the fractional part, which repeats the picture in both directions: -0.25 becomes
        // 0.75.
        float u = uvw.x - std::floor(uvw.x), v = uvw.y - std::floor(uvw.y);
        // Infinite coordinates turn into NaN in the subtraction above; they must stop here, since
        // converting NaN to int below is undefined.
        if (!std::isfinite(u) || !std::isfinite(v)) return AColor(0, 0, 0, 0);
        // Texel centres sit at half-integers; v runs up the image, rows run down.
        float fx = u * static_cast<float>(w) - 0.5f;
        float fy = (1.0f - v) * static_cast<float>(h) - 0.5f;
        // With w = 4 and u = 0, fx is -0.5, so x0f is -1 and ax 0.5: columns 3 and 0 blend equally
        // across the tile's seam.
        float x0f = std::floor(fx), y0f = std::floor(fy);
        float ax = fx - x0f, ay = fy - y0f;
        // The % operator keeps the sign of i, hence the added n: for i = -1 and n = 4, -1 + 4
        // gives 3.
        auto wrap = [](int i, int n) { return ((i % n) + n) % n; };
        int x0 = wrap(static_cast<int>(x0f), w), x1 = wrap(static_cast<int>(x0f) + 1, w);
        int y0 = wrap(static_cast<int>(y0f), h), y1 = wrap(static_cast<int>(y0f) + 1, h);
        AColor top = bm->GetPixel(x0, y0) * (1.0f - ax) + bm->GetPixel(x1, y0) * ax;
        AColor bottom = bm->GetPixel(x0, y1) * (1.0f - ax) + bm->GetPixel(x1, y1) * ax;
        return top * (1.0f - ay) + bottom * ay;
    }
    Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(0, 0, 0); }
    ULONG Requirements(int) override { return MTLREQ_UV; }

    void Update(TimeValue, Interval& valid) override {
        if (!bitmap_ && !tried_) LoadBitmap();
        valid &= FOREVER;
    }
    void Reset() override { SetMapName(_M(""), false); }
    Interval Validity(TimeValue) override { return FOREVER; }
    ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new (std::nothrow) HostBitmapTex;
        if (!copy) return nullptr;
        *static_cast<MtlBase*>(copy) = *this;
        // The bitmap pointer is not copied, because each map's destructor releases its own; the
        // copy starts untried and loads on its first Update.
        copy->name_ = name_;
        BaseClone(this, copy, remap);
        return copy;
    }

    IOResult Save(ISave* isave) override {
        IOResult r = mtl_chunks::SaveBaseChunk(isave, *this);
        if (r != IO_OK) return r;
        isave->BeginChunk(FILE_NAME_CHUNK);
        r = isave->WriteWString(name_.data());
        isave->EndChunk();
        return r;
    }

    IOResult Load(ILoad* iload) override {
        IOResult r = IO_OK;
        // IO_END ends the loop normally and becomes IO_OK below. Unknown chunks are closed unread,
        // and a failed read returns only after its chunk is closed.
        while ((r = iload->OpenChunk()) == IO_OK) {
            switch (iload->CurChunkID()) {
                case BASE_CHUNK: r = MtlBase::Load(iload); break;
                case FILE_NAME_CHUNK: r = iload->ReadWStringChunk(name_); break;
                default: break;
            }
            iload->CloseChunk();
            if (r != IO_OK) return r;
        }
        tried_ = false;
        return r == IO_END ? IO_OK : r;
    }

private:
    void LoadBitmap() {
        // Set before the name check and the load, so neither an empty name nor a failure is
        // retried until SetMapName or Load clears it.
        tried_ = true;
        if (name_.isNull()) return;
        BitmapInfo bi(name_.data());
        lastResult_ = LoadBitmapShared(&bi, &bitmap_, reason_);
    }

    MSTR name_;
    Bitmap* bitmap_ = nullptr;
    BMMRES lastResult_ = BMMRES_SUCCESS;
    bool tried_ = false;
    std::string reason_;  // of the last failed load
};

class BitmapTexClassDesc : public HostClassDesc<HostBitmapTex> {
public:
    BitmapTexClassDesc()
        : HostClassDesc(_M("Bitmap"), TEXMAP_CLASS_ID, BMTEX_CLASS_ID, 1, _M("2D Maps")) {}
    const MCHAR* InternalName() override { return _M("Bitmap"); }
};

BitmapTexClassDesc bitmapTexDesc;

}  // namespace

std::string bitmap::BitmapLoadReason(BitmapTex* map) {
    // The cast gives null for a null map or another BitmapTex class, and the reason is then empty.
    auto* host = dynamic_cast<HostBitmapTex*>(map);
    return host ? host->Reason() : std::string();
}

BitmapTex* NewDefaultBitmapTex() { return new (std::nothrow) HostBitmapTex; }
ClassDesc* GetBitmapTexDesc() { return &bitmapTexDesc; }
