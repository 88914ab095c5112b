/*
 * Publishes the Utility Material to the host: one compile-time record holds its name, class ID,
 * factory and maker details, and a single static descriptor built from it answers both the
 * library's class request and the editor panel's lookups.
 */
#include "null_mtl_class_desc.h"

#include "null_mtl.h"
#include "null_mtl_params.h"

#include <drox/plugin_class_desc.h>
#include <drox/plugin_module.h>

namespace {

// A failed allocation gives the host null instead of an exception crossing the library boundary.
void* CreateNullMtl(BOOL loading) { return new (std::nothrow) NullMtl(loading); }

// Overcoat keeps no string table: every text is a literal.
constexpr drox::PluginClass kOvercoat{
    .name = drox::Literal(_M("Utility Material")),
    .superClassID = MATERIAL_CLASS_ID,
    .classID = NULL_MTL_CLASS_ID,
    .category = drox::Literal(_M("")),
    .isPublic = 1,
    .create = CreateNullMtl,
    .parameters = GetNullMtlParamDescription,
    .maker = drox::MakerValues{.pluginVersion = 2.07f,
                               .buildDate = _M("May 29 2023"),
                               .copyright = _M("Overcoat \u00A9 1998-2023 Drox Studio, Inc.")},
};

using NullMtlClassDesc = drox::PluginClassDesc<kOvercoat>;
constinit NullMtlClassDesc nullMtlDesc;

}  // namespace

DroxClassDesc* GetNullMtlDesc() { return &nullMtlDesc; }

const MCHAR* PluginLibraryDescription() { return _M("Drox Studio, Inc."); }
ClassDesc* PluginLibraryClassDesc() { return GetNullMtlDesc(); }
