# The Windows programs cross-built with MinGW-w64 (windows preset): what runs
# at build time runs under Wine, and each program is a single .exe, with a
# folder and a .zip in ${CMAKE_BINARY_DIR}/portable/ that hold it, its
# licences and the kit that relinks it.

set(FESTCARD_WINDOWS_PREFIX "" CACHE STRING
    "Install prefixes of Qt, libjpeg-turbo and libsodium built for Windows (tools/windows/dependencies.sh)")

# Each program is one .exe that carries everything it uses: Qt, libjpeg-turbo
# and libsodium are static libraries (tools/windows/dependencies.sh), and the
# MinGW runtime (libstdc++, libgcc, winpthreads) is linked in too.
string(APPEND CMAKE_EXE_LINKER_FLAGS " -static")

# The unlock word's hasher is built for Windows too and runs under Wine, in a
# Wine prefix of the build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/windows/wine.sh ${CMAKE_BINARY_DIR}/wine-prefix --)

include(${PROJECT_SOURCE_DIR}/cmake/Python.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/windows_dll_search.cmake)

# festcard_windows_folder(PROGRAM): PROGRAM.exe linked stripped, with a link
# map of what went into it and, from the very link command, the kit that
# links it again (tools/windows/relink_kit.py); portable/PROGRAM/ with the
# .exe, the kit, the licence notices of everything linked in and a
# README.txt; and portable/PROGRAM.zip of it, the same bytes for the same
# files.
function(festcard_windows_folder program)
    get_target_property(qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
    get_filename_component(qt_prefix "${qt_core}" DIRECTORY)
    get_filename_component(qt_prefix "${qt_prefix}" DIRECTORY)
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${program}.map)
    set(kit ${CMAKE_CURRENT_BINARY_DIR}/${program}-relink)
    festcard_windows_dll_search(${program})
    # The .exe that ships is the linker's output itself: nothing rewrites it
    # afterwards, so that the kit's link gives it back byte for byte.
    target_link_options(${program} PRIVATE -s "LINKER:-Map=${map}")
    string(REPLACE ";" "|" prefixes "${FESTCARD_WINDOWS_PREFIX}")
    set(relink_kit ${PROJECT_SOURCE_DIR}/tools/windows/relink_kit.py)
    set_target_properties(${program} PROPERTIES
        CXX_LINKER_LAUNCHER "${Python3_EXECUTABLE};${relink_kit};${kit};${CMAKE_BINARY_DIR};${qt_prefix};${prefixes};--")
    set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${relink_kit})

    # README.txt's lists are filled in once the link map is read.
    set(caption "${CardCaption}")
    festcard_how_to_use(how_to_use ${program})
    foreach(part licences files sources)
        set(${part} "@${part}@")
    endforeach()
    set(readme ${CMAKE_CURRENT_BINARY_DIR}/${program}-README.txt)
    configure_file(${PROJECT_SOURCE_DIR}/resources/festcard-README.txt.in ${readme} @ONLY)
    set(portable ${CMAKE_BINARY_DIR}/portable)
    set(make_folder ${PROJECT_SOURCE_DIR}/tools/windows/make_folder.py)
    add_custom_command(OUTPUT ${portable}/${program}.zip
        COMMAND ${Python3_EXECUTABLE} ${make_folder}
            --program $<TARGET_FILE:${program}> --map ${map} --kit ${kit} --build-dir ${CMAKE_BINARY_DIR}
            "--prefixes=${prefixes}" --card-licence ${PROJECT_SOURCE_DIR}/LICENSE --card-version ${PROJECT_VERSION}
            --readme ${readme} --folder ${portable}/${program}
        DEPENDS ${program} ${make_folder} ${PROJECT_SOURCE_DIR}/tools/windows/link_sources.py
            ${PROJECT_SOURCE_DIR}/tools/windows/zip_folder.py ${PROJECT_SOURCE_DIR}/tools/licences.py
            ${readme} ${PROJECT_SOURCE_DIR}/LICENSE
        COMMENT "Portable folder and zip of ${program}"
        VERBATIM)
    add_custom_target(${program}_portable ALL DEPENDS ${portable}/${program}.zip)
endfunction()
