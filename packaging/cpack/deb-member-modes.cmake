# Run by cpack after it makes the .deb (CPACK_POST_BUILD_SCRIPTS): the ar
# archive around the package gives each member (debian-binary,
# control.tar.gz, data.tar.gz) the mode of the file cpack wrote for it,
# which follows the builder's umask: 100664 under Debian 13's 002 for its
# users, 100644 under 022. Every member is made 100644, as dpkg-deb makes
# them, so that the package is the same under any umask.
#
# The header of a member is 60 bytes of text: name (16), time (12), owner
# (6), group (6), mode (8), size (10), "`\n"; its data follows, padded to
# an even length. The mode is written over in place (dd), the rest kept.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${package} size)
  file(READ ${package} magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package}: not an ar archive")
  endif()
  set(mode_file ${package}.mode)
  file(WRITE ${mode_file} "100644  ")
  set(offset 8)
  while(offset LESS size)
    file(READ ${package} header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(SUBSTRING "${header}" 58 2 header_end)
    string(STRIP "${member_size}" member_size)
    if(NOT header_end STREQUAL "`\n" OR NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    if(NOT mode STREQUAL "100644  ")
      math(EXPR mode_at "${offset} + 40")
      execute_process(COMMAND dd if=${mode_file} of=${package} bs=1 seek=${mode_at} conv=notrunc status=none
                      RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "${package}: cannot write the mode of the member at byte ${offset}")
      endif()
    endif()
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
  file(REMOVE ${mode_file})
endforeach()
