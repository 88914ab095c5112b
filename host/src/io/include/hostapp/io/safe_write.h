// Writing a whole file safely: the bytes go to a temporary file beside the target (its name
// with ".part" added) that is renamed over it only when complete, so a failed write never
// leaves a half-written file, and only when the target is a regular file or missing: a
// link, folder or device there is refused, never replaced or followed.
// Threads: any, one writer per target at a time.
#pragma once
#include <sdk/export.h>
#include <cstddef>
#include <filesystem>
#include <string>

namespace io {

// false with a one-line reason in *error (when given), the target untouched.
HOST_APP_API bool WriteFileReplacing(const std::filesystem::path& file, const void* bytes,
                                     std::size_t size, std::string* error);

}  // namespace io
