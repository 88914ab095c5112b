# cmake -P check_sdk_package.cmake with BUILD_DIR, WORK_DIR, EXAMPLE_DIR, GENERATOR, BUILD_TYPE,
# CXX_COMPILER, COMPILER_LAUNCHER (may be empty), TOOLCHAIN_FILE (cross builds), EMULATOR
# ("|"-separated, may be empty), BINDIR, PLUGHOST.
function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "sdk package: ${text}")
endfunction()

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("${what} failed (${rc}):\n${err}\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

run("installing the sdk component"
  ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/sdk --component sdk)
run("installing the host component"
  ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/host --component host)

# The package is named by its folder: a cross build's find_package looks only below the
# target system's root.
set(configure ${CMAKE_COMMAND} -S ${EXAMPLE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
  -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  -DDroxHostSdk_DIR=${WORK_DIR}/sdk/lib/cmake/DroxHostSdk
  # The SDK's headers and the frame compile clean under the project's own warnings.
  "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror")
if(TOOLCHAIN_FILE)
  list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
else()
  list(APPEND configure -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()
if(COMPILER_LAUNCHER)
  list(APPEND configure -DCMAKE_CXX_COMPILER_LAUNCHER=${COMPILER_LAUNCHER})
endif()
run("configuring the example against the installed sdk" ${configure})
run("building the example" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)

file(GLOB module ${WORK_DIR}/build/SolidColor.so ${WORK_DIR}/build/SolidColor.dll)
if(NOT module)
  fail("the example's build made no SolidColor library")
endif()
set(plugins ${WORK_DIR}/host/${BINDIR}/plugins)
file(COPY ${module} DESTINATION ${plugins})

string(REPLACE "|" ";" emulator "${EMULATOR}")
set(plughost ${emulator} ${WORK_DIR}/host/${BINDIR}/${PLUGHOST})
run("plughost info" ${plughost} info)
if(NOT out MATCHES "plugins[/\\\\]SolidColor\\.(so|dll)\n  description: +Solid Color, an example plug-in\n")
  fail("plughost info did not load SolidColor with its description:\n${out}")
endif()
if(NOT out MATCHES "name: +Solid Color\n.*superclass: +0x00000C10")
  fail("plughost info shows no texture map Solid Color:\n${out}")
endif()

run("plughost preview" ${plughost} preview "Solid Color" -s 32x24 -o ${WORK_DIR}/preview.png)
if(NOT EXISTS ${WORK_DIR}/preview.png)
  fail("plughost preview wrote no picture")
endif()
# plughost has no names for this class: it lists the block's entries by index and sets
# the colour by its index.
run("plughost params" ${plughost} params "Solid Color")
if(NOT out MATCHES "by index\n.*\n  0 +colour")
  fail("plughost params listed no block entry of Solid Color:\n${out}")
endif()
run("plughost preview --set 0=" ${plughost} preview "Solid Color" --set 0=0,1,0 -s 8x6
  -o ${WORK_DIR}/green.png)
if(NOT EXISTS ${WORK_DIR}/green.png)
  fail("plughost preview --set 0=0,1,0 wrote no picture")
endif()
message(STATUS "sdk package: SolidColor built against ${WORK_DIR}/sdk, loaded and rendered")
