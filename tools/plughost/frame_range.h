// Frame ranges and the files they are written to: "A-B" or "A-B:STEP" (frames A, A+STEP, ...
// up to B), each frame to a file numbered by the frame itself, so any part of a range writes
// exactly the files, and bytes, the whole range would. A band of one frame (--tile I/N) is
// the I-th of N horizontal strips, rows split as evenly as whole rows allow.
// Threads: any; nothing is shared.
#pragma once
#include "command_failure.h"

#include <filesystem>
#include <string>

struct FrameRange {
    int first = 0;
    int last = 0;
    int step = 1;
    int Count() const { return (last - first) / step + 1; }
    int At(int i) const { return first + i * step; }
    std::string Text() const;  // as ParseFrameRange reads it
};

// "A-B" or "A-B:STEP", frames within PLUGHOST_MAX_FRAME, A <= B, STEP at least 1; with
// countForm also "N" for frames 0 to N-1. False with a one-line reason, and in *fault whether
// the text was of no such form (frames that end before they start included) or one past the
// limits.
bool ParseFrameRange(const std::string& text, bool countForm, FrameRange& range, std::string* error,
                     TextFault* fault = nullptr);

// "dir/anim.png" and frame 40 give "dir/anim_0040.png" (frame -3: "anim_-0003.png"); the
// folder part stays as written, separators and all.
std::filesystem::path FramePath(const std::filesystem::path& file, int frame);

struct TileBand {
    int index = 1;  // 1 to count
    int count = 1;
    int top = 0;   // first row, in a picture of some height
    int rows = 0;  // rows it holds
};
// "I/N" with 1 <= I <= N <= height and N at most PLUGHOST_MAX_TILES; the band's rows in a
// picture height rows tall. *fault as for ParseFrameRange: I outside 1 to N is no band of
// the form, N past the limits a value refused.
bool ParseTileBand(const std::string& text, int height, TileBand& band, std::string* error,
                   TextFault* fault = nullptr);
inline constexpr int PLUGHOST_MAX_TILES = 1024;
// Band I of N of frame file "anim.png": "anim.band03of08.png".
std::filesystem::path BandPath(const std::filesystem::path& file, int index, int count);
// What a band's file says of itself, in a PNG text chunk keyed BAND_RECORD_KEY: its frame,
// which band of how many, the whole picture's size, and the scene's identity (the scene's
// bytes and the settings that shape its pixels, hashed).
struct BandRecord {
    int frame = 0;
    int index = 1, count = 1;
    int width = 0, height = 0;
    std::string scene;
    bool operator==(const BandRecord&) const = default;
};
inline constexpr const char* BAND_RECORD_KEY = "drox band";
// "frame=3 band=2/5 picture=64x49 scene=HEX"
std::string BandRecordText(const BandRecord& record);
bool ParseBandRecord(const std::string& text, BandRecord& record);
// Reads the headers and band records of bands 1 to count of file before any pixels: the
// bands must all be there, each with its record, of one frame, picture and scene, each
// index once, their rows as ParseTileBand gives them and the picture within the render
// limits; then decodes them one at a time into file. false with a one-line reason, which
// names every band that is missing.
bool JoinBands(const std::filesystem::path& file, int count, std::string* error);
