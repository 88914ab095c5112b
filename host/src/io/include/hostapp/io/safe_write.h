// Writing a whole file safely: the bytes go to a temporary file of the writer's own beside
// the target ("NAME.PID.RANDOM.part", created new, never opened if it exists), renamed over
// the target only when complete, so a failed write never leaves a half-written file and
// writers of one target at once never meet in one temporary; the last rename wins, each
// leaves a whole file. Only a regular file or nothing is replaced: a link, folder or device
// there is refused, never replaced or followed (on Windows also a link Wine shows as a file).
// A writer holds a lock on its temporary from its creation to its rename; a temporary beside
// the target that no one holds (its writer died) and that is older than
// STALE_TEMPORARY_SECONDS is removed before writing. Locks end with their process on every
// system, so a living writer's temporary is never taken, on this machine or another sharing
// the folder, natively or under Wine.
// Threads: any; any number of writers of one target, in one process or many.
#pragma once
#include <sdk/export.h>
#include <cstddef>
#include <filesystem>
#include <string>

namespace io {

// An unheld temporary younger than this may be a writer's between its creation and its lock.
inline constexpr int STALE_TEMPORARY_SECONDS = 30;

// false with a one-line reason in *error (when given), the target untouched.
HOST_APP_API bool WriteFileReplacing(const std::filesystem::path& file, const void* bytes,
                                     std::size_t size, std::string* error);

// Whether file may be replaced: missing, or a regular file no link stands for; false with
// "cannot write FILE: ..." in *error.
HOST_APP_API bool CheckReplaceable(const std::filesystem::path& file, std::string* error);

// Whether name (a file name alone) is one a writer of target (a file name alone) gives its
// temporaries, as WriteFileReplacing makes them or as earlier versions did (NAME.part).
HOST_APP_API bool IsTemporaryNameOf(const std::string& name, const std::string& target);

}  // namespace io
