/*
 * Turns a PNG held in memory into 8-bit RGBA in two stages: a walk over the chunks, then
 * inflating, unfiltering and converting the pixels. Walk checks framing, CRCs and chunk order and
 * fills a Layout, whose pointers and offsets refer to the caller's bytes, so those must stay alive
 * and unchanged meanwhile. CheckStructure stops there; Decode walks again, joins the IDAT data,
 * inflates it, and settles its length and Adler-32 before it reads a row. No state is kept between
 * calls, and a failure returns false with the reason in why.
 */
#include "png_decode.h"

#include <hostapp/check/check.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>

// stb's inflater compiles into this file alone; its warnings are not ours. Only its inflater
// is used (stbi__do_zlib, as stbi_zlib_decode_noheader_buffer calls it): it writes into a
// buffer we size and never grows it, and its state tells where the deflate data ended.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace io::png {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// 2^31 - 1, the bound for a chunk's length and also for the width and height in CheckHeader.
constexpr std::uint32_t kMaxChunkLength = 0x7fffffffu;
constexpr std::uint32_t kMaxPaletteColours = 256;  // what an 8-bit index reaches

// Entry n is what eight shift steps make of byte n, low bit first. For n = 128 seven shifts bring
// the bit down to 1 and the eighth step gives 0xEDB88320 itself.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// Starts from all ones and inverts the result, as PNG's CRC requires; either step left out would
// make good chunks fail.
std::uint32_t Crc32(const unsigned char* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) c = kCrcTable[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    return ~c;
}

// Built byte by byte, so neither the alignment of p nor the machine's byte order matters; chunk
// fields can start at any offset.
std::uint32_t Be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}
unsigned Be16(const unsigned char* p) { return (unsigned{p[0]} << 8) | unsigned{p[1]}; }

// a is 1 plus the sum of the bytes, b the sum of the successive values of a, both modulo 65521. A
// single byte 5 gives a = 6 and b = 6, so 0x00060006; no bytes at all give 1.
std::uint32_t Adler32(const std::uint8_t* p, std::size_t n) {
    constexpr std::uint32_t kBase = 65521;
    // The most bytes summed before b could pass 32 bits.
    constexpr std::size_t kRun = 5552;
    std::uint32_t a = 1, b = 0;
    while (n > 0) {
        const std::size_t run = n < kRun ? n : kRun;
        for (std::size_t i = 0; i < run; ++i) {
            a += p[i];
            b += a;
        }
        // Reducing once a run instead of once a byte is enough, because kRun keeps both sums
        // within 32 bits until here.
        a %= kBase;
        b %= kBase;
        p += run;
        n -= run;
    }
    return (b << 16) | a;
}

// Bytes after the image data's copy, so that the inflater's read-ahead past the end of a
// stream cut short reads bytes of ours rather than nothing, and where it stopped is known.
constexpr std::size_t kReadAhead = 8;

struct Inflated {
    bool ok = false;        // false: damaged, or more than the output holds
    std::size_t bytes = 0;  // written to the output
    std::size_t end = 0;    // offset in the deflate data just past its final block
};

// deflate points past the zlib header, and kReadAhead more bytes must be readable after size. out
// must already have its full size, which has to fit an int; the inflater fills it and does not
// enlarge it.
Inflated Inflate(std::uint8_t* deflate, std::size_t size, std::vector<std::uint8_t>& out) {
    stbi__zbuf z{};
    stbi_uc* const begin = deflate;
    z.zbuffer = begin;
    // The end includes the padding, so the inflater may run into it; whether it used padding as
    // data shows in r.end, which the caller compares with the real length.
    z.zbuffer_end = begin + size + kReadAhead;
    Inflated r;
    r.ok = stbi__do_zlib(&z, reinterpret_cast<char*>(out.data()), static_cast<int>(out.size()), 0,
                         0) != 0;
    r.bytes = static_cast<std::size_t>(z.zout - z.zout_start);
    // What the inflater holds in its bit buffer it read ahead, past the data it used.
    const auto read = static_cast<std::uint64_t>(z.zbuffer - begin);
    // More bits held than were read would make the unsigned subtraction below wrap into a huge
    // offset.
    if (z.num_bits < 0 || static_cast<std::uint64_t>(z.num_bits) > 8 * read) {
        r.ok = false;
        return r;
    }
    // Bits used, rounded up to whole bytes, since the Adler-32 starts on a byte boundary. With 10
    // bytes read and 13 bits still held, 67 bits were used and end is 9.
    r.end = static_cast<std::size_t>((8 * read - static_cast<std::uint64_t>(z.num_bits) + 7) / 8);
    return r;
}

