#include "noise_class_desc.h"

#include "noise.h"
#include "noise_params.h"
#include "resource.h"

#include <drox/plugin_module.h>
#include <drox/resource_string.h>

namespace {
constinit NoiseClassDesc noiseDesc;
}

DroxClassDesc* GetNoiseDesc() { return &noiseDesc; }

const MCHAR* PluginLibraryDescription() { return _M("Drox's Materials and Textures"); }
ClassDesc* PluginLibraryClassDesc() { return GetNoiseDesc(); }

int NoiseClassDesc::IsPublic() { return 1; }
void* NoiseClassDesc::Create(BOOL) { return new (std::nothrow) Noise(); }
const MCHAR* NoiseClassDesc::ClassName() { return GetResourceString(IDS_GRAINFIELD); }
const MCHAR* NoiseClassDesc::NonLocalizedClassName() { return GetResourceString(IDS_GRAINFIELD); }
SClass_ID NoiseClassDesc::SuperClassID() { return TEXMAP_CLASS_ID; }
Class_ID NoiseClassDesc::ClassID() { return NOISE_CLASS_ID; }
const MCHAR* NoiseClassDesc::Category() { return TEXMAP_CAT_3D; }
int NoiseClassDesc::NumInterfaces() { return 1; }
FPInterface* NoiseClassDesc::GetInterfaceAt(int i) {
    return i == 0 ? GetNoiseParamDescription() : nullptr;
}

float NoiseClassDesc::PluginVersion() { return 2.04f; }
WStr NoiseClassDesc::BuildDate() { return WStr(_M("Jun  3 2023")); }
ULONG NoiseClassDesc::HostVersion() { return HOST_VERSION_WORD; }
WStr NoiseClassDesc::CopyrightText() {
    return WStr(_M("Grainfield \u00A9 1999-2023 Drox Studio, Inc."));
}
