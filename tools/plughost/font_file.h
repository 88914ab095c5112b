// TrueType font files for the panel pictures, checked before the rasteriser sees them: a
// regular file of at most PLUGHOST_MAX_FONT_BYTES, an sfnt with TrueType outlines whose
// table directory, tables, glyph locations, metrics, character maps and composite glyphs
// lie inside the file (composites without cycles). The bytes are followed by zeros, so a
// glyph whose outline claims more points than its bytes reads zeros, never past the buffer.
// Threads: any; nothing is shared.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

inline constexpr std::size_t PLUGHOST_MAX_FONT_BYTES = std::size_t{64} << 20;

// The file exists, is a regular file and is not larger than the limit; false with a reason.
bool CheckFontFile(const std::filesystem::path& file, std::string* error);
// Reads and checks the file; data holds its bytes and then the zeros. False with a reason.
bool ReadFontFile(const std::filesystem::path& file, std::vector<unsigned char>& data,
                  std::string* error);
// The same checks on bytes already read (size without the zeros).
bool CheckFontBytes(const unsigned char* data, std::size_t size, std::string* why);
