# No DLL planted beside a card is loaded: the DLLs of Windows' own that a
# card imports and that are not on its KnownDLLs list (which the loader only
# ever takes from System32) are delay-loaded, and the card's first
# initialiser (app/dllsearch_windows.cpp) limits every search for a DLL to
# System32 before the first of them is called. The loader itself would
# otherwise look for them first in the folder the .exe was started from.
#
# Delay-loaded through import libraries of MinGW-w64's names (libuxtheme.a
# for -luxtheme, as Qt's targets name them) made with dlltool's
# --output-delaylib, in a folder the linker searches before the compiler's.
# Debian 12's binutils (2.40) has no --dependent-load-flag, which would set
# the same limit for the loader in the image itself.

# The imports of Qt and the runtime that are not KnownDLLs; the API sets
# (api-ms-win-*) are names the loader resolves itself, never files.
set(festcard_windows_delay_loaded authz d3d11 d3d9 dwmapi dxgi netapi32 userenv uxtheme version winmm wtsapi32)

set(festcard_windows_delay_libraries ${CMAKE_BINARY_DIR}/delay-load)
file(MAKE_DIRECTORY ${festcard_windows_delay_libraries})
get_filename_component(festcard_mingw_bin "${CMAKE_CXX_COMPILER}" DIRECTORY)
find_program(FESTCARD_DLLTOOL x86_64-w64-mingw32-dlltool HINTS ${festcard_mingw_bin} REQUIRED)
find_program(FESTCARD_MINGW_NM x86_64-w64-mingw32-nm HINTS ${festcard_mingw_bin} REQUIRED)
foreach(dll IN LISTS festcard_windows_delay_loaded)
    set(delay_library ${festcard_windows_delay_libraries}/lib${dll}.a)
    if(EXISTS ${delay_library})
        continue()
    endif()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${dll}.a
        OUTPUT_VARIABLE import_library OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${import_library}")
        message(FATAL_ERROR "MinGW-w64 has no import library lib${dll}.a")
    endif()
    # Its functions, from the __imp_ symbols of the import library.
    execute_process(COMMAND ${FESTCARD_MINGW_NM} --defined-only "${import_library}" OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "I __imp_[A-Za-z0-9_@?$]+" imported "${symbols}")
    list(TRANSFORM imported REPLACE "^I __imp_" "")
    list(REMOVE_DUPLICATES imported)
    list(SORT imported)
    list(JOIN imported "\n" exports)
    set(definition ${festcard_windows_delay_libraries}/${dll}.def)
    file(WRITE ${definition} "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n")
    # The same bytes from every build, for the relink kit: the members named
    # after the DLL, not after dlltool's process, the symbols after the
    # library's path relative to the folder (dlltool names them after the
    # path it writes to), and no dates in the archive.
    file(MAKE_DIRECTORY ${festcard_windows_delay_libraries}/partial)
    execute_process(COMMAND ${FESTCARD_DLLTOOL} --input-def ${dll}.def --dllname ${dll}.dll
            --temp-prefix ${dll} --output-delaylib partial/lib${dll}.a
        WORKING_DIRECTORY ${festcard_windows_delay_libraries} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_OBJCOPY} --enable-deterministic-archives partial/lib${dll}.a
        WORKING_DIRECTORY ${festcard_windows_delay_libraries} COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME ${festcard_windows_delay_libraries}/partial/lib${dll}.a ${delay_library})
endforeach()

# festcard_windows_dll_search(PROGRAM): PROGRAM delay-loads them and searches System32 only.
function(festcard_windows_dll_search program)
    target_sources(${program} PRIVATE ${PROJECT_SOURCE_DIR}/app/dllsearch_windows.cpp)
    # Named relative to the top of the build folder, where Ninja (the windows
    # preset's generator) runs the linker, and never by the folder's own path:
    # ld orders the import tables by the names of the files they come from, so
    # a path sorting before or after the compiler's own libraries would make
    # where the tree was built a part of the program's bytes, and the relink
    # kit, which names the folder relatively, would link another program.
    file(RELATIVE_PATH delay_folder ${CMAKE_BINARY_DIR} ${festcard_windows_delay_libraries})
    target_link_options(${program} BEFORE PRIVATE -L${delay_folder})
    list(TRANSFORM festcard_windows_delay_loaded REPLACE "(.+)" "${festcard_windows_delay_libraries}/lib\\1.a"
        OUTPUT_VARIABLE delay_libraries)
    set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${delay_libraries})
endfunction()
