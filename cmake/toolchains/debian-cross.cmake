# What every Linux target built with one of Debian's cross compilers
# (g++-TRIPLET) shares: the compilers, the target's libraries and headers in
# /usr/TRIPLET, and qemu-user (qemu-user-static) to run the target's
# programs, its dynamic loader and libraries taken from there.
#   set(triplet ...) and set(qemu_arch ...) before including this; an empty
#   qemu_arch runs the target's programs natively.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
if(qemu_arch)
  find_program(STARSHIP_QEMU_${qemu_arch} NAMES qemu-${qemu_arch}-static qemu-${qemu_arch} REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${STARSHIP_QEMU_${qemu_arch}} -L /usr/${triplet})
endif()
# Programs (python3, tmux, qemu) are the build machine's; libraries and
# headers the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
