# cmake --install: the module and its allocator library, the idmint tool, the
# public headers, the man page, and how other builds find them: a CMake
# package (find_package(idmint): idmint::idmint, idmint::hollin_ui,
# idmint::headers, and idmint_MODULE_FILE) and a pkg-config file. On Windows
# also the .reg file that removes the classes' registration.
#
# Three components, one Debian package each (cmake/IdmintPackage.cmake):
# runtime (the shared libraries by their SONAME), development (headers,
# development links, CMake and pkg-config files) and tool (the idmint
# program, its manual page and the guide). Everything installed is made by the
# install step itself or by the targets it installs, so an install works after
# any build of those targets.
include(CMakePackageConfigHelpers)

set(IDMINT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/idmint)
set(IDMINT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc)

# The file a host loads: the runtime name, which an upgrade keeps (the fully
# versioned file is renamed by every release, the development link belongs to
# the development files).
if(WIN32)
  set(IDMINT_MODULE_INSTALL_FILE ${CMAKE_INSTALL_BINDIR}/idmint.dll)
else()
  set(IDMINT_MODULE_INSTALL_FILE
      ${CMAKE_INSTALL_LIBDIR}/libidmint.so.${PROJECT_VERSION_MAJOR})
endif()

# The header alone, for hosts that load the module by path.
add_library(idmint_headers INTERFACE)
set_target_properties(idmint_headers PROPERTIES EXPORT_NAME headers)
target_include_directories(idmint_headers INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

install(TARGETS idmint hollin_ui idmint_headers EXPORT idmintTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/idmint ${PROJECT_SOURCE_DIR}/include/hollin_ui
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

# The tool finds libhollin_ui.so in the library folder beside its own.
file(RELATIVE_PATH bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
if(NOT WIN32)
  set_target_properties(idmint_cli PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
endif()
target_compile_definitions(idmint_cli_parts PRIVATE IDMINT_BIN_TO_LIB="${bin_to_lib}")
install(TARGETS idmint_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)

install(EXPORT idmintTargets NAMESPACE idmint:: DESTINATION ${IDMINT_CMAKE_DIR}
  COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/idmintConfig.cmake.in
  ${CMAKE_BINARY_DIR}/idmintConfig.cmake INSTALL_DESTINATION ${IDMINT_CMAKE_DIR}
  PATH_VARS IDMINT_MODULE_INSTALL_FILE)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/idmintConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/idmintConfig.cmake ${CMAKE_BINARY_DIR}/idmintConfigVersion.cmake
  DESTINATION ${IDMINT_CMAKE_DIR} COMPONENT development)

# The prefix is known only when installing (cmake --install --prefix). The
# module's line names the pkg-config variable, escaped once more for the
# install code, which expands it once.
get_filename_component(module_file_name ${IDMINT_MODULE_INSTALL_FILE} NAME)
if(WIN32)
  set(pc_module "\\\${prefix}/${CMAKE_INSTALL_BINDIR}/${module_file_name}")
else()
  set(pc_module "\\\${libdir}/${module_file_name}")
endif()
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(libdir \"${CMAKE_INSTALL_LIBDIR}\")
  set(includedir \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(version \"${PROJECT_VERSION}\")
  set(module \"${pc_module}\")
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/idmint.pc.in\" \"${CMAKE_BINARY_DIR}/idmint.pc\" @ONLY)"
  COMPONENT development)
install(FILES ${CMAKE_BINARY_DIR}/idmint.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)

# idmint_install_gzip(<source> <destination folder> <name> <component>
# [EXCLUDE_FROM_ALL]): compressed as Debian wants (-9, no name or time), at
# install time.
function(idmint_install_gzip source destination name component)
  set(out ${CMAKE_BINARY_DIR}/gz/${component}/${name})
  install(CODE "
    file(MAKE_DIRECTORY \"${CMAKE_BINARY_DIR}/gz/${component}\")
    execute_process(COMMAND gzip -9n -c \"${source}\" OUTPUT_FILE \"${out}\"
      COMMAND_ERROR_IS_FATAL ANY)"
    COMPONENT ${component} ${ARGN})
  install(FILES ${out} DESTINATION ${destination} COMPONENT ${component} ${ARGN})
endfunction()

idmint_install_gzip(${PROJECT_SOURCE_DIR}/docs/idmint.1 ${CMAKE_INSTALL_MANDIR}/man1 idmint.1.gz tool)
install(FILES ${PROJECT_SOURCE_DIR}/docs/host-guide.md DESTINATION ${IDMINT_DOC_DIR}/idmint
  COMPONENT tool)

if(WIN32)
  # Registration names the folder the DLLs are in, which only the machine
  # they are copied to knows: idmint.exe --registration writes it there.
  # Removing it needs no folder.
  idmint_unregistration_file(${CMAKE_BINARY_DIR}/idmint-unregister.reg)
  install(FILES ${CMAKE_BINARY_DIR}/idmint-unregister.reg DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT tool)
endif()
