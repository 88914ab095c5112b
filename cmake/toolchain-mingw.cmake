# Cross build of this tree for 64-bit Windows (toolchain-mingw-sdk.cmake: the compilers and
# the runtime), its programs run and tested under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-sdk.cmake)

# ctest runs every cross-built program through Wine, headless (see scripts/wine-run.sh).
get_filename_component(DROX_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${DROX_SOURCE_ROOT}/scripts/wine-run.sh;--wineprefix;${CMAKE_BINARY_DIR}/wineprefix")

# Discovering tests at build time would start Wine for every test program.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# find_package(GTest) builds GoogleTest from Debian's sources for this target.
list(PREPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/windows")
