#include "null_mtl_class_desc.h"

#include "null_mtl.h"
#include "null_mtl_params.h"

#include <drox/plugin_module.h>

namespace {
constinit NullMtlClassDesc nullMtlDesc;
}

DroxClassDesc* GetNullMtlDesc() { return &nullMtlDesc; }

const MCHAR* PluginLibraryDescription() { return _M("Drox Studio, Inc."); }
ClassDesc* PluginLibraryClassDesc() { return GetNullMtlDesc(); }

int NullMtlClassDesc::IsPublic() { return 1; }
void* NullMtlClassDesc::Create(BOOL loading) { return new (std::nothrow) NullMtl(loading); }
const MCHAR* NullMtlClassDesc::ClassName() { return _M("Utility Material"); }
const MCHAR* NullMtlClassDesc::NonLocalizedClassName() { return _M("Utility Material"); }
SClass_ID NullMtlClassDesc::SuperClassID() { return MATERIAL_CLASS_ID; }
Class_ID NullMtlClassDesc::ClassID() { return NULL_MTL_CLASS_ID; }
const MCHAR* NullMtlClassDesc::Category() { return _M(""); }
int NullMtlClassDesc::NumInterfaces() { return 1; }
FPInterface* NullMtlClassDesc::GetInterfaceAt(int i) {
    return i == 0 ? GetNullMtlParamDescription() : nullptr;
}

float NullMtlClassDesc::PluginVersion() { return 2.07f; }
WStr NullMtlClassDesc::BuildDate() { return WStr(_M("May 29 2023")); }
ULONG NullMtlClassDesc::HostVersion() { return HOST_VERSION_WORD; }
WStr NullMtlClassDesc::CopyrightText() {
    return WStr(_M("Overcoat \u00A9 1998-2023 Drox Studio, Inc."));
}
