// The host's debug output: developers' messages, never shown to the user. Each call
// writes its text as formatted, appending no line break of its own.
// The format takes printf's conversions %d %i %u %x %X %c and %% with flags and width,
// and %s for an MCHAR string (null prints "(null)").
// Threads: the user-interface thread.
#pragma once
#include "types.h"

// Writes the formatted text to the host's debug output; the caller keeps its arguments.
HOST_API void DebugPrint(const MCHAR* format, ...);
