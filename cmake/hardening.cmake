# The builds that ship are hardened as Debian builds its own: position-
# independent, stack protector, fortified calls, read-only relocations
# bound at start. Sanitizer and fuzzer builds are left as they are.
include(CheckPIESupported)
set(STARSHIP_HARDENED OFF)
if(NOT WIN32 AND NOT STARSHIP_SANITIZE AND NOT STARSHIP_FUZZ)
  set(STARSHIP_HARDENED ON)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(shipping $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  add_compile_options($<${shipping}:-fstack-protector-strong>)
  # Fortified calls need the optimiser, which these build types have.
  add_compile_options($<${shipping}:-U_FORTIFY_SOURCE> $<${shipping}:-D_FORTIFY_SOURCE=2>)
  # ELF linkers only: Apple's ld64 refuses -z, and Zig's Mach-O linker takes
  # it silently, so the check alone cannot tell.
  include(CheckLinkerFlag)
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    check_linker_flag(CXX "LINKER:-z,relro,-z,now" STARSHIP_LINKER_RELRO_NOW)
  endif()
  if(STARSHIP_LINKER_RELRO_NOW)
    add_link_options($<${shipping}:LINKER:-z,relro,-z,now>)
  endif()
endif()
