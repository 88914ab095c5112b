// Resource IDs of Overcoat: its editor panel's dialog template. Overcoat has no string table.
#pragma once

// The constructor finds the dialog template by this number, so template and code must change
// together.
#define IDD_NULL_MTL            101

// Control IDs must be unique within the dialog and fit in 16 bits, because messages carry them in
// the low word of wParam.
#define IDC_OUT_OF_BOUNDS_MODE  1001
#define IDC_SUBMTL_ON           1002
#define IDC_TRANS_ON            1003
#define IDC_BUMP_ON             1004
#define IDC_SUBMTL_AMOUNT_EDIT  1005
// SetupFloat takes a spinner with its edit box, but edits are recognised by the spinner's ID
// alone.
#define IDC_SUBMTL_AMOUNT_SPIN  1006
#define IDC_TRANS_AMOUNT_EDIT   1007
#define IDC_TRANS_AMOUNT_SPIN   1008
#define IDC_COLOR_AMOUNT_EDIT   1009
#define IDC_COLOR_ON            1010
#define IDC_COLOR_AMOUNT_SPIN   1011
#define IDC_RAYLEVEL_LOW_EDIT   1012
#define IDC_BUMP_AMOUNT_EDIT    1013
#define IDC_BUMP_AMOUNT_SPIN    1014
#define IDC_RAYLEVEL_LOW_SPIN   1015
#define IDC_RAYLEVEL_HIGH_EDIT  1016
#define IDC_RAYLEVEL_HIGH_SPIN  1017
#define IDC_WIRE_SIZE_EDIT      1018
#define IDC_WIRE_SIZE_SPIN      1019
#define IDC_SUBMTL_BUTTON       1020
// The map buttons' numbers do not follow slot order; MAP_BUTTONS in the panel code sets that.
#define IDC_TRANS_MAP           1021
#define IDC_WIRE_UNITS          1022
#define IDC_TRANS_SWATCH        1023
#define IDC_COLOR_MAP           1024
#define IDC_BUMP_MAP            1025
#define IDC_COLOR_SWATCH        1026
#define IDC_IOR_EDIT            1027
#define IDC_IOR_SPIN            1028
#define IDC_DISP_AMOUNT_EDIT    1029
#define IDC_DISP_MAP            1030
#define IDC_DISP_ON             1031
#define IDC_DISP_AMOUNT_SPIN    1032
#define IDC_WIRE                1048
#define IDC_IOR_ON              1049
#define IDC_FACE_MAP            1059
#define IDC_TWO_SIDED           1067
#define IDC_FACETED             1068
#define IDC_SUPER_SAMPLE        1069
#define IDC_RAYLEVEL_INVERT     1070
#define IDC_PRE_MULTIPLY        1071
#define IDC_RT_SHADOWS          1072
