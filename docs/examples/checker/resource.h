// String-table IDs of checker.rc.
#pragma once
#define IDS_LIBRARY 1
#define IDS_CLASS_NAME 2
