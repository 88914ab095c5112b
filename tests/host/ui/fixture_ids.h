// Numbers by which templates and tests name dialogs, controls and other resources; control numbers
// must differ within a dialog, because GetDlgItem finds a child by its number alone.
#define IDD_ALL_CONTROLS 200
#define IDD_PLAIN 201
#define IDB_FIXTURE 300
#define IDS_TIP 400
#define IDC_LABEL 1001
#define IDC_PUSH 1002
#define IDC_DEFAULT 1003
#define IDC_CHECK 1004
#define IDC_THREE 1005
#define IDC_RADIO_A1 1006
#define IDC_RADIO_A2 1007
#define IDC_RADIO_B1 1008
#define IDC_RADIO_B2 1009
#define IDC_LIST 1010
#define IDC_EDIT 1011
#define IDC_SPIN 1012
#define IDC_BUTTON 1013
#define IDC_SWATCH 1014
#define IDC_BUTTON2 1015

// The slot panel: two map buttons and a sub-material button.
#define IDD_SLOT_PANEL 202
#define IDC_MAP_A 3001
#define IDC_MAP_B 3002
#define IDC_SUB_MTL 3003
