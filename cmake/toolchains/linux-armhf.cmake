# 32-bit ARM Linux, hard float, as Debian's and Raspberry Pi OS's armhf
# (g++-arm-linux-gnueabihf), tested under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(triplet arm-linux-gnueabihf)
set(qemu_arch arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
