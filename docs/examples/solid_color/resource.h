// String-table IDs of solid_color.rc.
#pragma once
#define IDS_LIBRARY 1
#define IDS_CLASS_NAME 2
