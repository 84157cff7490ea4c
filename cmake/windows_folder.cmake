# Makes the portable folder of one Windows program (cmake -P, from
# windows.cmake): the program, which carries everything it uses; relink/,
# the kit that links it again (tools/windows/relink_kit.py made it);
# LICENSES/ with the notices of every source package that anything linked
# into the program comes from, as its link map names them; and README.txt,
# which names them. The folder is made afresh, so nothing stays in it from
# an earlier build.
#
#   -DPROGRAM=exe -DFOLDER=dir -DMAP=link-map -DKIT=dir -DBUILD_DIR=dir
#   -DPREFIXES=dir|dir -DCARD_LICENSE=LICENSE -DCARD_VERSION=1.0.0
#   -DREADME=README.txt with @licences@, @files@ and @sources@ to fill in
#
# A file of BUILD_DIR is the card's own. One from a prefix of PREFIXES
# (tools/windows/dependencies.sh) has that prefix's notices; any other, the
# Debian package's that installed it (the compiler's runtime and MinGW-w64's
# libraries).

cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" prefixes "${PREFIXES}")

# What README.txt says of each source package's licence, a line of at most
# 76 characters each; a file from a package not named here stops the build,
# so that nothing ships unexplained.
set(about_festcard "The card itself: the MIT licence.")
set(about_qt6-base
    "Qt 6: the GNU Lesser General Public License version 3 (LGPL 3), and"
    "the GNU General Public License version 3 (GPL 3) it builds on, both in"
    "LICENSES\\. Qt carries parts of zlib, libpng, PCRE2, HarfBuzz, FreeType,"
    "md4c, double-conversion and BLAKE2, under their licences in src\\3rdparty\\."
    "copyright.txt names the licence of every file of Qt's source.")
set(about_libjpeg-turbo
    "libjpeg-turbo: the IJG licence, the Modified BSD licence and the zlib"
    "licence. This software is based in part on the work of the Independent"
    "JPEG Group.")
set(about_libsodium "libsodium: the ISC licence.")
set(about_gcc-mingw-w64
    "The GCC runtime (libstdc++, libgcc): the GPL 3 with the GCC Runtime"
    "Library Exception, in copyright.txt and common-licenses\\.")
set(about_mingw-w64
    "MinGW-w64's runtime (its start-up code, winpthreads and the import"
    "libraries of Windows' own DLLs): the licences copyright.txt names,"
    "winpthreads' the MIT (expat) licence.")
# Licence texts a Debian copyright file only refers to, which Windows lacks.
set(common_gcc-mingw-w64 GPL-3)

