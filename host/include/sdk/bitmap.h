// Bitmaps: images the host reads from files through its bitmap manager, and the host's
// bitmap texture map (class ID (0x240, 0)) that shows one on mapping channel 1.
//
// A BitmapInfo names the file and, once loaded, carries the image size. The manager can
// load into an existing Bitmap: with the force-reload flag the file is read again and the
// pixels are replaced in that same object. Results are 16-bit codes; BMMRES_SUCCESS is 0.
// A failed load leaves the target bitmap as it was.
//
// Bitmaps naming the same unchanged file share one decoded picture, and the decoded pictures
// of a process stay within a budget: a load past it fails with BMMRES_MEMORYERROR.
//
// Threads: loads may run on any thread; pixel reads and the texmap's Eval calls are safe
// from many render threads while nothing loads into that bitmap.
#pragma once
#include "imtl.h"
#include "plugapi.h"

#include <cstdint>
#include <memory>
#include <vector>

using BMMRES = WORD;
constexpr BMMRES BMMRES_SUCCESS = 0;
constexpr BMMRES BMMRES_FILENOTFOUND = 1;   // the file is missing or cannot be opened
constexpr BMMRES BMMRES_INVALIDFORMAT = 2;  // not a PNG, or a damaged one
constexpr BMMRES BMMRES_MEMORYERROR = 3;
constexpr BMMRES BMMRES_BADARGUMENT = 4;  // no description, no target or no file name

class BitmapManager;

class BitmapInfo {
public:
    BitmapInfo() = default;
    explicit BitmapInfo(const MCHAR* name) : name_(name) {}
    BitmapInfo(const BitmapInfo&) = default;
    BitmapInfo& operator=(const BitmapInfo&) = default;

    const MCHAR* Name() const { return name_.data(); }
    void SetName(const MCHAR* name) { name_ = name; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int w) { width_ = w; }
    void SetHeight(int h) { height_ = h; }

private:
    MSTR name_;
    int width_ = 0;
    int height_ = 0;
};

// 8-bit RGBA pixels, row 0 at the top.
class HOST_API Bitmap : public HostHeapOperators {
public:
    Bitmap(BitmapManager* manager, const BitmapInfo& info) : manager_(manager), info_(info) {}
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    virtual ~Bitmap() = default;

    int Width() const { return info_.Width(); }
    int Height() const { return info_.Height(); }
    // The description the bitmap was loaded from, with its size.
    BitmapInfo& Info() { return info_; }
    // The manager that loaded the bitmap and can reload it.
    BitmapManager* Manager() const { return manager_; }
    // Pixel (x, y), channels 0 to 1; coordinates are clamped to the image. Black with alpha 0
    // for an empty bitmap.
    AColor GetPixel(int x, int y) const;
    const std::vector<std::uint8_t>& Pixels() const;
    // Replaces size and pixels in place; rgba holds w * h * 4 bytes.
    void SetPixels(int w, int h, std::vector<std::uint8_t> rgba);
    // The same with pixels other bitmaps may share (never changed while shared).
    void SharePixels(int w, int h, std::shared_ptr<const std::vector<std::uint8_t>> rgba);
    void DeleteThis() { delete this; }

private:
    BitmapManager* manager_;
    BitmapInfo info_;
    std::shared_ptr<const std::vector<std::uint8_t>> rgba_;
};

class HOST_API BitmapManager {
public:
    virtual ~BitmapManager() = default;
    // A new bitmap read from bi's file (bi gets the size), or null with the reason in *status.
    virtual Bitmap* Load(BitmapInfo* bi, BMMRES* status = nullptr) = 0;
    // Loads bi's file into *map. A null *map receives a new bitmap; an existing one keeps its
    // pixels unless forceReload is set, in which case the file is read again and the pixels
    // are replaced in that same object.
    virtual BMMRES LoadInto(BitmapInfo* bi, Bitmap** map, BOOL forceReload = FALSE) = 0;
};

// The host's bitmap manager; its one state is the table of shared pictures.
HOST_API extern BitmapManager* const TheManager;

constexpr Class_ID BMTEX_CLASS_ID(0x00000240, 0x00000000);

// The bitmap texture map: the bitmap's colour at the sample's UVW on mapping channel 1,
// repeated outside 0 to 1, bilinearly filtered; black with alpha 0 while it has no bitmap.
// The file name is stored in scene files; the bitmap is read by Update (or SetMapName when
// loadNow) and kept until the name changes.
class HOST_API BitmapTex : public Texmap {
public:
    // (0x240, 0), as the descriptor says.
    Class_ID ClassID() override { return BMTEX_CLASS_ID; }
    // The PNG file to show; with loadNow it is read at once, else at the next Update.
    // User-interface thread; the caller keeps name.
    virtual void SetMapName(const MCHAR* name, bool loadNow = true) = 0;
    // The file name, owned by the map; empty for none.
    virtual const MCHAR* GetMapName() = 0;
    // The current bitmap at time t, or null when none could be read.
    virtual Bitmap* GetBitmap(TimeValue t) = 0;
    // The code of the last attempt to read the file.
    virtual BMMRES LastLoadResult() = 0;
};

// A new bitmap map without a file. Null when the host heap is exhausted.
HOST_API BitmapTex* NewDefaultBitmapTex();
// The descriptor of the bitmap map (superclass texture map, class ID (0x240, 0)).
HOST_API ClassDesc* GetBitmapTexDesc();
