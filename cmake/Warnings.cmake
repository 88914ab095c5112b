# One target every library, program and test links: warnings as errors and
# strict IEEE single precision (no contraction into fused multiply-add, no fast-math),
# so results are bit-identical on every machine and thread count.
add_library(drox_warnings INTERFACE)
target_compile_options(drox_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wshadow -Wnon-virtual-dtor -Wconversion -Wno-sign-conversion
  -ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  # SSE2 arithmetic, never the x87 unit's extended precision.
  target_compile_options(drox_warnings INTERFACE -mfpmath=sse -msse2)
endif()
if(WIN32)
  # Wide-character platform calls everywhere, as the host's own builds use.
  add_compile_definitions(UNICODE _UNICODE)
endif()
