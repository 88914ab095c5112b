# cmake -P check_package.cmake with BUILD_DIR, WORK_DIR, EXPECTED (files of the ZIP below its
# top folder, "|"-separated), EMULATOR ("|"-separated, may be empty), BINDIR, PLUGHOST.
function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "package: ${text}")
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake
                        -B ${WORK_DIR}/cpack
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  fail("cpack failed (${rc}):\n${out}")
endif()
file(GLOB zips ${WORK_DIR}/cpack/*.zip)
list(LENGTH zips count)
if(NOT count EQUAL 1)
  fail("expected one ZIP, found: ${zips}")
endif()

file(ARCHIVE_EXTRACT INPUT ${zips} DESTINATION ${WORK_DIR}/unpacked)
file(GLOB tops LIST_DIRECTORIES true ${WORK_DIR}/unpacked/*)
list(LENGTH tops count)
if(NOT count EQUAL 1)
  fail("the ZIP must hold one top folder, holds: ${tops}")
endif()
file(GLOB_RECURSE held RELATIVE ${tops} ${tops}/*)
string(REPLACE "|" ";" expected "${EXPECTED}")
list(TRANSFORM expected REPLACE "^\\./" "")
list(SORT held)
list(SORT expected)
if(NOT held STREQUAL expected)
  fail("the ZIP holds\n  ${held}\nexpected exactly\n  ${expected}")
endif()

# The read-me names no program the package does not hold, and has the line ends of the
# system the package is for.
file(READ ${tops}/README.txt readme)
if(readme MATCHES "plughost")
  fail("README.txt names plughost, which the package does not hold")
endif()
# Read as hex, a list of bytes: CMake's strings drop carriage returns.
file(READ ${tops}/README.txt bytes HEX)
string(REGEX REPLACE "(..)" "\\1;" bytes "${bytes}")
string(REPLACE "0d;0a;" "crlf;" crlfs "${bytes}")
list(FILTER crlfs INCLUDE REGEX "^crlf$")
list(FILTER bytes INCLUDE REGEX "^0a$")
list(LENGTH bytes lines)
list(LENGTH crlfs windowsLines)
if(BINDIR STREQUAL "." AND NOT windowsLines EQUAL lines)
  fail("README.txt of the Windows package has ${windowsLines} of ${lines} lines ended CR LF")
endif()
if(NOT BINDIR STREQUAL "." AND windowsLines GREATER 0)
  fail("README.txt of the Linux package has CR LF line ends")
endif()

# The host without the plug-ins its component brings along, then the package over it as a
# user would copy it.
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/host
                        --component host
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  fail("installing the host failed (${rc}):\n${out}")
endif()
file(GLOB_RECURSE before RELATIVE ${WORK_DIR}/host ${WORK_DIR}/host/*)
foreach(f ${before})
  if(f MATCHES "droxlib|Grainfield|Overcoat|Swatchbin")
    file(REMOVE ${WORK_DIR}/host/${f})
  endif()
endforeach()
file(COPY ${tops}/ DESTINATION ${WORK_DIR}/host)

string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${WORK_DIR}/host/${BINDIR}/${PLUGHOST} info
                WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("plughost info failed (${rc}):\n${err}\n${out}")
endif()
foreach(plugin Grainfield Overcoat Swatchbin)
  if(NOT out MATCHES "plugins[/\\\\]${plugin}\\.")
    fail("plughost info did not load ${plugin}:\n${out}")
  endif()
endforeach()
foreach(class "Grainfield" "Utility Material")
  if(NOT out MATCHES "name: +${class}\n")
    fail("plughost info shows no class ${class}:\n${out}")
  endif()
endforeach()
message(STATUS "package: ${zips} holds ${held}; plughost info loaded every plug-in from it")