// Compares exactly four bytes, because a type inside the file has no terminating NUL.
bool Is(const unsigned char* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

std::string Name(const unsigned char* type) {
    return std::string(reinterpret_cast<const char*>(type), 4);
}

// Samples per pixel as stored: a palette picture has one, its index, though it becomes three
// colours later. The 0 is not met in Decode, since DepthAllowed has refused other colour types by
// then.
int Channels(int colourType) {
    switch (colourType) {
        case 0: return 1;
        case 2: return 3;
        case 3: return 1;
        case 4: return 2;
        case 6: return 4;
        default: return 0;
    }
}

bool DepthAllowed(int colourType, int depth) {
    switch (colourType) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

// What the walk over the chunks found; pointers into the file.
struct Layout {
    Header header;
    // Set for colour types 2 and 6 too when they carry a PLTE, but PutPixel reads it for type 3
    // only.
    const unsigned char* palette = nullptr;
    std::size_t paletteColours = 0;
    const unsigned char* trns = nullptr;
    // In a palette picture this may be less than paletteColours; the colours without an entry are
    // opaque.
    std::size_t trnsBytes = 0;
    std::size_t firstIdat = 0;  // offset of the first IDAT chunk
    std::size_t idatBytes = 0;  // data bytes of all IDAT chunks
};

// Reads d[0] to d[12], so the caller must have made sure of 13 bytes. h is filled before it is
// judged; Walk's callers copy it out only on success.
bool CheckHeader(const unsigned char* d, Header& h, std::string& why) {
    h.width = Be32(d);
    h.height = Be32(d + 4);
    h.bitDepth = d[8];
    h.colourType = d[9];
    h.interlace = d[12];
    if (h.width == 0 || h.height == 0 || h.width > kMaxChunkLength || h.height > kMaxChunkLength) {
        why =
            "IHDR declares " + std::to_string(h.width) + "x" + std::to_string(h.height) + " pixels";
        return false;
    }
    // Also the place where an unknown colour type is refused, as DepthAllowed has no depth for it.
    if (!DepthAllowed(h.colourType, h.bitDepth)) {
        why = "IHDR declares bit depth " + std::to_string(h.bitDepth) + " for colour type " +
              std::to_string(h.colourType);
        return false;
    }
    if (d[10] != 0 || d[11] != 0 || h.interlace > 1) {
        why = "IHDR declares compression " + std::to_string(d[10]) + ", filter " +
              std::to_string(d[11]) + " and interlace " + std::to_string(h.interlace) +
              " (only 0, 0 and 0 or 1 exist)";
        return false;
    }
    return true;
}

// One chunk's meaning, in the order the chunks came.
bool TakeChunk(const unsigned char* type, const unsigned char* d, std::uint32_t len, std::size_t at,
               bool& idatSeen, bool& idatEnded, Layout& L, std::string& why) {
    const int ct = L.header.colourType;
    const std::string where = " at byte " + std::to_string(at);
    if (Is(type, "IHDR")) {
        why = "a second IHDR" + where;
        return false;
    }
    if (Is(type, "IDAT")) {
        // The IDAT chunks must form one unbroken run: IDAT, tEXt, IDAT is refused at the third
        // chunk. Decode depends on this, as it stops collecting at the first chunk of another
        // type.
        if (idatEnded) {
            why = "IDAT" + where + " after other chunks that followed the image data";
            return false;
        }
        if (ct == 3 && !L.palette) {
            why = "a palette picture with no PLTE before its image data";
            return false;
        }
        if (!idatSeen) L.firstIdat = at;
        idatSeen = true;
        L.idatBytes += len;
        return true;
    }
    // Reached by each chunk that is not an IDAT, ignored ones included, so it must stay ahead of
    // the tests below.
    if (idatSeen) idatEnded = true;
    if (Is(type, "PLTE")) {
        // Colour types 2 and 6 may carry a PLTE. The test for an earlier tRNS matters for type 2;
        // in a palette picture a tRNS that comes first is refused on its own below.
        if (idatSeen || L.palette || L.trns || ct == 0 || ct == 4) {
            why = "a PLTE" + where +
                  (ct == 0 || ct == 4 ? std::string(" in a grey picture")
                                      : std::string(" after the image data, a tRNS or a PLTE"));
            return false;
        }
        // Three bytes a colour: 768 bytes is the most taken, and 10 bytes are refused because they
        // leave a colour incomplete.
        if (len == 0 || len % 3 != 0 || len > kMaxPaletteColours * 3) {
            why = "a PLTE of " + std::to_string(len) + " bytes (not 1 to " +
                  std::to_string(kMaxPaletteColours) + " colours)";
            return false;
        }
        L.palette = d;
        L.paletteColours = len / 3;
        return true;
    }
    if (Is(type, "tRNS")) {
        if (idatSeen || L.trns) {
            why = "a tRNS" + where + " after the image data or a tRNS";
            return false;
        }
        if (ct == 4 || ct == 6) {
            why = "a tRNS in a picture with an alpha channel";
            return false;
        }
        // The limit on a palette's tRNS is its number of colours, which is unknown until the PLTE
        // has come.
        if (ct == 3 && !L.palette) {
            why = "a tRNS before the PLTE";
            return false;
        }
        // Grey has one 16-bit key, RGB three, and a palette one alpha byte a colour. For a palette
        // this is an upper limit, for the others the exact length.
        const std::size_t want = ct == 0 ? 2 : ct == 2 ? 6 : L.paletteColours;
        if (ct == 3 ? len > want : len != want) {
            why = "a tRNS of " + std::to_string(len) + " bytes for this colour type (" +
                  (ct == 3 ? "at most " : "") + std::to_string(want) + ")";
            return false;
        }
        L.trns = d;
        L.trnsBytes = len;
        return true;
    }
    // A chunk whose first letter is a capital is one a reader must understand.
    if (type[0] >= 'A' && type[0] <= 'Z') {
        why = "an unknown critical chunk " + Name(type) + where;
        return false;
    }
    // A lower-case first letter marks an ancillary chunk; it is skipped, but Walk has already
    // checked its length and CRC.
    return true;
}

// Each chunk passes the same order of tests: room for its frame, type letters, length, CRC, and
// only then its meaning. The later ones read bytes whose presence the earlier ones proved.
bool Walk(const unsigned char* p, std::size_t size, Layout& L, std::string& why) {
    if (size < 8 || std::memcmp(p, kSignature, 8) != 0) {
        why = "it does not start with the PNG signature";
        return false;
    }
    bool headerSeen = false, idatSeen = false, idatEnded = false;
    std::size_t at = 8;
    for (;;) {
        // A chunk takes at least 12 bytes: length, type and CRC, four each. at never passes size,
        // so the subtraction cannot wrap.
        if (size - at < 12) {
            why = at == size ? "the file ends before IEND"
                             : "the file ends inside a chunk at byte " + std::to_string(at);
            return false;
        }
        const std::uint32_t len = Be32(p + at);
        const unsigned char* type = p + at + 4;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = type[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
                why = "the chunk at byte " + std::to_string(at) +
                      " has a type that is not four letters";
                return false;
            }
        }
        // Compared with the room left instead of adding len to at, which avoids an overflowing
        // sum. In a file of 100 bytes a chunk at 33 may declare at most 55.
        if (len > kMaxChunkLength || len > size - at - 12) {
            why = "chunk " + Name(type) + " at byte " + std::to_string(at) + " declares " +
                  std::to_string(len) + " bytes; the file holds " + std::to_string(size - at - 12);
            return false;
        }
        // The CRC covers the type and the data but not the length, and lies right behind the data.
        if (Crc32(type, 4 + std::size_t{len}) != Be32(type + 4 + len)) {
            why = "chunk " + Name(type) + " at byte " + std::to_string(at) + " has a bad CRC";
            return false;
        }
        const unsigned char* d = type + 4;
        if (!headerSeen) {
            // The length is tested before CheckHeader, which reads 13 bytes unconditionally.
            if (!Is(type, "IHDR") || len != 13) {
                why = "the first chunk is not a 13-byte IHDR";
                return false;
            }
            if (!CheckHeader(d, L.header, why)) return false;
            headerSeen = true;
        } else if (Is(type, "IEND")) {
            if (len != 0 || !idatSeen) {
                why = len != 0 ? "an IEND holding data" : "no image data (IDAT) before IEND";
                return false;
            }
            return true;  // whatever follows IEND is not part of the picture
        } else if (!TakeChunk(type, d, len, at, idatSeen, idatEnded, L, why)) {
            return false;
        }
        // To the next chunk: the IHDR at byte 8 takes 12 + 13 bytes, so the second chunk starts at
        // 33.
        at += 12 + std::size_t{len};
    }
}

// A grid of pixels within the picture: the first at (x0, y0), the next ones dx to the right and dy
// down.
struct Pass {
    std::uint32_t x0, y0, dx, dy;
};
// A picture without interlace is treated as one pass over every pixel, so Decode needs a single
// loop for both kinds.
constexpr Pass kWhole[1] = {{0, 0, 1, 1}};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

std::uint64_t Extent(std::uint32_t full, std::uint32_t start, std::uint32_t step) {
    // Counts start, start + step and so on below full, rounding up. For full 13, start 4 and step
    // 8 it is (13 - 4 + 7) / 8 = 2, columns 4 and 12; a full of 4 or less gives 0.
    return full > start ? (std::uint64_t{full} - start + step - 1) / step : 0;
}

// Picks the neighbour (a left, b above, c above left) nearest to a + b - c. For 10, 20 and 15 the
// estimate is 15, so c wins. Ties go to a, then b; another order would decode wrong pixels.
std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Reverses one row's filter in place; prev is the row above (null for a pass's first row).
bool Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t bytes,
              std::size_t bpp) {
    for (std::size_t i = 0; i < bytes; ++i) {
        // Must be the restored byte, not the filtered one, which is why the row is worked from
        // left to right; prev must likewise be unfiltered already.
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = prev ? prev[i] : 0;
        const int c = prev && i >= bpp ? prev[i - bpp] : 0;
        int add = 0;
        switch (filter) {
            case 0: add = 0; break;
            case 1: add = a; break;
            case 2: add = b; break;
            // The sum is taken as int: it can reach 510, which a byte would cut off before
            // halving.
            case 3: add = (a + b) / 2; break;
            case 4: add = Paeth(a, b, c); break;
            // Met at the first byte, before anything in the row has changed.
            default: return false;
        }
        // Wraps modulo 256 by design of the filters: 200 + 100 is stored as 44.
        row[i] = static_cast<std::uint8_t>(row[i] + add);
    }
    return true;
}

