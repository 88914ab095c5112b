/*
 * Reads and checks the short texts that name frames and horizontal bands, builds the file names
 * that go with them, and joins finished bands into one picture. The parsers share TakeNumber,
 * which takes a number off the front of a string_view, so each walks its text from left to right.
 * They write their result only after the last check, so a refused text leaves it as it was.
 * JoinBands uses the rest: BandPath finds its files, ParseBandRecord reads what they say of
 * themselves, and ParseTileBand gives the rows to expect.
 */
#include "frame_range.h"

#include "render_command.h"

#include <hostapp/io/png_file.h>
#include <hostapp/plugins/plugin_library.h>

#include <charconv>
#include <cstdio>
#include <vector>

namespace {

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Also tells a text of the wrong form from a value past the limits; fault may be null, as it is by
// default.
bool Fail(std::string* error, TextFault* fault, TextFault kind, const std::string& why) {
    if (fault) *fault = kind;
    return Fail(error, why);
}

// A whole number, optionally signed, read from the front of text; false when none is there.
bool TakeNumber(std::string_view& text, bool signAllowed, long long& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a leading '-' by itself, so an unsigned field has to refuse it first. It
    // accepts no '+' and no leading blanks.
    if (!signAllowed && begin != end && *begin == '-') return false;
    auto [next, ec] = std::from_chars(begin, end, value);
    // On overflow from_chars leaves value alone but still moves next past the digits. 2^40,
    // positive even for a huge negative number, then fails the callers' range checks, while the
    // rest of the text can still be read.
    if (ec == std::errc::result_out_of_range)
        value = 1LL << 40;  // refused by the caller
    else if (ec != std::errc())
        return false;
    text.remove_prefix(static_cast<size_t>(next - begin));
    return true;
}

// "dir/NAME.EXT" as "dir/NAMEsuffix.EXT". Only the file name is replaced: joining the folder
// again would put the platform's separator after a folder written with another (Windows:
// "out/run\anim_0000.png").
std::filesystem::path WithNameSuffix(const std::filesystem::path& file, const char* suffix) {
    // Only the last extension is split off: "a.b.png" with "_0040" gives "a.b_0040.png".
    std::filesystem::path name = file.stem();
    name += suffix;
    name += file.extension();
    std::filesystem::path p = file;
    p.replace_filename(name);
    return p;
}

}  // namespace

// A step of 1 is left out, as ParseFrameRange assumes it. A single frame still gives both ends,
// "5-5", since a bare "5" would be read as a count or refused.
std::string FrameRange::Text() const {
    std::string text = std::to_string(first) + "-" + std::to_string(last);
    if (step != 1) text += ":" + std::to_string(step);
    return text;
}

// In "-5--1:2" the first number takes its own sign and gives -5, the next '-' separates, the
// second number gives -1, and the step is 2. last stays as written even where the step misses it:
// "1-10:4" keeps 10 and means frames 1, 5 and 9.
bool ParseFrameRange(const std::string& text, bool countForm, FrameRange& range, std::string* error,
                     TextFault* fault) {
    const std::string form = countForm ? "N (frames 0 to N-1), A-B or A-B:STEP" : "A-B or A-B:STEP";
    const std::string bad = "frames \"" + text + "\" must be " + form + ", frames from " +
                            std::to_string(-PLUGHOST_MAX_FRAME) + " to " +
                            std::to_string(PLUGHOST_MAX_FRAME);
    const auto malformed = [&] { return Fail(error, fault, TextFault::FORM, bad); };
    const auto pastLimits = [&] { return Fail(error, fault, TextFault::VALUE, bad); };
    std::string_view rest = text;
    long long first = 0, last = 0, step = 1;
    if (!TakeNumber(rest, true, first)) return malformed();
    if (rest.empty()) {
        // A lone number is a count, so "5" gives frames 0 to 4; a count below 1 has no frames to
        // give.
        if (!countForm || first < 1) return malformed();
        // The last frame is one less than the count, so the count may be one above the highest
        // frame number.
        if (first > PLUGHOST_MAX_FRAME + 1) return pastLimits();
        range = {0, static_cast<int>(first - 1), 1};
        return true;
    }
    if (rest.front() != '-') return malformed();
    rest.remove_prefix(1);
    if (!TakeNumber(rest, true, last)) return malformed();
    if (!rest.empty()) {
        if (rest.front() != ':') return malformed();
        rest.remove_prefix(1);
        if (!TakeNumber(rest, false, step) || !rest.empty()) return malformed();
    }
    const auto outside = [](long long f) {
        return f < -PLUGHOST_MAX_FRAME || f > PLUGHOST_MAX_FRAME;
    };
    // Tested before the order of the ends, so that an overflowed first frame is reported as past
    // the limits and not as a range that ends before it starts.
    if (outside(first) || outside(last)) return pastLimits();
    if (last < first)
        return Fail(error, fault, TextFault::FORM, "frames \"" + text + "\" end before they start");
    if (step < 1)
        return Fail(error, fault, TextFault::FORM,
                    "frames \"" + text + "\": the step must be at least 1");
    // No step past the whole span of frames reaches a second frame of any range.
    if (step > 2 * PLUGHOST_MAX_FRAME)
        return Fail(error, fault, TextFault::VALUE,
                    "frames \"" + text + "\": the step " + text.substr(text.rfind(':') + 1) +
                        " is longer than all the frames " + std::to_string(-PLUGHOST_MAX_FRAME) +
                        " to " + std::to_string(PLUGHOST_MAX_FRAME) + " together; steps go up to " +
                        std::to_string(2 * PLUGHOST_MAX_FRAME));
    range = {static_cast<int>(first), static_cast<int>(last), static_cast<int>(step)};
    return true;
}

