# The portable Linux programs (portable preset): one file each, with Qt (a
# static build of its own, tools/portable/dependencies.sh), libjpeg-turbo,
# libsodium, the xcb-util libraries, libstdc++ and libgcc linked in, so that
# they need of the recipient's system only glibc, the X11 client libraries,
# fontconfig, FreeType and zlib. portable/ makes the tarballs.
#
# Included before Qt and the libraries are found: it names the static
# archive that each of them is to find.
option(FESTCARD_PORTABLE "Link Qt and the libraries in, for a program that runs on other distributions" OFF)
if(NOT FESTCARD_PORTABLE)
    return()
endif()
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    message(FATAL_ERROR "FESTCARD_PORTABLE builds the Linux programs")
endif()

# Each library's result variable, as its find module calls it, and the
# archive the system's -dev package ships. The xcb-util libraries are found
# by Qt's own find module, when the card finds Qt's xcb platform.
set(festcard_static_archives
    JPEG_LIBRARY_RELEASE libjpeg.a
    pkgcfg_lib_SODIUM_sodium libsodium.a
    XCB_ICCCM_LIBRARY libxcb-icccm.a
    XCB_IMAGE_LIBRARY libxcb-image.a
    XCB_KEYSYMS_LIBRARY libxcb-keysyms.a
    XCB_RENDERUTIL_LIBRARY libxcb-render-util.a
    XCB_UTIL_LIBRARY libxcb-util.a)
while(festcard_static_archives)
    list(POP_FRONT festcard_static_archives variable archive)
    find_library(${variable} NAMES ${archive} REQUIRED NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH)
    list(APPEND FESTCARD_PORTABLE_ARCHIVES ${${variable}})
endwhile()

# The C++ and compiler run-time libraries go in too; the linker keeps only
# the sections the program reaches (Qt is built with a section per function)
# and names only the shared libraries the program calls into.
add_link_options(-static-libstdc++ -static-libgcc LINKER:--gc-sections LINKER:--as-needed)
