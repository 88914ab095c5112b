# Installation and the release package.
#
# The install tree is laid out as the host's folder: plughost finds its plug-ins in
# plugins/ beside itself. The maker's library is no plug-in (the host would try to load it as
# one from its plug-in folder), so it sits with the host's own libraries, where the Windows
# loader and the Linux run paths find it for the plug-ins.
#
# Components: "plugins" (the three plug-ins, the maker's library, the package's read-me, the
# licence and the notices of the compiler runtime the Windows libraries carry),
# "host" (plughost, the host library, and the plug-ins' folder with the three plug-ins and
# the maker's library in it: a host to try a new plug-in in, beside the shipped ones) and,
# only when asked for, "development" (the Windows import libraries). The CPack ZIP holds the
# plugins component only: what a user adds to an installed host.
if(WIN32)
  set(DROX_INSTALL_BINDIR .)
  set(DROX_INSTALL_LIBDIR .)
else()
  set(DROX_INSTALL_BINDIR bin)
  set(DROX_INSTALL_LIBDIR lib)
endif()
set(DROX_INSTALL_PLUGINDIR ${DROX_INSTALL_BINDIR}/plugins)
set(DROX_PLUGIN_TARGETS Grainfield Overcoat Swatchbin)

if(NOT WIN32)
  # Run paths of the installed tree, relative to each file.
  file(RELATIVE_PATH plugin_to_lib /${DROX_INSTALL_PLUGINDIR} /${DROX_INSTALL_LIBDIR})
  file(RELATIVE_PATH bin_to_lib /${DROX_INSTALL_BINDIR} /${DROX_INSTALL_LIBDIR})
  set_target_properties(${DROX_PLUGIN_TARGETS} PROPERTIES INSTALL_RPATH "$ORIGIN/${plugin_to_lib}")
  set_target_properties(plughost PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
  set_target_properties(droxlib PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

foreach(component plugins host)
  install(TARGETS ${DROX_PLUGIN_TARGETS}
    LIBRARY DESTINATION ${DROX_INSTALL_PLUGINDIR} COMPONENT ${component}
    RUNTIME DESTINATION ${DROX_INSTALL_PLUGINDIR} COMPONENT ${component})
  install(TARGETS droxlib
    LIBRARY DESTINATION ${DROX_INSTALL_LIBDIR} COMPONENT ${component}
    RUNTIME DESTINATION ${DROX_INSTALL_LIBDIR} COMPONENT ${component})
endforeach()
install(TARGETS droxlib
  ARCHIVE DESTINATION ${DROX_INSTALL_LIBDIR} COMPONENT development EXCLUDE_FROM_ALL)
# The read-me with the line ends of the system the package is for.
if(WIN32)
  set(readme_newlines CRLF)
else()
  set(readme_newlines UNIX)
endif()
configure_file(${PROJECT_SOURCE_DIR}/docs/package-readme.txt ${CMAKE_BINARY_DIR}/package_readme/README.txt
  @ONLY NEWLINE_STYLE ${readme_newlines})
install(FILES ${CMAKE_BINARY_DIR}/package_readme/README.txt DESTINATION . COMPONENT plugins)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT plugins)
install(FILES ${PROJECT_SOURCE_DIR}/docs/third-party-notices.txt
  DESTINATION . RENAME THIRD-PARTY-NOTICES.txt COMPONENT plugins)
install(TARGETS plughost RUNTIME DESTINATION ${DROX_INSTALL_BINDIR} COMPONENT host)
install(TARGETS host
  LIBRARY DESTINATION ${DROX_INSTALL_LIBDIR} COMPONENT host
  RUNTIME DESTINATION ${DROX_INSTALL_BINDIR} COMPONENT host
  ARCHIVE DESTINATION ${DROX_INSTALL_LIBDIR} COMPONENT development EXCLUDE_FROM_ALL)

# cpack (and the package test under ctest) packs what is built rather than building first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_PACKAGE_NAME Drox)
set(CPACK_PACKAGE_VENDOR Drox)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Grainfield, Overcoat and Swatchbin plug-ins")
if(WIN32)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_GENERATOR ZIP)
# One archive of the plugins component alone.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};plugins;/")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)

# For the package test: what the ZIP must hold, relative to its top folder.
set(DROX_PACKAGE_FILES README.txt LICENSE THIRD-PARTY-NOTICES.txt
  ${DROX_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:droxlib>)
foreach(plugin ${DROX_PLUGIN_TARGETS})
  list(APPEND DROX_PACKAGE_FILES ${DROX_INSTALL_PLUGINDIR}/$<TARGET_FILE_NAME:${plugin}>)
endforeach()
