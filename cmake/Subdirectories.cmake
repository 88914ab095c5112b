# drox_add_subdirectories(): adds every folder below the current one that has a
# CMakeLists.txt, in name order, except those named in EXCEPT (added by the caller).
function(drox_add_subdirectories)
  cmake_parse_arguments(S "" "" "EXCEPT" ${ARGN})
  file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT dirs)
  foreach(dir ${dirs})
    get_filename_component(name ${dir} NAME)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt AND NOT name IN_LIST S_EXCEPT)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
