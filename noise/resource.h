// Resource IDs of Grainfield: its string table and its editor panel's dialog template.
#pragma once

// Constants only, in three independent sets told apart by prefix: strings, the dialog, and the
// dialog's controls. A number needs to be unique only within its own set, and the gaps carry no
// meaning.
#define IDS_PHASE               10041
#define IDS_COORDINATES         10073
#define IDS_COLOR1              10080
#define IDS_COLOR2              10081
#define IDS_NOISE_PARAMETERS    10096
#define IDS_NOISE_SIZE          10098
#define IDS_OUTPUT              10100
#define IDS_LEVELS              10120
#define IDS_PARAMETERS          10122
#define IDS_PARAM_CHANGE        10183
#define IDS_LOW_THRESHOLD       30313
#define IDS_HIGH_THRESHOLD      30314
#define IDS_GRAINFIELD          30411
#define IDS_NONE                30464

#define IDD_NOISE               1042

#define IDC_LOCK_TO_WORLD       1000
#define IDC_COLOR1_SWATCH       1047
#define IDC_COLOR2_SWATCH       1048
// The size spinner comes before its edit box, while the other pairs run edit then spinner, so a
// partner's ID cannot be had by adding 1.
#define IDC_SIZE_SPIN           1049
#define IDC_SIZE_EDIT           1050
#define IDC_MAP1                1051
#define IDC_MAP2                1052
#define IDC_SWAP                1054
#define IDC_PHASE_EDIT          1055
#define IDC_PHASE_SPIN          1056
#define IDC_LEVELS_EDIT         1057
#define IDC_LEVELS_SPIN         1058
#define IDC_LOW_EDIT            1506
#define IDC_LOW_SPIN            1507
#define IDC_HIGH_EDIT           1508
#define IDC_HIGH_SPIN           1509
// These three run in the order of NoiseKind: 1517 - 1516 = 1, NOISE_FRACTAL.
#define IDC_NOISE_REGULAR       1516
#define IDC_NOISE_FRACTAL       1517
#define IDC_NOISE_TURBULENCE    1518
