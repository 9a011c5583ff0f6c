# The Debian packages (cpack --config build/release/CPackConfig.cmake), one per
# install component:
#   libidmint9     the module and its allocator library by their SONAMEs,
#                  with a symbols file and the ldconfig trigger
#   libidmint-dev  headers, development links, CMake package, pkg-config
#   idmint         the tool, its manual page, the guide, and the
#                  systemd-tmpfiles entry of the machine's data folder, made on
#                  installation and removed on purge by its maintainer scripts
#   idmint-dbg     the debugging information of all three, as .debug files
#                  (cmake/IdmintDebugSplit.cmake)
# The packages are
# reproducible: every time stamp is the changelog's (SOURCE_DATE_EPOCH), and
# the build folders are mapped out of the binaries (IDMINT_DISTRIBUTION_FLAGS).
set(IDMINT_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(IDMINT_DEB_COMPONENTS runtime development tool debug)
set(IDMINT_DEB_runtime libidmint9)
set(IDMINT_DEB_development libidmint-dev)
set(IDMINT_DEB_tool idmint)
set(IDMINT_DEB_debug idmint-dbg)

# Installed if present: the entry belongs to the data folder's own code.
if(EXISTS ${IDMINT_PACKAGING}/tmpfiles.d/idmint.conf)
  install(FILES ${IDMINT_PACKAGING}/tmpfiles.d/idmint.conf DESTINATION lib/tmpfiles.d
    COMPONENT tool)
endif()

# Every package carries the copyright and the changelog in its own folder
# (only in the packages: a plain cmake --install leaves them out).
foreach(component IN LISTS IDMINT_DEB_COMPONENTS)
  set(package ${IDMINT_DEB_${component}})
  install(FILES ${IDMINT_PACKAGING}/debian/copyright DESTINATION ${IDMINT_DOC_DIR}/${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
  idmint_install_gzip(${IDMINT_PACKAGING}/debian/changelog ${IDMINT_DOC_DIR}/${package}
    changelog.gz ${component} EXCLUDE_FROM_ALL)
endforeach()

# The time stamp of the latest changelog entry, for every file in the packages.
execute_process(
  COMMAND dpkg-parsechangelog -l ${IDMINT_PACKAGING}/debian/changelog -STimestamp
  OUTPUT_VARIABLE IDMINT_CHANGELOG_TIME OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
set(project_config ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
file(WRITE ${project_config} "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${IDMINT_CHANGELOG_TIME})
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${project_config})

set(version ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME idmint)
set(CPACK_PACKAGE_VERSION ${version})
set(CPACK_PACKAGE_CONTACT "idmint maintainers <idmint@example.org>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${IDMINT_DEB_COMPONENTS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps runs in a component's staging folder; the tool's allocator
# library is staged beside it, in libidmint9's (a dependency of its own).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../runtime/usr/${CMAKE_INSTALL_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/IdmintDebugSplit.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/IdmintLibraryScripts.cmake)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

# CPack indents the lines and marks the empty one.
set(about
  "The idmint COM module gives every installation of a peer-to-peer download\n"
  "product one stable 16-character peer identifier, built from a network\n"
  "adapter's hardware address or the system volume's serial, a product code\n"
  "kept once per machine, and the product's release number.\n\n")
string(CONCAT about ${about})

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libidmint9)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${IDMINT_PACKAGING}/debian/libidmint9/symbols
  ${IDMINT_PACKAGING}/debian/libidmint9/triggers)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "stable peer identifier of a download product - module\n${about}"
  "This package holds the module, libidmint.so.9, and its allocator library,\n"
  "libhollin_ui.so.9, which hosts load at run time.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libidmint-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libidmint9 (= ${version})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "stable peer identifier of a download product - development files\n${about}"
  "This package holds the public headers, the development links, the CMake\n"
  "package (find_package(idmint)) and the pkg-config file, for hosts and COM\n"
  "clients of the module.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME idmint)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION net)
set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "libidmint9 (= ${version})")
set(CPACK_DEBIAN_TOOL_PACKAGE_CONTROL_EXTRA
  ${IDMINT_PACKAGING}/debian/idmint/postinst ${IDMINT_PACKAGING}/debian/idmint/postrm)
set(CPACK_COMPONENT_TOOL_DESCRIPTION
  "stable peer identifier of a download product - tool\n${about}"
  "This package holds the idmint tool, which prints the identifier and how it\n"
  "was made, its manual page, the host author's guide, and the machine's data\n"
  "folder that every account shares.")
set(CPACK_DEBIAN_DEBUG_PACKAGE_NAME idmint-dbg)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DEBUG_PACKAGE_DEPENDS "libidmint9 (= ${version}), idmint (= ${version})")
set(CPACK_DEBIAN_DEBUG_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_DEBUG_DESCRIPTION
  "stable peer identifier of a download product - debugging information\n${about}"
  "This package holds the debugging information of the module, its allocator\n"
  "library and the idmint tool.")
foreach(component IN ITEMS RUNTIME DEVELOPMENT TOOL DEBUG)
  string(CONCAT CPACK_COMPONENT_${component}_DESCRIPTION
    ${CPACK_COMPONENT_${component}_DESCRIPTION})
endforeach()
include(CPack)
