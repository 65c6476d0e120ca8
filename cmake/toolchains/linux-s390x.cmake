# 64-bit IBM Z Linux, big-endian (g++-s390x-linux-gnu), tested under
# qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(triplet s390x-linux-gnu)
set(qemu_arch s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
