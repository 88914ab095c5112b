# The SDK a plug-in author builds against, as the install component "sdk":
#
#   include/DroxHostSdk/sdk/       the SDK headers
#   include/DroxHostSdk/drox/      the module frame's headers
#   include/DroxHostSdk/platform/  Linux only: the headless stand-in for windows.h and commctrl.h
#   share/DroxHostSdk/frame/       the module frame's sources and the Linux export list, compiled
#                                  into each plug-in (an archive would drop the unreferenced exports)
#   lib/                           the host library to link: its SDK alone (natively a library
#                                  of the host's soname, on Windows an import library)
#   bin/drox-rc                    Linux only: the resource compiler for a plug-in's .rc script
#   lib/cmake/DroxHostSdk/         the CMake package: find_package(DroxHostSdk); Windows: also
#                                  toolchain-mingw.cmake, the cross build's toolchain file,
#                                  which finds the package by itself
#
# The package's targets are written by hand rather than exported from the build, so they do
# not depend on how the host library is put together inside this tree.
include(CMakePackageConfigHelpers)

set(DROX_SDK_INCLUDEDIR include/DroxHostSdk)
set(DROX_SDK_DATADIR share/DroxHostSdk)
set(DROX_SDK_CMAKEDIR lib/cmake/DroxHostSdk)
set(DROX_SDK_PLATFORM_HEADERS ${PROJECT_SOURCE_DIR}/host/include/platform)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/host/include/sdk ${PROJECT_SOURCE_DIR}/common/include/drox
  DESTINATION ${DROX_SDK_INCLUDEDIR} COMPONENT sdk EXCLUDE_FROM_ALL
  FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_SOURCE_DIR}/common/plugin_module.cpp
              ${PROJECT_SOURCE_DIR}/common/resource_string.cpp
  DESTINATION ${DROX_SDK_DATADIR}/frame COMPONENT sdk EXCLUDE_FROM_ALL)
if(WIN32)
  install(FILES ${HOST_SDK_SURFACE_FILE} DESTINATION lib RENAME libhost.dll.a
    COMPONENT sdk EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/toolchain-mingw-sdk.cmake
    DESTINATION ${DROX_SDK_CMAKEDIR} RENAME toolchain-mingw.cmake COMPONENT sdk EXCLUDE_FROM_ALL)
else()
  install(DIRECTORY ${DROX_SDK_PLATFORM_HEADERS}/
    DESTINATION ${DROX_SDK_INCLUDEDIR}/platform COMPONENT sdk EXCLUDE_FROM_ALL
    FILES_MATCHING PATTERN "*.h")
  install(FILES ${PROJECT_SOURCE_DIR}/common/exports.map
    DESTINATION ${DROX_SDK_DATADIR}/frame COMPONENT sdk EXCLUDE_FROM_ALL)
  install(FILES $<TARGET_FILE:host_sdk_surface> DESTINATION lib
    RENAME libhost.so COMPONENT sdk EXCLUDE_FROM_ALL)
  install(TARGETS drox_rc RUNTIME DESTINATION bin COMPONENT sdk EXCLUDE_FROM_ALL)
endif()

# The template's @...@ values first, then the host library's file names, which only the
# generator knows.
if(WIN32)
  set(DROX_SDK_HOST_FILE "$<TARGET_LINKER_FILE_NAME:host>")
else()
  set(DROX_SDK_HOST_FILE "$<TARGET_SONAME_FILE_NAME:host>")
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/DroxHostSdkConfig.cmake.in
  ${CMAKE_BINARY_DIR}/sdk/DroxHostSdkConfig.cmake.in
  INSTALL_DESTINATION ${DROX_SDK_CMAKEDIR}
  PATH_VARS DROX_SDK_INCLUDEDIR DROX_SDK_DATADIR)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/sdk/DroxHostSdkConfig.cmake
  INPUT ${CMAKE_BINARY_DIR}/sdk/DroxHostSdkConfig.cmake.in)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/sdk/DroxHostSdkConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/sdk/DroxHostSdkConfig.cmake
              ${CMAKE_BINARY_DIR}/sdk/DroxHostSdkConfigVersion.cmake
  DESTINATION ${DROX_SDK_CMAKEDIR} COMPONENT sdk EXCLUDE_FROM_ALL)
# The tree's own resource rules, run with the installed resource compiler.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/Resources.cmake
  DESTINATION ${DROX_SDK_CMAKEDIR} RENAME DroxHostSdkResources.cmake COMPONENT sdk EXCLUDE_FROM_ALL)