// The sign is written apart from the digits because %04d counts it in the width: -3 would give
// "-003". Four digits are a minimum, so frame 12345 gives "_12345".
std::filesystem::path FramePath(const std::filesystem::path& file, int frame) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, frame < 0 ? "_-%04d" : "_%04d",
                  frame < 0 ? -frame : frame);
    return WithNameSuffix(file, suffix);
}

bool ParseTileBand(const std::string& text, int height, TileBand& band, std::string* error,
                   TextFault* fault) {
    const std::string bad =
        "tile \"" + text + "\" must be I/N, band I of N from the top, 1 <= I <= N";
    std::string_view rest = text;
    long long index = 0, count = 0;
    if (!TakeNumber(rest, false, index) || rest.empty() || rest.front() != '/')
        return Fail(error, fault, TextFault::FORM, bad);
    rest.remove_prefix(1);
    if (!TakeNumber(rest, false, count) || !rest.empty() || index < 1 || index > count)
        return Fail(error, fault, TextFault::FORM, bad);
    // With no more bands than rows, neighbouring starts differ by at least one row, so no band
    // comes out empty.
    if (count > PLUGHOST_MAX_TILES || count > height)
        return Fail(error, fault, TextFault::VALUE,
                    "tile \"" + text + "\": at most " + std::to_string(PLUGHOST_MAX_TILES) +
                        " bands, and no more than the picture has rows");
    band.index = static_cast<int>(index);
    band.count = static_cast<int>(count);
    // Band i starts at row floor(i * height / count): every band holds at least one row.
    const auto row = [&](long long i) { return static_cast<int>(i * height / count); };
    // Band 2 of 5 in 49 rows: row(1) is 49 / 5 = 9 and row(2) is 98 / 5 = 19, so it starts at row
    // 9 and holds 10 rows. A band ends where the next one starts, as both come from row(), so no
    // row is lost or doubled.
    band.top = row(index - 1);
    band.rows = row(index) - band.top;
    return true;
}

std::filesystem::path BandPath(const std::filesystem::path& file, int index, int count) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".band%02dof%02d", index, count);
    return WithNameSuffix(file, suffix);
}

// ParseBandRecord expects this order and spacing, so the two must change together. The scene comes
// last because it is read as all the text that remains.
std::string BandRecordText(const BandRecord& r) {
    return "frame=" + std::to_string(r.frame) + " band=" + std::to_string(r.index) + "/" +
           std::to_string(r.count) + " picture=" + std::to_string(r.width) + "x" +
           std::to_string(r.height) + " scene=" + r.scene;
}

