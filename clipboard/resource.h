// Resource IDs of Swatchbin: its string table, its two dialog templates and its bitmaps.
#pragma once

#define IDS_LIB_DESCRIPTION 1
#define IDS_CATEGORY 2
#define IDS_CLASS_NAME 3
#define IDS_PARAMETERS 4

#define IDD_SWATCHBIN_PANEL 101
#define IDD_SWATCHBIN_FLOATER 102
#define IDB_RELOAD 103
#define IDB_RELOAD_MASK 104
