// Resource IDs of Swatchbin: its string table, its two dialog templates and their
// controls, and its bitmaps.
#pragma once

#define IDS_LIB_DESCRIPTION 1
#define IDS_CATEGORY 2
#define IDS_CLASS_NAME 3
#define IDS_PARAMETERS 4

#define IDD_SWATCHBIN_PANEL 101
#define IDD_SWATCHBIN_FLOATER 102
#define IDB_RELOAD 103
#define IDB_RELOAD_MASK 104

// The command-panel rollup: slots 0 to 9 and their reload buttons, one row each.
#define IDC_PANEL_CLOSE 1001
#define IDC_PANEL_FLOATER 1002
#define IDC_SLOT_0 1020
#define IDC_SLOT_1 1021
#define IDC_SLOT_2 1022
#define IDC_SLOT_3 1023
#define IDC_SLOT_4 1024
#define IDC_SLOT_5 1025
#define IDC_SLOT_6 1026
#define IDC_SLOT_7 1027
#define IDC_SLOT_8 1028
#define IDC_SLOT_9 1029
#define IDC_RELOAD_0 1054
#define IDC_RELOAD_1 1055
#define IDC_RELOAD_2 1056
#define IDC_RELOAD_3 1057
#define IDC_RELOAD_4 1058
#define IDC_RELOAD_5 1059
#define IDC_RELOAD_6 1060
#define IDC_RELOAD_7 1061
#define IDC_RELOAD_8 1062
#define IDC_RELOAD_9 1063

// The floater: slots 10 to 14 in two columns, left to right and top to bottom.
#define IDC_FLOATER_CLOSE 1002
#define IDC_SLOT_10 1003
#define IDC_SLOT_12 1004
#define IDC_SLOT_14 1005
#define IDC_SLOT_11 1006
#define IDC_SLOT_13 1007
#define IDC_RELOAD_10 1009
#define IDC_RELOAD_11 1010
#define IDC_RELOAD_12 1011
#define IDC_RELOAD_13 1012
#define IDC_RELOAD_14 1013

// The library's manifest, which names the Common Controls it is built for.
#define IDR_ISOLATION_MANIFEST 2