// index counts samples, not pixels, and small samples are packed from the high bit down. At depth
// 2, index 5 starts at bit 10: byte 1, shifted right by 4, masked with 3.
unsigned Sample(const std::uint8_t* row, std::uint64_t index, int depth) {
    if (depth == 8) return row[index];
    if (depth == 16) return Be16(row + 2 * index);
    const std::uint64_t bit = index * static_cast<std::uint64_t>(depth);
    const unsigned shift = 8u - static_cast<unsigned>(depth) - static_cast<unsigned>(bit % 8);
    return (unsigned{row[bit / 8]} >> shift) & ((1u << depth) - 1u);
}

std::uint8_t To8(unsigned v, int depth) {
    if (depth == 16) return static_cast<std::uint8_t>(v >> 8);
    if (depth == 8) return static_cast<std::uint8_t>(v);
    // Divides without remainder, as 1, 3 and 15 all divide 255: a 4-bit 5 becomes 85, and the
    // largest sample becomes 255 at each depth.
    return static_cast<std::uint8_t>(v * 255u / ((1u << depth) - 1u));
}

// A transparency key's sample: its bits past the bit depth do not count, as libpng reads it.
unsigned Key(const unsigned char* trns, int depth) {
    return Be16(trns) & (depth == 16 ? 0xFFFFu : (1u << depth) - 1u);
}

