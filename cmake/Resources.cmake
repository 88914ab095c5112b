# drox_add_resources(target script.rc)
# Windows: windres compiles the script into the module's real resources.
# Elsewhere: our resource compiler (tools/rc) turns it into C++ tables that the
# module registers with the host when it is loaded (host/include/platform/resource_registry.h).
# Files the script names (headers, bitmaps) are found beside the script.
# DROX_RC names the resource compiler's target: this tree's drox_rc, or the installed SDK's.
if(WIN32)
  enable_language(RC)
endif()
if(NOT DEFINED DROX_RC)
  set(DROX_RC drox_rc)
endif()

function(drox_add_resources target script)
  get_filename_component(script_path "${script}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(script_dir "${script_path}" DIRECTORY)
  get_filename_component(script_name "${script_path}" NAME_WE)
  if(WIN32)
    target_sources(${target} PRIVATE "${script_path}")
    set_property(SOURCE "${script_path}" APPEND PROPERTY INCLUDE_DIRECTORIES "${script_dir}")
  else()
    set(generated "${CMAKE_CURRENT_BINARY_DIR}/${target}_${script_name}_rc.cpp")
    add_custom_command(OUTPUT "${generated}"
      COMMAND ${DROX_RC} -I "${script_dir}" -o "${generated}" --depfile "${generated}.d" "${script_path}"
      DEPENDS ${DROX_RC} "${script_path}"
      DEPFILE "${generated}.d"
      COMMENT "Compiling resources ${script_name}.rc"
      VERBATIM)
    target_sources(${target} PRIVATE "${generated}")
  endif()
endfunction()
