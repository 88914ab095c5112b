// Compiled by the layering tests: a plug-in source that uses the SDK, and, with
// PROBE_APP_HEADER, also includes a header of the host application.
#include <sdk/ioapi.h>
#include <drox/drox_class_desc.h>
#ifdef PROBE_APP_HEADER
#include <hostapp/scenefile/scene_file.h>
#endif

int BoundaryProbeWord();
int BoundaryProbeWord() {
    unsigned char b[4];
    WriteLE32(0x65904000u, b);
    return static_cast<int>(ReadLE32(b) >> 16);
}
