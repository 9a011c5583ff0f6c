# cmake --install: the module and its allocator library, the idmint tool, the
# public headers, the man page, and how other builds find them: a CMake
# package (find_package(idmint): idmint::idmint, idmint::hollin_ui,
# idmint::headers) and a pkg-config file. On Windows also the .reg file that
# registers both classes for clients of the COM runtime.
include(CMakePackageConfigHelpers)

set(IDMINT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/idmint)

# The header alone, for hosts that load the module by path.
add_library(idmint_headers INTERFACE)
set_target_properties(idmint_headers PROPERTIES EXPORT_NAME headers)
target_include_directories(idmint_headers INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

install(TARGETS idmint hollin_ui idmint_headers EXPORT idmintTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Unspecified
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/idmint ${PROJECT_SOURCE_DIR}/include/hollin_ui
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The tool finds libhollin_ui.so in the library folder beside its own.
file(RELATIVE_PATH bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
if(NOT WIN32)
  set_target_properties(idmint_cli PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
endif()
target_compile_definitions(idmint_cli PRIVATE IDMINT_BIN_TO_LIB="${bin_to_lib}")
install(TARGETS idmint_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT idmintTargets NAMESPACE idmint:: DESTINATION ${IDMINT_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/idmintConfig.cmake.in
  ${CMAKE_BINARY_DIR}/idmintConfig.cmake INSTALL_DESTINATION ${IDMINT_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/idmintConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/idmintConfig.cmake ${CMAKE_BINARY_DIR}/idmintConfigVersion.cmake
  DESTINATION ${IDMINT_CMAKE_DIR})

# The prefix is known only when installing (cmake --install --prefix).
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(libdir \"${CMAKE_INSTALL_LIBDIR}\")
  set(includedir \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(version \"${PROJECT_VERSION}\")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/idmint.pc.in ${CMAKE_BINARY_DIR}/idmint.pc @ONLY)")
install(FILES ${CMAKE_BINARY_DIR}/idmint.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Manual pages are installed compressed, as Debian wants them.
set(idmint_man ${CMAKE_BINARY_DIR}/idmint.1.gz)
add_custom_command(OUTPUT ${idmint_man}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/docs/idmint.1 > ${idmint_man}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/idmint.1 VERBATIM)
add_custom_target(idmint_man ALL DEPENDS ${idmint_man})
install(FILES ${idmint_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(WIN32)
  # Where the .reg file says the module lies once installed on Windows.
  set(IDMINT_REG_MODULE_FOLDER "C:\\Program Files (x86)\\idmint\\bin" CACHE STRING
    "Windows folder named as the module's location in idmint.reg")
  idmint_registration_file(${CMAKE_BINARY_DIR}/idmint.reg "${IDMINT_REG_MODULE_FOLDER}")
  install(FILES ${CMAKE_BINARY_DIR}/idmint.reg DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
