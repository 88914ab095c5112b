// Encoding 8-bit RGB into a PNG file held in memory, for the native build (zlib): each row
// filtered by its left neighbour, deflated by runs. The rows go in bands of a fixed number
// of rows (from the width alone), each band deflated on its own and ended on a byte
// boundary, the bands' streams joined into one zlib stream; so the bands may be encoded on
// several threads and the bytes are the same for any thread count.
// Threads: any; nothing is shared. Up to `threads` threads of its own while it runs.
#pragma once
#include <hostapp/io/png_file.h>

#include <cstdint>
#include <string>
#include <vector>

namespace io::png {

// The rows of one band: about 64 KiB of filtered bytes, at least one row.
int BandRows(int width);

// rgb holds width * height * 3 bytes, row 0 at the top; texts are written before the image
// data as given (checked by the caller). threads < 1: one thread. false with why (out of
// memory or zlib's refusal); throws std::bad_alloc when a buffer cannot be had.
bool EncodeRgb(int width, int height, const std::uint8_t* rgb, const std::vector<PngText>& texts,
               int threads, std::vector<std::uint8_t>& encoded, std::string& why);

}  // namespace io::png
