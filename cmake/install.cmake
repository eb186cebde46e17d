# What `cmake --install` puts where. The Debian package (debian/) installs the same through
# debhelper, which adds the package's changelog and lintian overrides and compresses the manual page.
include(GNUInstallDirs)

install(TARGETS velmorax RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Stripped as Debian strips (cmake --install --strip, and the package): the compilers' .comment
# goes with the symbols.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velmorax\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${PROJECT_SOURCE_DIR}/docs/velmorax.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The document the program reads, not its documentation: users open it in place, and its
# companion files go to their own store.
install(FILES ${PROJECT_SOURCE_DIR}/samples/HEALTH.TXT DESTINATION ${CMAKE_INSTALL_DATADIR}/velmorax)
install(FILES ${PROJECT_SOURCE_DIR}/completion/velmorax.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME velmorax)
install(FILES ${PROJECT_SOURCE_DIR}/completion/_velmorax
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
if(BUILD_TESTING)
  add_test(NAME install.layout
           COMMAND ${PROJECT_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install.layout PROPERTIES SKIP_RETURN_CODE 77)
  if(VELMORAX_TMUX_TESTS)
    # The README's pictures are drawn from the program; this fails when they no longer match it.
    add_test(NAME docs.screenshots
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/screenshots --check $<TARGET_FILE:velmorax>)
    set_tests_properties(docs.screenshots PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
  endif()
  foreach(shell bash zsh)
    add_test(NAME install.completion.${shell}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/install/completion_test.sh ${shell}
                     ${PROJECT_SOURCE_DIR}/completion)
    set_tests_properties(install.completion.${shell} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
  endforeach()
endif()
