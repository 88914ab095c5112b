// Compiled by the layering tests: a source of the host's core that uses a core header, and,
// with PROBE_RENDERER_HEADER, also includes the renderer's, which the core must not reach.
#include <hostapp/core/class_directory.h>
#ifdef PROBE_RENDERER_HEADER
#include <hostapp/render/renderer.h>
#endif

bool RoomProbeFindsNothing();
bool RoomProbeFindsNothing() { return FindClassDescByName(_M("no such class")) == nullptr; }
