// DroxLib's own module handle: where its dialog templates are found.
#pragma once
#include <windows.h>

namespace droxlib {

HINSTANCE ModuleHandle();

}  // namespace droxlib
