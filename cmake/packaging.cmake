# What is installed, and the packages made of it: a .deb and a source
# tarball, or a zip for Windows. The version comes from the project alone;
# CHANGELOG.md holds its date and notes (cmake/release.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/release.cmake)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the starship-clock developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two clocks in the terminal, one of them on starship time")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The folders an install makes are rwxr-xr-x whatever the builder's umask
# (Debian 13 gives its users 002), in an install and in every package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# write_changelog(TEMPLATE OUTPUT VERSION SIGNER): CHANGELOG.md's entry as
# TEMPLATE writes it out, packaging/changelog.in in Debian's form or
# packaging/rpm/changelog.in, for that version and signed by SIGNER.
function(write_changelog template output version signer)
  set(changelog_version ${version})
  set(changelog_signer ${signer})
  configure_file(${template} ${output} @ONLY)
endfunction()

# The lines that make an RPM reproducible, for rpmbuild's spec file and
# CPack's alike.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/packaging/rpm/reproducible.macros)
file(READ ${PROJECT_SOURCE_DIR}/packaging/rpm/reproducible.macros STARSHIP_RPM_REPRODUCIBLE)
string(STRIP "${STARSHIP_RPM_REPRODUCIBLE}" STARSHIP_RPM_REPRODUCIBLE)

# What the source tarball carries beside the sources, for the tools that
# read it from there: rpmbuild's spec file and packaging/debian's
# changelog. They are signed by the project, the Debian one as its control
# file's maintainer, not by the maintainer this build names for its own
# packages, so that the tarball is the same from every build; and they are
# made on every platform, since every build makes the tarball.
set(STARSHIP_DEVELOPERS "the starship-clock developers <maintainer@starship-clock.invalid>")
set(packaging_made packaging/rpm/starship-clock.spec packaging/debian/changelog)
write_changelog(packaging/rpm/changelog.in packaging/rpm/changelog ${PROJECT_VERSION} "${STARSHIP_DEVELOPERS}")
file(READ ${PROJECT_BINARY_DIR}/packaging/rpm/changelog STARSHIP_RPM_CHANGELOG)
string(STRIP "${STARSHIP_RPM_CHANGELOG}" STARSHIP_RPM_CHANGELOG)
configure_file(packaging/rpm/starship-clock.spec.in packaging/rpm/starship-clock.spec @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/control)
file(STRINGS packaging/debian/control debian_maintainer REGEX "^Maintainer: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Maintainer: *" "" debian_maintainer "${debian_maintainer}")
write_changelog(packaging/changelog.in packaging/debian/changelog ${PROJECT_VERSION}-1 "${debian_maintainer}")

if(WIN32)
  # A zip to unpack anywhere: the stripped .exe with its version resource,
  # a README.txt that says how to run it and the licence, as Notepad reads
  # them (.txt, CRLF).
  enable_language(RC)
  configure_file(packaging/windows/starship-clock.rc.in starship-clock.rc @ONLY)
  target_sources(starship-clock PRIVATE ${PROJECT_BINARY_DIR}/starship-clock.rc)
  # The PE header's link time would make every build's .exe differ.
  include(CheckLinkerFlag)
  check_linker_flag(CXX LINKER:--no-insert-timestamp STARSHIP_LINKER_NO_TIMESTAMP)
  if(STARSHIP_LINKER_NO_TIMESTAMP)
    target_link_options(starship-clock PRIVATE LINKER:--no-insert-timestamp)
  endif()
  configure_file(packaging/windows/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS starship-clock RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
else()
  include(GNUInstallDirs)
  install(TARGETS starship-clock RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # The manual page in section 1, as Debian's own terminal clocks have it,
  # compressed as Debian compresses it.
  configure_file(man/starship-clock.1.in starship-clock.1 @ONLY)
  add_custom_command(OUTPUT starship-clock.1.gz
    COMMAND gzip -9n -c starship-clock.1 > starship-clock.1.gz
    DEPENDS ${PROJECT_BINARY_DIR}/starship-clock.1)
  install(FILES ${PROJECT_BINARY_DIR}/starship-clock.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # The copyright file in Debian's machine-readable form, and the changelog
  # as a Debian changelog made from CHANGELOG.md's entry.
  set(STARSHIP_MAINTAINER "${STARSHIP_DEVELOPERS}"
      CACHE STRING "Maintainer named in the Debian package: \"Name <address>\"")
  configure_file(packaging/copyright copyright @ONLY)
  write_changelog(packaging/changelog.in changelog ${PROJECT_VERSION} "${STARSHIP_MAINTAINER}")
  add_custom_command(OUTPUT changelog.gz
    COMMAND gzip -9n -c changelog > changelog.gz
    DEPENDS ${PROJECT_BINARY_DIR}/changelog)
  add_custom_target(package_documents ALL DEPENDS starship-clock.1.gz changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian_documents)
  # The licence itself, beside them; the .deb leaves it out, its copyright
  # file carrying the same text, and the RPM has it where RPMs keep
  # licences (the components each takes: packaging/cpack/options.cmake.in).
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME}
          COMPONENT rpm_licence EXCLUDE_FROM_ALL)

  set(CPACK_PACKAGE_DESCRIPTION "A small terminal clock. It prints a banner, waits for one key, then\n\
redraws two clocks in place many times a second until any key ends it:\n\
the local time of day, and a starship clock that moves by six hundredths\n\
of a second every hundred passes.")
  set(CPACK_PACKAGE_CONTACT "${STARSHIP_MAINTAINER}")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${STARSHIP_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

  # The RPM, with the metadata rpmlint looks for.
  write_changelog(packaging/rpm/changelog.in rpm-changelog ${PROJECT_VERSION} "${STARSHIP_MAINTAINER}")
  set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
  set(CPACK_RPM_PACKAGE_RELEASE 1)
  set(CPACK_RPM_PACKAGE_LICENSE MIT)
  set(CPACK_RPM_PACKAGE_SUMMARY "Two clocks in the terminal, one of them on starship time")
  set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm-changelog)
  # (With what makes it reproducible: packaging/cpack/options.cmake.in.)
  set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${STARSHIP_MAINTAINER}")
  set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/${PROJECT_NAME}/LICENSE")
  # The folders every system has belong to its filesystem package.
  set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
      /usr/share/man /usr/share/man/man1 /usr/share/licenses)
endif()

# The sources alone, which build on their own with the README's command:
# the source_tarball target makes them from git (what the commit holds),
# or with CPack's source package below outside a git checkout, and adds
# the packaging files made above.
add_custom_target(source_tarball
  COMMAND ${PROJECT_SOURCE_DIR}/packaging/source-tarball ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
          ${PROJECT_NAME}-${PROJECT_VERSION} ${STARSHIP_SOURCE_DATE_EPOCH} ${packaging_made}
  VERBATIM)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
# (Matched against whole paths: the folders are taken from the source
# folder down, whatever the folders above it are called.)
string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\\\\\1" source_folder "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES
  "^${source_folder}/\\\\.git(/|$)" "^${source_folder}/build[^/]*/"
  "/__pycache__/" "\\\\.pyc$" "~$" "\\\\.sw[op]$" "/#[^/]*#$" "/\\\\.#" "\\\\.orig$" "\\\\.rej$"
  "/\\\\.vscode/" "/\\\\.idea/" "/\\\\.DS_Store$")
configure_file(packaging/cpack/options.cmake.in cpack-options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack-options.cmake)
include(CPack)
