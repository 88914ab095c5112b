/*
 * Describes the clipboard utility to the host and answers the plug-in frame's two library
 * questions, so the frame's exports lead to this one static descriptor.
 */
#include "swatchbin_class_desc.h"

#include "resource.h"
#include "swatchbin.h"
#include "swatchbin_ids.h"

#include <drox/plugin_module.h>
#include <drox/resource_string.h>

namespace {
constinit SwatchbinClassDesc swatchbinDesc;
}

ClassDesc* GetSwatchbinDesc() { return &swatchbinDesc; }

const MCHAR* PluginLibraryDescription() { return GetResourceString(IDS_LIB_DESCRIPTION); }
ClassDesc* PluginLibraryClassDesc() { return GetSwatchbinDesc(); }

int SwatchbinClassDesc::IsPublic() { return 1; }
// Swatchbin has three base classes and a void pointer carries no type, so the cast fixes which
// base address the host receives: the UtilityObj one.
void* SwatchbinClassDesc::Create(BOOL) { return static_cast<UtilityObj*>(&TheSwatchbin()); }
const MCHAR* SwatchbinClassDesc::ClassName() { return _M("Swatch Bin"); }
const MCHAR* SwatchbinClassDesc::NonLocalizedClassName() { return _M("Swatch Bin"); }
SClass_ID SwatchbinClassDesc::SuperClassID() { return UTILITY_CLASS_ID; }
Class_ID SwatchbinClassDesc::ClassID() { return SWATCHBIN_CLASS_ID; }
const MCHAR* SwatchbinClassDesc::Category() { return GetResourceString(IDS_CATEGORY); }
