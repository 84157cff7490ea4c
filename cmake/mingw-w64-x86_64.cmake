# Cross-compiling for 64-bit Windows with Debian's MinGW-w64. The -posix
# compilers, because Qt needs std::thread. FESTCARD_WINDOWS_PREFIX is where
# tools/windows/dependencies.sh installed Qt, libjpeg-turbo and libsodium (a
# list: each library has a prefix of its own).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)
set(CMAKE_AR ${mingw}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${mingw}-ranlib CACHE FILEPATH "")

# The same tree builds the same files wherever it lies and whenever it is
# built: no link time in the PE headers, and __FILE__ (which Qt's warnings
# carry) relative to the source and build folders, not the builder's paths.
# The build folder is named last, so it wins where it lies in the source.
foreach(language C CXX)
    set(CMAKE_${language}_FLAGS_INIT
        "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=")
endforeach()
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT -Wl,--no-insert-timestamp)
endforeach()

if(DEFINED ENV{FESTCARD_WINDOWS_PREFIX} AND NOT FESTCARD_WINDOWS_PREFIX)
    set(FESTCARD_WINDOWS_PREFIX "$ENV{FESTCARD_WINDOWS_PREFIX}")
endif()
# try_compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FESTCARD_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw} ${FESTCARD_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks only at the Windows libraries.
if(FESTCARD_WINDOWS_PREFIX)
    list(TRANSFORM FESTCARD_WINDOWS_PREFIX APPEND /lib/pkgconfig OUTPUT_VARIABLE pkgconfig_dirs)
    string(REPLACE ";" ":" pkgconfig_dirs "${pkgconfig_dirs}")
    set(ENV{PKG_CONFIG_LIBDIR} "${pkgconfig_dirs}")
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
