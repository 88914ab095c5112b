// Overcoat's identity: what the host, its scene files and the tools know the Utility Material
// by. The class ID, the parameter-block layout (each parameter's ID is its index) and
// version, and the reference indices. The material stores nothing of its own beyond the
// host's base data and these references, so it has no chunk IDs. Constants only.
#pragma once
#include <sdk/classid.h>
#include <sdk/types.h>

constexpr Class_ID NULL_MTL_CLASS_ID(0x624d6fc7, 0x11b75ec3);

enum NullMtlParam : int {
    NULL_MTL_PB_SUB_MTL_ON = 0,
    NULL_MTL_PB_SUB_MTL_AMOUNT = 1,
    NULL_MTL_PB_TWO_SIDED = 2,
    NULL_MTL_PB_FACE_MAP = 3,
    NULL_MTL_PB_FACETED = 4,
    NULL_MTL_PB_SUPER_SAMPLE = 5,
    NULL_MTL_PB_RT_SHADOWS = 6,
    NULL_MTL_PB_WIRE = 7,
    NULL_MTL_PB_WIRE_SIZE = 8,
    NULL_MTL_PB_WIRE_UNITS = 9,
    NULL_MTL_PB_IOR_ON = 10,
    NULL_MTL_PB_IOR = 11,
    NULL_MTL_PB_BUMP_ON = 12,
    NULL_MTL_PB_BUMP_AMOUNT = 13,
    NULL_MTL_PB_DISPLACEMENT_ON = 14,
    NULL_MTL_PB_DISPLACEMENT_AMOUNT = 15,
    NULL_MTL_PB_COLOR_ON = 16,
    NULL_MTL_PB_COLOR_AMOUNT = 17,
    NULL_MTL_PB_COLOR = 18,
    NULL_MTL_PB_TRANS_ON = 19,
    NULL_MTL_PB_TRANS_AMOUNT = 20,
    NULL_MTL_PB_TRANSPARENCY = 21,
    NULL_MTL_PB_PRE_MULTIPLY = 22,
    NULL_MTL_PB_RAY_LEVEL_LOW = 23,
    NULL_MTL_PB_RAY_LEVEL_HIGH = 24,
    NULL_MTL_PB_RAY_LEVEL_INVERT = 25,
    NULL_MTL_PB_OUT_OF_BOUNDS_MODE = 26,
};
constexpr int NULL_MTL_NUM_PARAMS = 27;
constexpr DWORD NULL_MTL_PB_VERSION = 1;

// Sub-map slot i is reference i + 1 (NULL_MTL_REF_BUMP_MAP + i).
enum NullMtlRef : int {
    NULL_MTL_REF_PBLOCK = 0,
    NULL_MTL_REF_BUMP_MAP = 1,
    NULL_MTL_REF_DISPLACEMENT_MAP = 2,
    NULL_MTL_REF_COLOR_MAP = 3,
    NULL_MTL_REF_TRANSPARENCY_MAP = 4,
    NULL_MTL_REF_SUB_MATERIAL = 5,
};
constexpr int NULL_MTL_NUM_REFS = 6;
constexpr int NULL_MTL_NUM_SUBTEX = 4;
