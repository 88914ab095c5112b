// The library's own string table, read into one static buffer of 256 UTF-16 code units.
//
// The text returned stays valid only until the next call in the same library, which
// overwrites the buffer: copy it (into a WStr) before calling again. Null when the string
// is missing or empty, or when the module handle is not stored yet. Longer strings come
// back cut to their first 255 code units.
// Threads: not reentrant; the host's user-interface thread only.
#pragma once
#include <sdk/types.h>

constexpr int DROX_RESOURCE_STRING_LENGTH = 256;

const MCHAR* GetResourceString(int id);
