#include "swatchbin_class_desc.h"

#include "resource.h"
#include "swatchbin.h"
#include "swatchbin_ids.h"

#include <drox/plugin_class_desc.h>
#include <drox/plugin_module.h>
#include <drox/resource_string.h>

namespace {

// The library's one utility object, the same on every call.
void* TheSwatchbinObject(BOOL) { return static_cast<UtilityObj*>(&TheSwatchbin()); }

constexpr drox::PluginClass kSwatchbin{
    .name = drox::Literal(_M("Swatch Bin")),
    .superClassID = UTILITY_CLASS_ID,
    .classID = SWATCHBIN_CLASS_ID,
    .category = drox::StringTable(IDS_CATEGORY),
    .isPublic = 1,
    .create = TheSwatchbinObject,
    .maker = std::nullopt,  // a plain host descriptor, without the maker's extension
};

using SwatchbinClassDesc = drox::PluginClassDesc<kSwatchbin>;
constinit SwatchbinClassDesc swatchbinDesc;

}  // namespace

ClassDesc* GetSwatchbinDesc() { return &swatchbinDesc; }

const MCHAR* PluginLibraryDescription() { return GetResourceString(IDS_LIB_DESCRIPTION); }
ClassDesc* PluginLibraryClassDesc() { return GetSwatchbinDesc(); }
