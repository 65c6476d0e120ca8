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
  set(STARSHIP_MAINTAINER "the starship-clock developers <maintainer@starship-clock.invalid>"
      CACHE STRING "Maintainer named in the Debian package: \"Name <address>\"")
  configure_file(packaging/copyright copyright @ONLY)
  configure_file(packaging/changelog.in changelog @ONLY)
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
  configure_file(packaging/rpm/changelog.in rpm-changelog @ONLY)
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
# or with CPack's source package below outside a git checkout.
add_custom_target(source_tarball
  COMMAND ${PROJECT_SOURCE_DIR}/packaging/source-tarball ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
          ${PROJECT_NAME}-${PROJECT_VERSION} ${STARSHIP_SOURCE_DATE_EPOCH}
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
