// The platform's resource-script constants (window, dialog and control styles,
// standard command IDs), built in so scripts may include the platform's headers.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace rc {

struct WindowsConstant {
    const char* name;
    std::int64_t value;
};

std::span<const WindowsConstant> WindowsConstants();
// Headers such as <windows.h> or "winres.h" whose only use here is those constants.
bool IsPlatformHeader(const std::string& name);

}  // namespace rc
