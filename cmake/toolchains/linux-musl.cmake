# x86-64 Linux against musl, built with Zig; the binary is static and runs
# natively here (and on Alpine, or any x86-64 Linux).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(zig_target x86_64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
