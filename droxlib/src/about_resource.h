// Resource IDs of DroxLib's about rollup, shared by the script and the code.
#pragma once

#define IDD_DROX_ABOUT 100
#define IDC_ABOUT_NAME 1001
#define IDC_ABOUT_BUILD 1002
#define IDC_ABOUT_COPYRIGHT 1003