bool ParseBandRecord(const std::string& text, BandRecord& record) {
    std::string_view rest = text;
    long long frame = 0, index = 0, count = 0, width = 0, height = 0;
    const auto word = [&](std::string_view w) {
        if (!rest.starts_with(w)) return false;
        rest.remove_prefix(w.size());
        return true;
    };
    if (!word("frame=") || !TakeNumber(rest, true, frame) || !word(" band=") ||
        !TakeNumber(rest, false, index) || !word("/") || !TakeNumber(rest, false, count) ||
        !word(" picture=") || !TakeNumber(rest, false, width) || !word("x") ||
        !TakeNumber(rest, false, height) || !word(" scene=") || rest.empty())
        return false;
    const auto inside = [](long long v, long long low, long long high) {
        return v >= low && v <= high;
    };
    // Tested as long long, so the casts to int below lose nothing. The count is bounded first,
    // then serves as the upper end for the index.
    if (!inside(frame, -PLUGHOST_MAX_FRAME, PLUGHOST_MAX_FRAME) ||
        !inside(count, 1, PLUGHOST_MAX_TILES) || !inside(index, 1, count) ||
        !inside(width, 1, PLUGHOST_MAX_SIDE) || !inside(height, 1, PLUGHOST_MAX_SIDE))
        return false;
    record = {static_cast<int>(frame), static_cast<int>(index),  static_cast<int>(count),
              static_cast<int>(width), static_cast<int>(height), std::string(rest)};
    return true;
}

