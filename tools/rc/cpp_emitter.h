// Writes a parsed script as C++ source: constant tables in the layout of
// <resource_registry.h>, registered with the host while the module loads.
#pragma once
#include <string>

#include "resource_script.h"

namespace rc {

std::string EmitCpp(const ResourceScript& script, const std::string& scriptName);

}  // namespace rc
