// The one-line reasons the room's functions hand back; private to each source that
// includes it, so nothing of it is exported.
#pragma once
#include <filesystem>
#include <string>

namespace io {
namespace {

inline void SetError(std::string* error, const std::string& why) {
    if (error) *error = why;
}

inline std::string Utf8(const std::filesystem::path& p) {
    auto s = p.u8string();
    return std::string(s.begin(), s.end());
}

}  // namespace
}  // namespace io