# Every input the link took: the object files it was given and the members
# of static libraries it took in, each by its file.
file(STRINGS "${MAP}" map_lines)
set(inputs)
set(reading_members TRUE)
foreach(line IN LISTS map_lines)
    if(line MATCHES "^Discarded input sections")
        set(reading_members FALSE)
    elseif(reading_members AND line MATCHES "^([^ ][^(]*\\.a)\\([^)]+\\)$")
        list(APPEND inputs "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^LOAD (.*\\.(o|obj|res))$")
        list(APPEND inputs "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(REMOVE_DUPLICATES inputs)
if(NOT inputs)
    message(FATAL_ERROR "${MAP} names no input of the link")
endif()

# Each input's source package, its version, its notices and the inputs it
# gave; the Debian packages' inputs asked of dpkg all at once.
set(packages festcard)
set(version_festcard "${CARD_VERSION}")
set(notices_festcard "${CARD_LICENSE}")
set(installed)
foreach(input IN LISTS inputs)
    get_filename_component(absolute "${input}" ABSOLUTE BASE_DIR "${BUILD_DIR}")
    get_filename_component(name "${input}" NAME)
    string(FIND "${absolute}" "${BUILD_DIR}/" at)
    if(at EQUAL 0)
        list(APPEND files_festcard "${name}")
        continue()
    endif()
    set(found "")
    foreach(prefix IN LISTS prefixes)
        string(FIND "${absolute}" "${prefix}/" at)
        if(at EQUAL 0)
            file(GLOB found LIST_DIRECTORIES true "${prefix}/share/licenses/*")
            if(NOT found)
                message(FATAL_ERROR "${prefix} keeps no licence notices: build it again with tools/windows/dependencies.sh")
            endif()
            foreach(notices IN LISTS found)
                get_filename_component(package "${notices}" NAME)
                file(STRINGS "${notices}/version" "version_${package}" LIMIT_COUNT 1)
                file(GLOB_RECURSE "notices_${package}" RELATIVE "${notices}" "${notices}/*")
                list(REMOVE_ITEM "notices_${package}" version)
                list(TRANSFORM "notices_${package}" PREPEND "${notices}/")
                list(APPEND packages ${package})
                list(APPEND "files_${package}" "${name}")
            endforeach()
            break()
        endif()
    endforeach()
    if(NOT found)
        file(REAL_PATH "${absolute}" real)
        list(APPEND installed "${real}")
    endif()
endforeach()
if(installed)
    list(REMOVE_DUPLICATES installed)
    execute_process(COMMAND dpkg-query -S ${installed} OUTPUT_VARIABLE owners COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[^\n]+" owners "${owners}")
    set(binaries)
    foreach(owner IN LISTS owners)
        string(REGEX MATCH "^([^:]+): (.*)$" matched "${owner}")
        set(binary "${CMAKE_MATCH_1}")
        get_filename_component(name "${CMAKE_MATCH_2}" NAME)
        list(APPEND "inputs_of_${binary}" "${name}")
        list(APPEND binaries "${binary}")
    endforeach()
    list(REMOVE_DUPLICATES binaries)
    foreach(binary IN LISTS binaries)
        execute_process(COMMAND dpkg-query -W "-f=\${source:Package}\n\${source:Version}\n\${Built-Using}" "${binary}"
            OUTPUT_VARIABLE source COMMAND_ERROR_IS_FATAL ANY)
        string(REPLACE "\n" ";" source "${source}")
        list(GET source 0 package)
        list(GET source 1 "version_${package}")
        # The sources it was built from besides its own (GCC's, for its
        # runtime), as "name (= version), ...".
        list(GET source 2 built_using)
        string(REGEX REPLACE " \\(= ([^)]+)\\)" "=\\1" built_using "${built_using}")
        string(REPLACE ", " ";" built_using "${built_using}")
        list(APPEND "built_using_${package}" ${built_using})
        set("notices_${package}" "/usr/share/doc/${binary}/copyright")
        foreach(text IN LISTS "common_${package}")
            list(APPEND "notices_${package}" "/usr/share/common-licenses/${text}")
        endforeach()
        list(APPEND packages ${package})
        list(APPEND "files_${package}" ${inputs_of_${binary}})
    endforeach()
endif()
list(REMOVE_DUPLICATES packages)
foreach(package IN LISTS packages)
    if(NOT DEFINED "about_${package}")
        message(FATAL_ERROR "${PROGRAM} links ${files_${package}} of ${package}, whose licence windows_folder.cmake does not describe")
    endif()
endforeach()
list(SORT packages)
list(REMOVE_ITEM packages festcard)
list(PREPEND packages festcard)

file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
file(COPY "${PROGRAM}" DESTINATION "${FOLDER}")
file(COPY "${KIT}/" DESTINATION "${FOLDER}/relink")

# LICENSES/PACKAGE/ with each notice under its path there, as .txt where it
# has no extension, so that Windows opens it; and README.txt's lists.
set(licences "")
set(files "")
set(sources "")
foreach(package IN LISTS packages)
    set(destination "${FOLDER}/LICENSES/${package}")
    foreach(notice IN LISTS "notices_${package}")
        if(notice MATCHES "/share/licenses/${package}/(.*)$")
            set(relative "${CMAKE_MATCH_1}")
        elseif(notice MATCHES "/common-licenses/")
            get_filename_component(relative "${notice}" NAME)
            set(relative "common-licenses/${relative}")
        else()
            get_filename_component(relative "${notice}" NAME)
        endif()
        get_filename_component(extension "${relative}" LAST_EXT)
        if(NOT extension)
            string(APPEND relative .txt)
        endif()
        file(REAL_PATH "${notice}" real)
        get_filename_component(subfolder "${destination}/${relative}" DIRECTORY)
        file(MAKE_DIRECTORY "${subfolder}")
        file(COPY_FILE "${real}" "${destination}/${relative}")
    endforeach()
    list(JOIN "about_${package}" "\n  " about)
    string(APPEND licences "- ${about}\n  In LICENSES\\${package}\\.\n")
    # The inputs, as many to a line as fit in 76 characters.
    list(REMOVE_DUPLICATES "files_${package}")
    list(SORT "files_${package}")
    set(listed "")
    set(line "")
    foreach(name IN LISTS "files_${package}")
        if(line STREQUAL "")
            set(candidate "${name}")
        else()
            set(candidate "${line}, ${name}")
        endif()
        string(LENGTH "${candidate}" width)
        if(line AND width GREATER 73)
            string(APPEND listed "\n  ${line},")
            set(line "${name}")
        else()
            set(line "${candidate}")
        endif()
    endforeach()
    string(APPEND listed "\n  ${line}")
    string(APPEND files "- ${package} ${version_${package}}:${listed}\n")
    if(NOT package STREQUAL festcard)
        string(APPEND sources "    ${package}=${version_${package}}\n")
        list(REMOVE_DUPLICATES "built_using_${package}")
        foreach(built_from IN LISTS "built_using_${package}")
            string(APPEND sources "    ${built_from}\n")
        endforeach()
    endif()
endforeach()
file(READ "${README}" readme)
foreach(part licences files sources)
    string(REGEX REPLACE "\n$" "" text "${${part}}")
    string(REPLACE "@${part}@" "${text}" readme "${readme}")
endforeach()
# Its lines end as Windows ends them, and it begins with the UTF-8 byte
# order mark, without which Notepad before Windows 10's May 2019 Update (and
# Wine's) reads it in the ANSI code page and garbles the Cyrillic.
string(REPLACE "\n" "\r\n" readme "${readme}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE "${FOLDER}/README.txt" "${byte_order_mark}${readme}")

list(LENGTH inputs count)
message(STATUS "${FOLDER}: ${count} inputs linked in, from ${packages}")
