// Swatchbin's identity: its class, its fifteen slots (the utility's references 0 to 14)
// and the buttons that show each slot, in the command-panel rollup (slots 0 to 9) and
// in the floater (slots 10 to 14). Constants only.
#pragma once
#include <sdk/classid.h>
#include <sdk/types.h>

#include "resource.h"

#include <iterator>

inline constexpr Class_ID SWATCHBIN_CLASS_ID(0x4EFB77BC, 0x95209834);

inline constexpr int SWATCHBIN_NUM_SLOTS = 15;
// Slots below this one live in the rollup, the others in the floater.
inline constexpr int SWATCHBIN_FIRST_FLOATER_SLOT = 10;
// What the slots answer to SlotOwner.
inline constexpr int SWATCHBIN_SLOT_OWNER = 3;

// The slot button and the reload button of each slot, slot 0 first.
inline constexpr int SWATCHBIN_SLOT_BUTTONS[] = {
    IDC_SLOT_0,  IDC_SLOT_1,  IDC_SLOT_2,  IDC_SLOT_3,  IDC_SLOT_4,
    IDC_SLOT_5,  IDC_SLOT_6,  IDC_SLOT_7,  IDC_SLOT_8,  IDC_SLOT_9,
    IDC_SLOT_10, IDC_SLOT_11, IDC_SLOT_12, IDC_SLOT_13, IDC_SLOT_14,
};
static_assert(std::size(SWATCHBIN_SLOT_BUTTONS) == SWATCHBIN_NUM_SLOTS);
inline constexpr int SWATCHBIN_RELOAD_BUTTONS[] = {
    IDC_RELOAD_0,  IDC_RELOAD_1,  IDC_RELOAD_2,  IDC_RELOAD_3,  IDC_RELOAD_4,
    IDC_RELOAD_5,  IDC_RELOAD_6,  IDC_RELOAD_7,  IDC_RELOAD_8,  IDC_RELOAD_9,
    IDC_RELOAD_10, IDC_RELOAD_11, IDC_RELOAD_12, IDC_RELOAD_13, IDC_RELOAD_14,
};
static_assert(std::size(SWATCHBIN_RELOAD_BUTTONS) == SWATCHBIN_NUM_SLOTS);
