// TrueType font files for the panel pictures, checked before the rasteriser sees them: a
// regular file of at most PLUGHOST_MAX_FONT_BYTES, an sfnt with TrueType outlines whose
// every table the rasteriser reads lies inside the file and inside itself: metrics for every
// glyph, glyph locations in order, a Unicode character map whose every lookup stays inside
// it and names an existing glyph, glyph boxes upright and every outline point and box within
// 16 line heights of the origin, outlines' flags and coordinates inside their glyph's bytes,
// composites placed by offsets, at most 16 deep, without cycles and at most 65536 vertices.
// A file that passes cannot make the rasteriser read outside it, allocate a glyph bitmap
// larger than a few hundred pixels a side, or recurse without end; a refusal names the table.
// Threads: any; nothing is shared.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

inline constexpr std::size_t PLUGHOST_MAX_FONT_BYTES = std::size_t{64} << 20;

// The file exists, is a regular file and is not larger than the limit; false with a reason.
bool CheckFontFile(const std::filesystem::path& file, std::string* error);
// Reads and checks the file; data holds its bytes. False with a reason.
bool ReadFontFile(const std::filesystem::path& file, std::vector<unsigned char>& data,
                  std::string* error);
// The same checks on bytes already read.
bool CheckFontBytes(const unsigned char* data, std::size_t size, std::string* why);
// The font's family name from its 'name' table (Windows' Unicode entry, else the Mac's
// Roman one); empty without either.
std::u16string FontFamilyName(const std::vector<unsigned char>& data);
