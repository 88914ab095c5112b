// For a program that carries a plug-in's objects (a test or a benchmark) rather than loading
// its library: the frame's module handle becomes the program's own, whose resources are the
// plug-in's, as process attach would make it the library's. Set during static
// initialisation, before any test or measurement runs.
#include <drox/plugin_module.h>

#if !defined(_WIN32)
#include <resource_registry.h>
#endif

namespace {

HINSTANCE ProgramModule() {
#if defined(_WIN32)
    return GetModuleHandleW(nullptr);
#else
    return HostModuleHandleOfAddress(&hInstance);
#endif
}

const bool attached = [] {
    hInstance = ProgramModule();
    return true;
}();

}  // namespace