// x counts pixels within the pass's row, while out is the pixel's place in the whole picture; the
// two differ when interlaced.
void PutPixel(const Layout& L, const std::uint8_t* row, std::uint64_t x, std::uint8_t* out) {
    const int depth = L.header.bitDepth;
    switch (L.header.colourType) {
        case 0: {
            const unsigned v = Sample(row, x, depth);
            out[0] = out[1] = out[2] = To8(v, depth);
            // Compared at full depth, before To8. With a 16-bit key of 0x1234 a sample of 0x1235
            // stays opaque, though both come out as 0x12.
            out[3] = L.trns && v == Key(L.trns, depth) ? 0 : 255;
            break;
        }
        case 2: {
            const unsigned r = Sample(row, 3 * x, depth), g = Sample(row, 3 * x + 1, depth),
                           b = Sample(row, 3 * x + 2, depth);
            out[0] = To8(r, depth);
            out[1] = To8(g, depth);
            out[2] = To8(b, depth);
            const bool keyed = L.trns && r == Key(L.trns, depth) && g == Key(L.trns + 2, depth) &&
                               b == Key(L.trns + 4, depth);
            out[3] = keyed ? 0 : 255;
            break;
        }
        case 3: {
            const unsigned i = Sample(row, x, depth);
            // A PLTE may hold fewer colours than the bit depth can index; without this test the
            // copy would read past its end.
            if (i < L.paletteColours) {
                std::memcpy(out, L.palette + 3 * std::size_t{i}, 3);
                // Colours past the end of a short tRNS are opaque.
                out[3] = i < L.trnsBytes ? L.trns[i] : 255;
            } else {
                out[0] = out[1] = out[2] = 0;
                out[3] = 255;
            }
            break;
        }
        case 4:
            out[0] = out[1] = out[2] = To8(Sample(row, 2 * x, depth), depth);
            out[3] = To8(Sample(row, 2 * x + 1, depth), depth);
            break;
        // Colour type 6, the one left after CheckHeader: four samples a pixel, already in the
        // order of the output.
        default:
            for (int c = 0; c < 4; ++c)
                out[c] = To8(Sample(row, 4 * x + static_cast<std::uint64_t>(c), depth), depth);
            break;
    }
}

}  // namespace

