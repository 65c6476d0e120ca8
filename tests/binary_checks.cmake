# What the built program shows without running: which calls it imports and
# how it was linked.
set(package_checks ${CMAKE_CURRENT_SOURCE_DIR}/package)
if(STARSHIP_FALLBACKS_ONLY)
  add_test(NAME package.portable_imports COMMAND ${package_checks}/check_imports.sh $<TARGET_FILE:starship-clock>)
  set_tests_properties(package.portable_imports PROPERTIES LABELS package)
endif()
# Every 32-bit Linux: where time_t is 64 bits by the C library's own
# default (Debian 13's armhf), as where the build asks for it.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_test(NAME package.time64_imports COMMAND ${package_checks}/check_time64_imports.sh $<TARGET_FILE:starship-clock>)
  set_tests_properties(package.time64_imports PROPERTIES LABELS package)
endif()
if(NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  add_test(NAME package.link_line COMMAND ${package_checks}/check_link_line.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(package.link_line PROPERTIES LABELS package)
endif()
# What file(1) must say of the binary, for the cross builds' presets.
set(STARSHIP_FILE_TYPE "" CACHE STRING "Words file(1) must find in the program's description, separated by ;")
if(STARSHIP_FILE_TYPE)
  add_test(NAME package.processor
    COMMAND ${package_checks}/check_processor.sh $<TARGET_FILE:starship-clock> "${STARSHIP_FILE_TYPE}")
  set_tests_properties(package.processor PROPERTIES LABELS package)
endif()
