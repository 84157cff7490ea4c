# Debian's usual hardening for the programs, as dpkg-buildflags gives it to
# a package: fortified C library calls, a strong stack protector, relocations
# made read-only and bound at start-up, position-independent executables.
# Each where the compiler and linker take it, on ELF platforms; not in the
# sanitizer and fuzzing builds (FESTCARD_SANITIZERS), whose run-time
# libraries check for themselves and do not mix with fortification.
#
# It is the interface target festcard_hardening: the project's lowest
# libraries link it publicly, so that every library, program and test built
# on them is compiled and linked with it, and what stands alone (the Wayland
# title bar plugin, the build's own tools) links it itself.
option(FESTCARD_HARDENING "Build with Debian's usual hardening flags where the compiler takes them" ON)
option(FESTCARD_SANITIZERS "The build is instrumented with sanitizers (the asan and fuzz presets)" OFF)

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

add_library(festcard_hardening INTERFACE)

# FESTCARD_HARDENED tells the package test whether to expect the hardening.
set(FESTCARD_HARDENED OFF)
if(FESTCARD_HARDENING AND NOT FESTCARD_SANITIZERS AND UNIX AND NOT APPLE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(FESTCARD_HARDENED ON)
    check_pie_supported(LANGUAGES CXX)
    set_target_properties(festcard_hardening PROPERTIES INTERFACE_POSITION_INDEPENDENT_CODE ON)

    check_cxx_compiler_flag(-fstack-protector-strong FESTCARD_STACK_PROTECTOR_STRONG)
    if(FESTCARD_STACK_PROTECTOR_STRONG)
        target_compile_options(festcard_hardening INTERFACE -fstack-protector-strong)
    endif()

    # Fortification works through the optimiser: Debug builds go without.
    target_compile_options(festcard_hardening INTERFACE "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")

    check_linker_flag(CXX "LINKER:-z,relro,-z,now" FESTCARD_BIND_NOW)
    if(FESTCARD_BIND_NOW)
        target_link_options(festcard_hardening INTERFACE "LINKER:-z,relro,-z,now")
    endif()
endif()
