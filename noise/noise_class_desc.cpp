/*
 * Describes the Noise texmap to the host at compile time and hands out one static descriptor,
 * which both the library's entry function and the editor panel's about rollup obtain through
 * GetNoiseDesc.
 */
#include "noise_class_desc.h"

#include "noise.h"
#include "noise_params.h"
#include "resource.h"

#include <drox/plugin_class_desc.h>
#include <drox/plugin_module.h>

namespace {

// A failed allocation of the object gives the host a null pointer instead of an exception; the
// BOOL is ignored.
void* CreateNoise(BOOL) { return new (std::nothrow) Noise(); }

constexpr drox::PluginClass kGrainfield{
    .name = drox::StringTable(IDS_GRAINFIELD),
    .superClassID = TEXMAP_CLASS_ID,
    .classID = NOISE_CLASS_ID,
    .category = drox::HostText(&TEXMAP_CAT_3D),
    .isPublic = 1,
    .create = CreateNoise,
    .parameters = GetNoiseParamDescription,
    .maker = drox::MakerValues{.pluginVersion = 2.04f,
                               .buildDate = _M("Jun  3 2023"),
                               .copyright = _M("Grainfield \u00A9 1999-2023 Drox Studio, Inc.")},
};

using NoiseClassDesc = drox::PluginClassDesc<kGrainfield>;
constinit NoiseClassDesc noiseDesc;

}  // namespace

DroxClassDesc* GetNoiseDesc() { return &noiseDesc; }

const MCHAR* PluginLibraryDescription() { return _M("Drox's Materials and Textures"); }
ClassDesc* PluginLibraryClassDesc() { return GetNoiseDesc(); }
