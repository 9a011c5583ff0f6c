# The Debian package (cpack -G DEB, or cpack --preset release): the module and
# its allocator library, the idmint tool, the headers and the CMake and
# pkg-config files, the man page, and the systemd-tmpfiles entry that creates
# the machine's data folder. Its maintainer scripts create that folder on
# installation and remove it on purge.
set(IDMINT_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)

# Installed if present: the entry belongs to the data folder's own code.
if(EXISTS ${IDMINT_PACKAGING}/tmpfiles.d/idmint.conf)
  install(FILES ${IDMINT_PACKAGING}/tmpfiles.d/idmint.conf DESTINATION lib/tmpfiles.d)
endif()

set(idmint_changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${idmint_changelog}
  COMMAND gzip -9n -c ${IDMINT_PACKAGING}/debian/changelog > ${idmint_changelog}
  DEPENDS ${IDMINT_PACKAGING}/debian/changelog VERBATIM)
add_custom_target(idmint_changelog ALL DEPENDS ${idmint_changelog})
install(FILES ${IDMINT_PACKAGING}/debian/copyright ${idmint_changelog}
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/idmint)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME idmint)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "idmint maintainers <idmint@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stable peer identifier of a download product's installation")
set(CPACK_PACKAGE_DESCRIPTION
  "The idmint COM module gives every installation of a peer-to-peer download\n"
  "product one stable 16-character peer identifier, built from a network\n"
  "adapter's hardware address or the system volume's serial, a product code\n"
  "kept once per machine, and the product's release number.\n"
  "\n"
  "This package holds the module (libidmint.so) with its allocator library,\n"
  "the idmint tool that prints the identifier, and the header for hosts.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${IDMINT_PACKAGING}/debian/postinst ${IDMINT_PACKAGING}/debian/postrm
  ${IDMINT_PACKAGING}/debian/triggers)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
