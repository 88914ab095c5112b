// SHA-256 of bytes and of files, as lowercase hex (what sha256sum prints), for the records
// a farm task keeps of the frames it wrote. Threads: any; nothing is shared.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

std::string Sha256Hex(const std::uint8_t* data, std::size_t size);
// Empty, with a one-line reason, when the file cannot be read.
std::string FileSha256Hex(const std::filesystem::path& file, std::string* error);
