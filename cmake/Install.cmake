# What `cmake --install` (and `make install`) puts under the prefix, and the
# Debian package that `make deb` builds from the same list with CPack.
include(GNUInstallDirs)

set(melotar_programs jukebox notedesk tunemine melotar)
foreach(program ${melotar_programs})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_SOURCE_DIR}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${CMAKE_SOURCE_DIR}/completions/${program}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  endif()
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/melotar/samples)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME melotar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "players and extractor for the music of ZZT worlds")
set(CPACK_PACKAGE_DESCRIPTION
    "jukebox (a full-screen player), notedesk (a forms-based player), tunemine (extracts the #play music lines of a ZZT world into a TUN file) and melotar (a command line for scripts), for Linux terminals.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Melotar developers")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The runtime libraries the programs link, as dpkg-shlibdeps finds them:
# no -dev packages and no names of one Debian release written down here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
