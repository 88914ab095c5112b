// Decoding a PNG file held in memory into 8-bit RGBA, one implementation on every platform:
// the chunk structure, lengths and CRCs are checked before anything is allocated for the
// picture, then the image data is inflated into a buffer of exactly the size the header
// implies, unfiltered and converted here. Outcomes, decided once:
//   - any chunk with a bad CRC, a length past the file, an unknown critical chunk, a
//     misplaced PLTE/tRNS/IDAT or a missing IEND is refused;
//   - 16-bit samples keep their high byte; 1, 2 and 4-bit grey scale to 0..255;
//   - palette indices past the palette are opaque black;
//   - a transparency key's bits past the bit depth are ignored (as libpng ignores them);
//   - gamma, colour profiles and other ancillary chunks are ignored;
//   - image data that inflates to more or less than the picture holds, declares a deflate
//     window over 32 KiB, or is not exactly one zlib stream (one that runs past the data,
//     lacks or fails its Adler-32, or is followed by more bytes) is refused.
// why receives a one-line reason without the file's name; never empty on failure.
// Threads: any; nothing is shared.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace io::png {

struct Header {
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
};

// The structure check alone: header filled and true when the file may be decoded.
bool CheckStructure(const unsigned char* bytes, std::size_t size, Header& header, std::string& why);

// Decodes a file that passed CheckStructure (checked again here); rgba gets
// width * height * 4 bytes, row 0 at the top. Throws std::bad_alloc when memory runs out.
bool Decode(const unsigned char* bytes, std::size_t size, Header& header,
            std::vector<std::uint8_t>& rgba, std::string& why);

}  // namespace io::png
