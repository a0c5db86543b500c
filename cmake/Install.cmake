# What `cmake --install` (and `make install`) puts under the prefix, and the
# Debian package that `make deb` builds from the same list with CPack.
include(GNUInstallDirs)

set(MELOTAR_PACKAGE_MAINTAINER "Melotar developers <maintainers@melotar.invalid>"
    CACHE STRING "The package's Maintainer: a name and an address")

# Manual pages, the README and the changelog are installed compressed, as Debian's
# policy asks; gzip -n keeps the name and time out, so builds are the same.
set(melotar_packaged ${CMAKE_BINARY_DIR}/packaged)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${melotar_packaged}/changelog @ONLY)
add_custom_command(OUTPUT ${melotar_packaged}/README.md.gz
                   COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/README.md > ${melotar_packaged}/README.md.gz
                   DEPENDS ${CMAKE_SOURCE_DIR}/README.md VERBATIM)
set(melotar_compressed ${melotar_packaged}/changelog.gz ${melotar_packaged}/README.md.gz)
add_custom_command(OUTPUT ${melotar_packaged}/changelog.gz
                   COMMAND gzip -9nc ${melotar_packaged}/changelog > ${melotar_packaged}/changelog.gz
                   DEPENDS ${melotar_packaged}/changelog VERBATIM)

set(melotar_programs jukebox notedesk tunemine melotar)
foreach(program ${melotar_programs})
  if(TARGET ${program})
    add_custom_command(OUTPUT ${melotar_packaged}/${program}.1.gz
                       COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/man/${program}.1 > ${melotar_packaged}/${program}.1.gz
                       DEPENDS ${CMAKE_SOURCE_DIR}/man/${program}.1 VERBATIM)
    list(APPEND melotar_compressed ${melotar_packaged}/${program}.1.gz)
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # A stripped program (the package) also loses the compiler's notes, as
    # Debian's own packages do.
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
    endif()")
    install(FILES ${melotar_packaged}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${CMAKE_SOURCE_DIR}/completions/${program}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
    install(FILES ${CMAKE_SOURCE_DIR}/completions/zsh/_${program} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
    install(FILES ${CMAKE_SOURCE_DIR}/completions/fish/${program}.fish
            DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
  endif()
endforeach()
# The function the fish completions share, where fish loads functions by name.
install(FILES ${CMAKE_SOURCE_DIR}/completions/fish/functions/__melotar_files.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_functions.d)
add_custom_target(melotar_compressed_docs ALL DEPENDS ${melotar_compressed})
foreach(program ${melotar_programs})
  # `make build` builds the programs alone; their pages come with them.
  if(TARGET ${program})
    add_dependencies(${program} melotar_compressed_docs)
  endif()
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/melotar/samples)
install(FILES ${melotar_packaged}/README.md.gz ${CMAKE_SOURCE_DIR}/packaging/copyright ${melotar_packaged}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME melotar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "players and extractor for the music of ZZT worlds")
set(CPACK_PACKAGE_DESCRIPTION
    "jukebox (a full-screen player), notedesk (a forms-based player), tunemine
(extracts the #play music lines of a ZZT world into a TUN file) and
melotar (a command line for scripts), for Linux terminals.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MELOTAR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The runtime libraries the programs link, as dpkg-shlibdeps finds them:
# no -dev packages and no names of one Debian release written down here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
