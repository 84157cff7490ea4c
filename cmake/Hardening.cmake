# Debian's usual hardening for the programs, as dpkg-buildflags gives it to
# a package: fortified C library calls, a strong stack protector, relocations
# made read-only and bound at start-up, position-independent executables.
# Each where the compiler and linker take it, on ELF platforms; not in the
# sanitizer and fuzzing builds, whose run-time libraries check for
# themselves and do not mix with fortification.
option(FESTCARD_HARDENING "Build with Debian's usual hardening flags where the compiler takes them" ON)

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

# FESTCARD_HARDENED tells the package test whether to expect the hardening.
string(FIND "${CMAKE_CXX_FLAGS}" "-fsanitize" festcard_sanitized)
set(FESTCARD_HARDENED OFF)
if(FESTCARD_HARDENING AND UNIX AND NOT APPLE AND festcard_sanitized EQUAL -1 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(FESTCARD_HARDENED ON)
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)

    check_cxx_compiler_flag(-fstack-protector-strong FESTCARD_STACK_PROTECTOR_STRONG)
    if(FESTCARD_STACK_PROTECTOR_STRONG)
        add_compile_options(-fstack-protector-strong)
    endif()

    # Fortification works through the optimiser: Debug builds go without.
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")

    check_linker_flag(CXX "LINKER:-z,relro,-z,now" FESTCARD_BIND_NOW)
    if(FESTCARD_BIND_NOW)
        add_link_options("LINKER:-z,relro,-z,now")
    endif()
endif()