// Neither inflates nor looks at the image data beyond its CRCs, so a file that passes can still
// fail in Decode. On failure header keeps its old value.
bool CheckStructure(const unsigned char* bytes, std::size_t size, Header& header,
                    std::string& why) {
    Layout L;
    if (!Walk(bytes, size, L, why)) return false;
    header = L.header;
    return true;
}

// header is set once the structure passes, even if the pixels then fail. rgba is untouched until
// the stream has been checked, but an unknown filter type found later leaves it partly filled.
bool Decode(const unsigned char* bytes, std::size_t size, Header& header,
            std::vector<std::uint8_t>& rgba, std::string& why) {
    Layout L;
    if (!Walk(bytes, size, L, why)) return false;
    header = L.header;
    const Header& h = L.header;
    const std::uint64_t bitsPerPixel =
        static_cast<std::uint64_t>(Channels(h.colourType)) * static_cast<unsigned>(h.bitDepth);
    // The distance in bytes to the left neighbour for the filters: 8 for 16-bit RGBA, and 1 when a
    // pixel is smaller than a byte.
    const std::size_t bpp = static_cast<std::size_t>(bitsPerPixel < 8 ? 1 : bitsPerPixel / 8);
    const Pass* passes = h.interlace ? kAdam7 : kWhole;
    const int passCount = h.interlace ? 7 : 1;
    std::uint64_t expected = 0;
    for (int i = 0; i < passCount; ++i) {
        const std::uint64_t w = Extent(h.width, passes[i].x0, passes[i].dx);
        const std::uint64_t rows = Extent(h.height, passes[i].y0, passes[i].dy);
        // Each row has a filter byte before its pixels, padded to whole bytes: three rows of ten
        // 1-bit pixels take 3 * (1 + 2) = 9. An empty pass has no rows and so no filter bytes.
        if (w && rows) expected += rows * (1 + (w * bitsPerPixel + 7) / 8);
    }
    // Equality is refused as well, because the output buffer gets one byte more and its size is
    // handed to the inflater as an int.
    if (expected >= static_cast<std::uint64_t>(INT_MAX) || L.idatBytes > INT_MAX) {
        why = "the picture is too large to decode";
        return false;
    }

    std::vector<std::uint8_t> compressed;
    // One zlib stream may be split between IDAT chunks at any byte, so their data is joined first.
    // Room for the padding is reserved now, so adding it later does not move the buffer.
    compressed.reserve(L.idatBytes + kReadAhead);
    // Walk has checked each chunk lies in the file and that a non-IDAT chunk ends the run.
    for (std::size_t at = L.firstIdat; Is(bytes + at + 4, "IDAT");) {
        // The loop ends at the IEND at the latest, which Walk has found inside the file.
        const std::uint32_t len = Be32(bytes + at);
        DROX_CHECK_LE(at + 12 + std::size_t{len}, size);
        compressed.insert(compressed.end(), bytes + at + 8, bytes + at + 8 + len);
        at += 12 + std::size_t{len};
    }
    DROX_CHECK_EQ(compressed.size(), L.idatBytes);
    if (compressed.size() < 2 || (compressed[0] * 256u + compressed[1]) % 31 != 0 ||
        (compressed[0] & 15) != 8 || (compressed[1] & 32) != 0) {
        why = "its image data does not start as a deflate stream without a preset dictionary";
        return false;
    }
    // The high four bits are the window's exponent less 8: 7 means 32768 bytes, 8 would mean
    // 65536.
    if (compressed[0] >> 4 > 7) {
        why = "its image data declares a deflate window of " +
              std::to_string(1u << ((compressed[0] >> 4) + 8)) + " bytes (at most 32768)";
        return false;
    }
    // The zlib stream: two header bytes, the deflate data, the Adler-32 of what it inflates to.
    const std::size_t streamBytes = compressed.size();
    // The padding is no part of the stream, so the checks below use streamBytes, taken before it
    // was added.
    compressed.resize(streamBytes + kReadAhead, 0);
    // One byte more than the picture needs, so data that inflates past it is seen.
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(expected) + 1);
    const Inflated inflated = Inflate(compressed.data() + 2, streamBytes - 2, raw);
    if (!inflated.ok) {
        why = "its compressed image data is damaged or inflates past the picture";
        return false;
    }
    // inflated.end counts from behind the two header bytes. In a stream of 20 bytes whose deflate
    // data takes 14, the Adler-32 starts at 16 and exactly 4 bytes remain.
    const std::size_t adlerAt = 2 + inflated.end;
    if (adlerAt > streamBytes || streamBytes - adlerAt != 4) {
        why = adlerAt > streamBytes ? "its zlib stream ends past the image data"
              : streamBytes - adlerAt < 4
                  ? "its zlib stream ends without the Adler-32 of the image data"
                  : "its image data goes on after its zlib stream ends";
        return false;
    }
    // Catches too little data, and also one byte too many, which still fits into raw; anything
    // longer has failed in Inflate.
    if (inflated.bytes != expected) {
        why = "its image data inflates to " + std::to_string(inflated.bytes) +
              " bytes where the picture needs " + std::to_string(expected);
        return false;
    }
    // Has to come before the rows are unfiltered: the sum covers the filtered bytes, and Unfilter
    // overwrites them in raw.
    if (Adler32(raw.data(), inflated.bytes) != Be32(compressed.data() + adlerAt)) {
        why = "its image data fails its Adler-32 check";
        return false;
    }
    compressed = {};

    rgba.assign(std::size_t{h.width} * h.height * 4, 0);
    // Runs on through raw across the passes, whose rows lie one after another without a gap.
    std::uint8_t* cursor = raw.data();
    for (int i = 0; i < passCount; ++i) {
        const Pass& pass = passes[i];
        const std::uint64_t w = Extent(h.width, pass.x0, pass.dx);
        const std::uint64_t rows = Extent(h.height, pass.y0, pass.dy);
        // Must skip the same passes as the sum for expected did, or the cursor would leave the
        // rows' true places. A 1x1 picture has only the first pass.
        if (!w || !rows) continue;
        const std::size_t rowBytes = static_cast<std::size_t>((w * bitsPerPixel + 7) / 8);
        // Starts anew with each pass, since a pass is filtered as a picture of its own and its
        // first row has nothing above it.
        const std::uint8_t* prev = nullptr;
        for (std::uint64_t y = 0; y < rows; ++y) {
            // The rows' bytes add up to what inflated, which was checked to be expected.
            DROX_CHECK_LE(static_cast<std::size_t>(cursor - raw.data()) + 1 + rowBytes,
                          inflated.bytes);
            std::uint8_t* row = cursor + 1;
            if (!Unfilter(cursor[0], row, prev, rowBytes, bpp)) {
                why = "row " + std::to_string(y) + " has the unknown filter type " +
                      std::to_string(cursor[0]);
                return false;
            }
            // Spreads the pass over the picture: in the pass starting at (2, 0) with steps of 4,
            // the pixel x = 1, y = 1 lands at (6, 4).
            const std::uint64_t outY = pass.y0 + y * pass.dy;
            for (std::uint64_t x = 0; x < w; ++x) {
                const std::uint64_t outX = pass.x0 + x * pass.dx;
                DROX_DCHECK(outX < h.width && outY < h.height);
                PutPixel(L, row, x, &rgba[static_cast<std::size_t>((outY * h.width + outX) * 4)]);
            }
            // The unfiltered row within raw, not the converted pixels: the next row's filter works
            // on the stored samples.
            prev = row;
            cursor += 1 + rowBytes;
        }
    }
    return true;
}

}  // namespace io::png
