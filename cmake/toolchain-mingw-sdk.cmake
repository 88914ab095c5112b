# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads variant): the
# compilers, where the target's libraries and packages are found, and the runtime linked in.
# Programs and DLLs carry their own C/C++ runtime and winpthread, so nothing but system DLLs
# has to sit beside them when they run on Windows or under Wine.
# The tree's toolchain-mingw.cmake builds on it; the Windows SDK installs it beside its CMake
# package, where it also makes that package one find_package finds.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DROX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DROX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DROX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${DROX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DROX_MINGW_PREFIX})
# Installed with the SDK (lib/cmake/DroxHostSdk): the SDK's prefix is a root too.
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/DroxHostSdkConfig.cmake")
  get_filename_component(DROX_SDK_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
  list(APPEND CMAKE_FIND_ROOT_PATH "${DROX_SDK_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static would also work for executables, but a DLL linked with it still has to
# pull winpthread in whole so that its TLS callbacks are present.
set(DROX_MINGW_STATIC_RUNTIME
    "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${DROX_MINGW_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${DROX_MINGW_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${DROX_MINGW_STATIC_RUNTIME}")
