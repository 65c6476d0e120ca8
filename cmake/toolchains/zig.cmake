# What every target built with Zig shares: Zig's clang as the compiler and
# its archiver, for the target named by zig_target, from the cache folder
# scripts/install-zig installs it in. Zig brings each target's C library
# headers and C++ library (and, for macOS, the libSystem stubs to link
# against), so no sysroot is needed.
#   set(zig_target ...) before including this.
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(zig_bin $ENV{XDG_CACHE_HOME}/starship-clock/zig-0.11.0/bin)
else()
  set(zig_bin $ENV{HOME}/.cache/starship-clock/zig-0.11.0/bin)
endif()
if(NOT EXISTS ${zig_bin}/zig-c++)
  message(FATAL_ERROR "Zig is not in ${zig_bin}: run scripts/install-zig (scripts/install-deps does)")
endif()
set(CMAKE_C_COMPILER ${zig_bin}/zig-cc)
set(CMAKE_CXX_COMPILER ${zig_bin}/zig-c++)
set(CMAKE_C_COMPILER_TARGET ${zig_target})
set(CMAKE_CXX_COMPILER_TARGET ${zig_target})
set(CMAKE_AR ${zig_bin}/zig-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${zig_bin}/zig-ranlib CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
