# The Windows programs cross-built with MinGW-w64 (windows preset): what runs
# at build time runs under Wine, and each program gets a portable folder and a
# .zip of it in ${CMAKE_BINARY_DIR}/portable/.

set(FESTCARD_WINDOWS_PREFIX "" CACHE STRING
    "Install prefixes of Qt, libjpeg-turbo and libsodium built for Windows (tools/windows/dependencies.sh)")

# The MinGW runtime DLLs the programs load, found where the compiler has them.
set(festcard_windows_runtime)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    get_filename_component(folder "${found}" DIRECTORY)
    list(APPEND festcard_windows_runtime "${folder}")
endforeach()
list(REMOVE_DUPLICATES festcard_windows_runtime)

# Where the programs' DLLs are looked for: the runtime and each prefix's bin/.
set(festcard_windows_dll_dirs ${festcard_windows_runtime})
foreach(prefix IN LISTS FESTCARD_WINDOWS_PREFIX)
    list(APPEND festcard_windows_dll_dirs "${prefix}/bin")
endforeach()

# The unlock word's hasher is built for Windows too and runs under Wine, in a
# Wine prefix of the build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${PROJECT_SOURCE_DIR}/tools/windows/wine.sh ${CMAKE_BINARY_DIR}/wine-prefix ${festcard_windows_dll_dirs} --)

# The Qt plugins a card loads: the platform, the native style, and the reader
# of the .ico its window icon comes from.
set(festcard_windows_plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qico.dll)

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# What README.txt says of using each card.
set(festcard_how_to_use_festcard-open
    "Move the slider under the picture to see the card's eight pictures.")
set(festcard_how_to_use_festcard-locked
    "The card opens locked. Type the word you were given into the field\n\"Пароль\": the slider then shows the card's eight pictures.")

# festcard_windows_folder(PROGRAM): portable/PROGRAM/ with the program, every
# DLL it loads and the plugins, stripped, their licence notices and a
# README.txt; and portable/PROGRAM.zip of it, the same bytes for the same
# files.
function(festcard_windows_folder program)
    get_target_property(qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
    get_filename_component(qt_prefix "${qt_core}" DIRECTORY)
    get_filename_component(qt_prefix "${qt_prefix}" DIRECTORY)
    set(plugins)
    foreach(plugin IN LISTS festcard_windows_plugins)
        list(APPEND plugins "${qt_prefix}/plugins/${plugin}")
    endforeach()
    # Lists travel to the script with | between their items.
    string(REPLACE ";" "|" plugins "${plugins}")
    string(REPLACE ";" "|" directories "${festcard_windows_dll_dirs}")
    string(REPLACE ";" "|" prefixes "${FESTCARD_WINDOWS_PREFIX}")
    # README.txt's lists are filled in once the folder's files are known.
    set(caption "${CardCaption}")
    set(how_to_use "${festcard_how_to_use_${program}}")
    foreach(part licences files sources)
        set(${part} "@${part}@")
    endforeach()
    set(readme ${CMAKE_CURRENT_BINARY_DIR}/${program}-README.txt)
    configure_file(${PROJECT_SOURCE_DIR}/resources/festcard-README.txt.in ${readme} @ONLY)
    set(portable ${CMAKE_BINARY_DIR}/portable)
    add_custom_command(OUTPUT ${portable}/${program}.zip
        COMMAND ${CMAKE_COMMAND}
            "-DPROGRAM=$<TARGET_FILE:${program}>"
            "-DFOLDER=${portable}/${program}"
            "-DPLUGINS=${plugins}"
            "-DPLUGIN_ROOT=${qt_prefix}/plugins"
            "-DDIRECTORIES=${directories}"
            "-DOBJDUMP=${CMAKE_OBJDUMP}"
            "-DSTRIP=${CMAKE_STRIP}"
            "-DPREFIXES=${prefixes}"
            "-DCARD_LICENSE=${PROJECT_SOURCE_DIR}/LICENSE"
            "-DCARD_VERSION=${PROJECT_VERSION}"
            "-DREADME=${readme}"
            -P ${PROJECT_SOURCE_DIR}/cmake/windows_folder.cmake
        COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/windows/zip_folder.py ${program} ${program}.zip
        WORKING_DIRECTORY ${portable}
        DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/windows_folder.cmake ${PROJECT_SOURCE_DIR}/tools/windows/zip_folder.py
            ${readme} ${PROJECT_SOURCE_DIR}/LICENSE
        COMMENT "Portable folder and zip of ${program}"
        VERBATIM)
    add_custom_target(${program}_portable ALL DEPENDS ${portable}/${program}.zip)
endfunction()