namespace {

std::string SizeText(long long width, long long height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// The band's record, read from its header; false with why.
bool ReadBand(const std::filesystem::path& part, io::PngHeaderInfo& header, BandRecord& record,
              bool& hasRecord, std::string* error) {
    if (!io::ReadPngHeader(part, header, error)) return false;
    // A band without a record is no failure here; hasRecord lets JoinBands report it once the
    // sizes have been checked.
    hasRecord = false;
    for (const io::PngText& t : header.texts)
        if (t.keyword == BAND_RECORD_KEY) {
            if (!ParseBandRecord(t.text, record))
                return Fail(error, PathToUtf8(part) + ": its band record \"" + t.text +
                                       "\" is not one plughost render --tile writes");
            hasRecord = true;
        }
    return true;
}

}  // namespace

// Goes from cheap checks to costly ones, and the output file is written only after every band has
// been decoded. Needs a count of at least 1, since the first band's record is the one the others
// are held against. The band files stay in place.
bool JoinBands(const std::filesystem::path& file, int count, std::string* error) {
    // Every band that is not there, in one line: a farm that lost several tasks shows them all.
    std::string missing;
    int missingCount = 0;
    for (int i = 1; i <= count; ++i) {
        std::error_code ec;
        const std::filesystem::path part = BandPath(file, i, count);
        // When the system cannot tell whether the file exists, it counts as there; ReadBand then
        // tries to open it and can give the actual reason.
        if (std::filesystem::exists(part, ec) || ec) continue;
        missing += (missing.empty() ? "" : ", ") + PathToUtf8(part.filename());
        ++missingCount;
    }
    if (missingCount > 0)
        return Fail(error, std::to_string(missingCount) + " of the " + std::to_string(count) +
                               " bands " + (missingCount == 1 ? "is" : "are") + " missing beside " +
                               PathToUtf8(file.filename()) + ": " + missing);
    // Every header first: nothing is decoded for bands that cannot make one picture.
    std::vector<io::PngHeaderInfo> headers(static_cast<size_t>(count));
    std::vector<BandRecord> records(static_cast<size_t>(count));
    std::vector<bool> hasRecord(static_cast<size_t>(count));
    long long width = 0, height = 0;
    for (int i = 1; i <= count; ++i) {
        const auto k = static_cast<size_t>(i - 1);
        const std::filesystem::path part = BandPath(file, i, count);
        bool has = false;
        if (!ReadBand(part, headers[k], records[k], has, error)) return false;
        hasRecord[k] = has;
        const long long w = headers[k].width;
        if (i > 1 && w != width)
            return Fail(error, PathToUtf8(part) + " is " + std::to_string(w) +
                                   " pixels wide, the bands before it " + std::to_string(width));
        width = w;
        height += headers[k].height;
    }
    // The sides are tested first, so the product is only formed from two numbers within
    // PLUGHOST_MAX_SIDE.
    if (width > PLUGHOST_MAX_SIDE || height > PLUGHOST_MAX_SIDE ||
        width * height > PLUGHOST_MAX_PIXELS)
        return Fail(error, "the " + std::to_string(count) + " bands of " +
                               PathToUtf8(file.filename()) + " join into " +
                               SizeText(width, height) + " pixels; pictures may have up to " +
                               std::to_string(PLUGHOST_MAX_SIDE) + " pixels each way and " +
                               std::to_string(PLUGHOST_MAX_PIXELS) + " in all");
    const std::string first = PathToUtf8(BandPath(file, 1, count));
    // Band 1 goes through the loop too: its own record and index are checked before any later band
    // is compared with it. Bands that each agree with band 1 also agree with one another.
    for (int i = 1; i <= count; ++i) {
        const auto k = static_cast<size_t>(i - 1);
        const std::string part = PathToUtf8(BandPath(file, i, count));
        const BandRecord& r = records[k];
        const BandRecord& one = records[0];
        // Comes before the other tests, because a record that was not read still holds its
        // defaults, band 1 of 1 of frame 0, and would give a misleading reason.
        if (!hasRecord[k])
            return Fail(error, part +
                                   " holds no band record (the frame, band and scene "
                                   "plughost render --tile names in each band), so it "
                                   "cannot be told to belong with the others");
        // Band 2's file copied to band 3's name would otherwise put the same rows into the picture
        // twice.
        if (r.index != i || r.count != count)
            return Fail(error, part + " says it is band " + std::to_string(r.index) + " of " +
                                   std::to_string(r.count) + ", not band " + std::to_string(i) +
                                   " of " + std::to_string(count) + " (a copy of another band?)");
        if (r.frame != one.frame)
            return Fail(error, part + " is of frame " + std::to_string(r.frame) + ", " + first +
                                   " of frame " + std::to_string(one.frame));
        if (r.width != one.width || r.height != one.height)
            return Fail(error, part + " is of a " + SizeText(r.width, r.height) + " picture, " +
                                   first + " of a " + SizeText(one.width, one.height) + " one");
        if (r.scene != one.scene)
            return Fail(error,
                        part + " is of another scene or other render settings than " + first);
    }
    for (int i = 1; i <= count; ++i) {
        const auto k = static_cast<size_t>(i - 1);
        TileBand band;
        // The right total is not enough: bands of 10, 9, 10, 10 and 10 rows add up to 49, but 49
        // rows split into 9, 10, 10, 10 and 10, so the first is refused.
        if (!ParseTileBand(std::to_string(i) + "/" + std::to_string(count),
                           static_cast<int>(height), band, error))
            return false;
        if (static_cast<long long>(headers[k].height) != band.rows)
            return Fail(error, PathToUtf8(BandPath(file, i, count)) + " holds " +
                                   std::to_string(headers[k].height) + " rows where band " +
                                   std::to_string(i) + " of a picture " + std::to_string(height) +
                                   " rows tall has " + std::to_string(band.rows));
    }
    // The records agree with one another by now, so the first speaks for all; here they are held
    // against the size the files add up to.
    if (records[0].width != width || records[0].height != height)
        return Fail(error, "the bands of " + PathToUtf8(file.filename()) + " join into " +
                               SizeText(width, height) + " pixels where their records say " +
                               SizeText(records[0].width, records[0].height));
    // One band decoded at a time, straight into the picture.
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int i = 1; i <= count; ++i) {
        const std::filesystem::path part = BandPath(file, i, count);
        const io::PngHeaderInfo& header = headers[static_cast<size_t>(i - 1)];
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        if (io::ReadPngFile(part, w, h, rgba, error) != io::PngReadStatus::Ok) return false;
        // The header was read in an earlier pass and the file may have been replaced since.
        // Another size would leave rgb with more or fewer bytes than the width and height passed
        // to WritePngFile.
        if (static_cast<std::uint32_t>(w) != header.width ||
            static_cast<std::uint32_t>(h) != header.height)
            return Fail(error, PathToUtf8(part) + " changed while the bands were joined");
        // Drops the alpha byte. Bands are visited from the top, so appending alone puts each row
        // in its place.
        for (size_t p = 0; p + 3 < rgba.size(); p += 4)
            rgb.insert(rgb.end(), {rgba[p], rgba[p + 1], rgba[p + 2]});
    }
    return io::WritePngFile(file, static_cast<int>(width), static_cast<int>(height), rgb, error);
}
