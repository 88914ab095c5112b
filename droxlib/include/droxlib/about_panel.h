// DroxLib's about panel: the maker's rollup added to a plug-in's editor panel, built from
// the descriptor's four extension operations.
//
// Called once per editor panel, after the panel's own rollups, on the user-interface
// thread. Nothing happens without an editor to add the rollup to.
#pragma once
#include <drox/drox_class_desc.h>
#include <sdk/wstr.h>

#if defined(_WIN32)
#if defined(DROXLIB_BUILDING)
#define DROXLIB_API __declspec(dllexport)
#else
#define DROXLIB_API __declspec(dllimport)
#endif
#else
#define DROXLIB_API __attribute__((visibility("default")))
#endif

class IMtlParams;

DROXLIB_API void AddAboutPanel(IMtlParams* imp, DroxClassDesc* cd);

// The lines the about panel shows: the class name and plug-in version, the build date and
// host version, the copyright line. Empty without a descriptor.
DROXLIB_API WStr AboutPanelText(DroxClassDesc* cd);
