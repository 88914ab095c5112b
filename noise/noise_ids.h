// Grainfield's identity: what the host, its scene files and the tools know the Noise texmap
// by. The class ID, the parameter-block layout (each parameter's ID is its index) and
// version, the reference indices, the values NoiseType takes and the IDs of the texmap's own
// scene-file chunks (their bytes are little-endian). Constants only.
#pragma once
#include <sdk/classid.h>
#include <sdk/types.h>

constexpr Class_ID NOISE_CLASS_ID(0x7c904d20, 0x05233275);

enum NoiseParam : int {
    NOISE_PB_SIZE = 0,
    NOISE_PB_COLOR1 = 1,
    NOISE_PB_COLOR2 = 2,
    NOISE_PB_PHASE = 3,
    NOISE_PB_LEVELS = 4,
    NOISE_PB_LOW_THRESHOLD = 5,
    NOISE_PB_HIGH_THRESHOLD = 6,
};
constexpr int NOISE_NUM_PARAMS = 7;
constexpr DWORD NOISE_PB_VERSION = 3;

enum NoiseRef : int {
    NOISE_REF_XYZGEN = 0,
    NOISE_REF_PBLOCK = 1,
    NOISE_REF_MAP1 = 2,
    NOISE_REF_MAP2 = 3,
    NOISE_REF_TEXOUT = 4,
};
constexpr int NOISE_NUM_REFS = 5;
constexpr int NOISE_NUM_SUBTEX = 2;

// NoiseType, a plain member outside the block, stored in NOISE_TYPE_CHUNK.
enum NoiseKind : int {
    NOISE_REGULAR = 0,
    NOISE_FRACTAL = 1,
    NOISE_TURBULENCE = 2,
};

// The host base class's data, inside this chunk.
constexpr USHORT_ID NOISE_BASE_CHUNK = 0x4000;
// NoiseType as a 32-bit signed integer.
constexpr USHORT_ID NOISE_TYPE_CHUNK = 0x1010;
// Empty, always written.
constexpr USHORT_ID NOISE_FORMAT_MARKER_CHUNK = 0x2001;
// Empty; present when LockToWorld is on.
constexpr USHORT_ID NOISE_WORLD_LOCK_CHUNK = 0x3001;
// Empty; older files mark Turbulence with it. Read, never written.
constexpr USHORT_ID NOISE_TURBULENCE_FLAG_CHUNK = 0x1000;
