# SPDX-License-Identifier: MIT
# What `cmake --install` puts where, in three components:
#   Runtime      the production libvoziroruz.so and its license: what a firmware image takes
#   Development  the C headers, voziroruz.pc and the CMake package (voziroruz::headers), and the
#                documents a TR-069 or USP stack takes: the SDK
#   DevHost      the platform stand-ins, servd-host with its manual page and bash completion, the
#                update-program stand-ins; only with VOZIRORUZ_INSTALL_DEVHOST=ON, since they carry
#                the names of the gateway's own
# A plain `cmake --install` installs Runtime and Development.
include(CMakePackageConfigHelpers)

install(TARGETS voziroruz LIBRARY DESTINATION ${VOZIRORUZ_PLUGIN_DIR} COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/voziroruz COMPONENT Runtime)

foreach(header IN LISTS VOZIRORUZ_PUBLIC_HEADERS)
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/voziroruz/${dir}
    COMPONENT Development)
endforeach()

# The documents printed from the data-model table (docs/data_model_doc.cpp), checked there against it.
set(VOZIRORUZ_MODEL_DOCUMENTS voziroruz-device-type.xml voziroruz-data-model.xml voziroruz-supported-dm.json)
foreach(document IN LISTS VOZIRORUZ_MODEL_DOCUMENTS)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/${document} DESTINATION ${CMAKE_INSTALL_DATADIR}/voziroruz
    COMPONENT Development)
endforeach()

set(VOZIRORUZ_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/voziroruz)
install(TARGETS voziroruz_headers EXPORT voziroruzTargets COMPONENT Development)
install(EXPORT voziroruzTargets NAMESPACE voziroruz:: DESTINATION ${VOZIRORUZ_PACKAGE_DIR} COMPONENT Development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/voziroruzConfig.cmake.in
  ${PROJECT_BINARY_DIR}/voziroruzConfig.cmake INSTALL_DESTINATION ${VOZIRORUZ_PACKAGE_DIR})
# Before 1.0 a minor release may change the records or the exports, from 1.0 on only a major one.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(compatibility SameMinorVersion)
else()
  set(compatibility SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/voziroruzConfigVersion.cmake COMPATIBILITY ${compatibility})
install(FILES ${PROJECT_BINARY_DIR}/voziroruzConfig.cmake ${PROJECT_BINARY_DIR}/voziroruzConfigVersion.cmake
  DESTINATION ${VOZIRORUZ_PACKAGE_DIR} COMPONENT Development)

# voziroruz.pc names the prefix of the installation itself, so that PKG_CONFIG_SYSROOT_DIR works
# with every pkg-config. The prefix is filled in when installing, which honours --prefix: this
# configure leaves @CMAKE_INSTALL_PREFIX@ in the file for the install step to replace.
function(voziroruz_pc_path var dir)
  if(IS_ABSOLUTE "${dir}")
    set(${var} "${dir}" PARENT_SCOPE)
  else()
    set(${var} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
voziroruz_pc_path(VOZIRORUZ_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
voziroruz_pc_path(VOZIRORUZ_PC_PLUGINDIR ${VOZIRORUZ_PLUGIN_DIR})
set(VOZIRORUZ_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")
configure_file(${PROJECT_SOURCE_DIR}/cmake/voziroruz.pc.in ${PROJECT_BINARY_DIR}/voziroruz.pc.in @ONLY)
install(CODE "configure_file(\"${PROJECT_BINARY_DIR}/voziroruz.pc.in\" \"${PROJECT_BINARY_DIR}/voziroruz.pc\" @ONLY)"
  COMPONENT Development)
install(FILES ${PROJECT_BINARY_DIR}/voziroruz.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)

if(VOZIRORUZ_INSTALL_DEVHOST)
  install(TARGETS kivhelper scapi LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT DevHost)
  install(TARGETS servd_host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT DevHost)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/servd-host.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT DevHost)
  # Where bash-completion looks for the completion of a command by the command's name.
  install(FILES ${PROJECT_SOURCE_DIR}/docs/servd-host.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME servd-host COMPONENT DevHost)
  # The installed host finds the stand-ins below its own prefix, wherever that was moved, and so
  # does the library it loads: a DT_RPATH rather than a RUNPATH, since only that also serves what
  # the host dlopens.
  voziroruz_seen_from_bindir(servd_host_rpath "${CMAKE_INSTALL_LIBDIR}")
  if(NOT IS_ABSOLUTE "${servd_host_rpath}")
    set(servd_host_rpath "$ORIGIN/${servd_host_rpath}")
  endif()
  set_target_properties(servd_host PROPERTIES INSTALL_RPATH "${servd_host_rpath}")
  target_link_options(servd_host PRIVATE -Wl,--disable-new-dtags)
  # Never on the PATH: they carry the real programs' names. The stand-ins are what standins
  # depends on (platform/clients/CMakeLists.txt).
  get_target_property(standin_targets standins MANUALLY_ADDED_DEPENDENCIES)
  install(TARGETS ${standin_targets} RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/voziroruz/clients COMPONENT DevHost)
endif()
