# What `cmake --install` puts where, and the Debian package built from it:
#   cmake --build build --target package   (writes build/velmorax_<version>-<revision>_<arch>.deb)
include(GNUInstallDirs)

# The package's revision is that of the newest changelog entry, whose version must be ours.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog newest_entry LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
if(NOT newest_entry MATCHES "^velmorax \\(${version_pattern}-([0-9]+)\\) ")
  message(FATAL_ERROR "debian/changelog does not begin with velmorax (${PROJECT_VERSION}-N)")
endif()
set(VELMORAX_DEBIAN_REVISION ${CMAKE_MATCH_1})

# The manual page and the changelog as Debian ships them: gzip -9 with neither name nor time
# inside, so that the same sources give the same bytes.
set(compressed_dir ${CMAKE_BINARY_DIR}/compressed)
set(compressed_sources docs/velmorax.1 debian/changelog)
set(compressed_names velmorax.1.gz changelog.Debian.gz)
set(compressed)
foreach(file IN ZIP_LISTS compressed_sources compressed_names)
  set(output ${compressed_dir}/${file_1})
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_dir}
                     COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${PROJECT_SOURCE_DIR}/${file_0}
                             ${output}
                     DEPENDS ${PROJECT_SOURCE_DIR}/${file_0} VERBATIM)
  list(APPEND compressed ${output})
endforeach()
add_custom_target(velmorax_compressed_docs ALL DEPENDS ${compressed})

install(TARGETS velmorax RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Stripped as Debian strips (cmake --install --strip, and the package): the compilers' .comment
# goes with the symbols.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velmorax\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${compressed_dir}/velmorax.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${compressed_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The document the program reads, not its documentation: users open it in place, and its
# companion files go to their own store.
install(FILES ${PROJECT_SOURCE_DIR}/samples/HEALTH.TXT DESTINATION ${CMAKE_INSTALL_DATADIR}/velmorax)
install(FILES ${PROJECT_SOURCE_DIR}/completion/velmorax.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME velmorax)
install(FILES ${PROJECT_SOURCE_DIR}/completion/_velmorax
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
# Only in the package, which installs the component beside everything else.
install(FILES ${PROJECT_SOURCE_DIR}/debian/velmorax.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME velmorax
        COMPONENT deb EXCLUDE_FROM_ALL)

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
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELMORAX_DEBIAN_REVISION})
# dpkg-shlibdeps derives Depends (libc, libstdc++, ncursesw, tinfo) from the binary itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};velmorax;ALL;/"
                                 "${CMAKE_BINARY_DIR};velmorax;deb;/")
# Folders 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

if(BUILD_TESTING)
  add_test(NAME install.layout
           COMMAND ${PROJECT_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install.layout PROPERTIES SKIP_RETURN_CODE 77)
  # The README's pictures are drawn from the program; this fails when they no longer match it.
  add_test(NAME docs.screenshots
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/screenshots --check $<TARGET_FILE:velmorax>)
  set_tests_properties(docs.screenshots PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
  foreach(shell bash zsh)
    add_test(NAME install.completion.${shell}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/install/completion_test.sh ${shell}
                     ${PROJECT_SOURCE_DIR}/completion)
    set_tests_properties(install.completion.${shell} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
  endforeach()
endif()
