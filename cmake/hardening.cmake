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
  # Fortified calls need the optimiser, which these build types have. A
  # level in the builder's flags (a distribution's), or one the compiler
  # sets itself, is kept; else level 3 where the compiler has it, else 2.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  set(given_flags "${CMAKE_CXX_FLAGS}")
  if(build_type)
    string(APPEND given_flags " ${CMAKE_CXX_FLAGS_${build_type}}")
  endif()
  if(NOT given_flags MATCHES "_FORTIFY_SOURCE")
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS -O2)
    check_cxx_source_compiles("#ifdef _FORTIFY_SOURCE\n#error set by the compiler\n#endif\nint main() {}"
                              STARSHIP_FORTIFY_UNSET)
    check_cxx_source_compiles("#ifndef __has_builtin\n#error no level 3\n#elif !__has_builtin(__builtin_dynamic_object_size)\n#error no level 3\n#endif\nint main() {}"
                              STARSHIP_FORTIFY_3)
    unset(CMAKE_REQUIRED_FLAGS)
    if(STARSHIP_FORTIFY_UNSET AND STARSHIP_FORTIFY_3)
      add_compile_options($<${shipping}:-D_FORTIFY_SOURCE=3>)
    elseif(STARSHIP_FORTIFY_UNSET)
      add_compile_options($<${shipping}:-D_FORTIFY_SOURCE=2>)
    endif()
  endif()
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
