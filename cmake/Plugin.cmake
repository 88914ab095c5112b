# drox_add_plugin(NAME SOURCES... [RC script] [LINK libs...])
# A plug-in library exports its five entry points and DllMain, nothing else.
function(drox_add_plugin name)
  cmake_parse_arguments(P "" "RC" "SOURCES;LINK" ${ARGN})
  add_library(${name} SHARED ${P_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${DROX_PLUGIN_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${DROX_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE drox_module_frame host_sdk drox_warnings ${P_LINK})
  if(P_RC)
    drox_add_resources(${name} ${P_RC})
  endif()
  if(NOT WIN32)
    target_link_options(${name} PRIVATE
      -Wl,--version-script=${PROJECT_SOURCE_DIR}/common/exports.map -Wl,--no-undefined)
  endif()
endfunction()

