# drox_add_plugin_core(NAME [IDS ids_target] SOURCES... [RC script] [LINK libs...])
# Everything of a plug-in but its module frame, as an object library, so that the plug-in
# library and the programs that test or measure it carry the same objects, resources
# included. Sources include the plug-in's headers by their names in its folder.
# IDS names an interface target for the folder's identity header alone: what a program
# that loads the plug-in (and so must not carry its objects) may know of it.
function(drox_add_plugin_core name)
  cmake_parse_arguments(P "" "IDS;RC" "SOURCES;LINK" ${ARGN})
  if(P_IDS)
    add_library(${P_IDS} INTERFACE)
    target_include_directories(${P_IDS} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${P_IDS} INTERFACE host_sdk_headers)
  endif()

  add_library(${name} OBJECT ${P_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PUBLIC ${P_IDS} host_sdk_headers drox_frame_headers ${P_LINK}
                                PRIVATE drox_warnings)
  if(P_RC)
    drox_add_resources(${name} ${P_RC})
  endif()
endfunction()

# drox_link_plugin_core(target core)
# A program that carries a plug-in's core: its objects, the module frame they are built on,
# and the program's own module handle in the frame's hInstance, so the plug-in reads its
# resources from the program as it would from its library.
function(drox_link_plugin_core target core)
  target_link_libraries(${target} PRIVATE ${core} drox_module_frame drox_program_module)
endfunction()

# drox_add_plugin(NAME (CORE core | SOURCES... [RC script]) [LINK libs...])
# A plug-in library exports its five entry points and DllMain, nothing else, and links
# against the host's SDK alone (host_sdk).
function(drox_add_plugin name)
  cmake_parse_arguments(P "" "CORE;RC" "SOURCES;LINK" ${ARGN})
  add_library(${name} SHARED ${P_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${DROX_PLUGIN_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${DROX_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE ${P_CORE} drox_module_frame host_sdk drox_warnings ${P_LINK})
  if(P_RC)
    drox_add_resources(${name} ${P_RC})
  endif()
  if(NOT WIN32)
    target_link_options(${name} PRIVATE
      -Wl,--version-script=${PROJECT_SOURCE_DIR}/common/exports.map -Wl,--no-undefined)
  endif()
endfunction()
