// A plug-in's source that reaches one symbol of the host library, to show what links: an
// SDK function (by default), a function of the host application's interface (PROBE_APP),
// or one internal to the library (PROBE_INTERNAL). The last two are declared here by hand,
// as an author copying a declaration out of the host's sources would.
#include <sdk/noise.h>

#include <filesystem>

#if defined(PROBE_APP)
std::filesystem::path DefaultPluginFolder();
#elif defined(PROBE_INTERNAL)
namespace render::bvh_detail {
bool Avx2Usable();
}  // namespace render::bvh_detail
#endif

extern "C" float LinkProbe();
extern "C" float LinkProbe() {
#if defined(PROBE_APP)
    return DefaultPluginFolder().empty() ? 0.0f : 1.0f;
#elif defined(PROBE_INTERNAL)
    return render::bvh_detail::Avx2Usable() ? 1.0f : 0.0f;
#else
    return noise4(Point3(0.0f, 0.0f, 0.0f), 0.0f);
#endif
}
