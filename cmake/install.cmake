# What `cmake --install` puts where, and the Debian package built from it:
#   cmake --build build --target package   (writes build/velmorax_<version>_<arch>.deb)
include(GNUInstallDirs)

install(TARGETS velmorax RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/velmorax.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/samples/HEALTH.TXT
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velmorax)

set(VELMORAX_MAINTAINER "VELMORAX maintainers <maintainers@velmorax.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmorax)
set(CPACK_PACKAGE_CONTACT "${VELMORAX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "full-screen text-mode reader for a large plain-text reference document")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "VELMORAX shows one large plain-text document in the terminal and lets the\n"
    "reader page and scroll through it, keep chapter stops, keywords and bookmarks,\n"
    "search for text, jump to lines and printed page numbers, choose colours, and\n"
    "copy text to a file or the printer. The document is only read; a line index\n"
    "and an annotation file are kept beside it.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMORAX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# dpkg-shlibdeps derives Depends (libc, libstdc++, ncursesw, tinfo) from the binary itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(VELMORAX_TESTS)
  add_test(NAME install.layout
           COMMAND ${PROJECT_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install.layout PROPERTIES SKIP_RETURN_CODE 77)
endif()
