# 32-bit x86 Linux (g++-i686-linux-gnu); an x86-64 kernel runs its programs
# natively.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triplet i686-linux-gnu)
set(qemu_arch "")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
