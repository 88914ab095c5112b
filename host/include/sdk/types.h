// Basic host types shared by every SDK header: UTF-16 text characters, time,
// superclass and part identifiers, reference messages and results.
// Text is UTF-16 on both platforms: MCHAR is 16 bits wide, literals go through _M().
#pragma once
#include <windows.h>
#include "export.h"
#include <cstdint>

#ifdef _WIN32
using MCHAR = wchar_t;
#define _M(text) L##text
#else
using MCHAR = char16_t;
#define _M(text) u##text
#endif

// Host time in ticks (4800 a second), 32-bit signed.
using TimeValue = std::int32_t;
constexpr TimeValue TIME_NegInfinity = static_cast<TimeValue>(0x80000000u);
constexpr TimeValue TIME_PosInfinity = 0x7FFFFFFF;
constexpr TimeValue TIME_TICKSPERSEC = 4800;

using SClass_ID = ULONG;
constexpr SClass_ID MATERIAL_CLASS_ID = 0xC00;
constexpr SClass_ID TEXMAP_CLASS_ID = 0xC10;
constexpr SClass_ID UTILITY_CLASS_ID = 0x1020;
constexpr SClass_ID PARAMETER_BLOCK_CLASS_ID = 0x8;
constexpr SClass_ID REF_TARGET_CLASS_ID = 0x900;
constexpr SClass_ID UVGEN_CLASS_ID = 0xC20;
constexpr SClass_ID XYZGEN_CLASS_ID = 0xC30;
constexpr SClass_ID TEXOUTPUT_CLASS_ID = 0xC40;

// Which parts of a target changed; an integer that some messages use to carry a pointer.
using PartID = ULONG_PTR;
constexpr PartID PART_ALL = 0x800037FF;

using RefMessage = unsigned int;
constexpr RefMessage REFMSG_TARGET_DELETED = 0x20;
constexpr RefMessage REFMSG_CHANGE = 0x50;
constexpr RefMessage REFMSG_GET_PARAM_DIM = 0xFC;
constexpr RefMessage REFMSG_GET_PARAM_NAME_LOCALIZED = 0x286;
constexpr RefMessage REFMSG_GET_PARAM_NAME_NONLOCALIZED = 0x287;

enum RefResult : int {
    REF_FAIL = 0,
    REF_SUCCEED = 1,
    REF_DONTCARE = 2,
    REF_STOP = 3,
    REF_INVALID = 4,
};

// Class filter of NotifyDependents that reaches dependents of every class.
constexpr SClass_ID NOTIFY_ALL = 0xFFFFFFF0;

enum NotifyDependentsOption : int {
    REFNOTIFY_ALLOW_OPT_OUT = 0,
    REFNOTIFY_DISALLOW_OPT_OUT = 1,
};

// Scene-file chunk IDs are 16 bits.
using USHORT_ID = std::uint16_t;

// Result of scene-file reads and writes.
enum IOResult : int {
    IO_OK = 0,
    IO_END = 1,
    IO_ERROR = 2,
};

// The host version word this generation of plug-ins is built for:
// release 26000 in bits 16-31, API 64 in bits 8-15, SDK revision 0 in bits 0-7.
constexpr ULONG HOST_RELEASE = 26000;
constexpr ULONG HOST_API_NUMBER = 64;
constexpr ULONG HOST_SDK_REVISION = 0;
constexpr ULONG HOST_VERSION_WORD =
    (HOST_RELEASE << 16) | (HOST_API_NUMBER << 8) | HOST_SDK_REVISION;
