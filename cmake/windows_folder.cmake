# Makes the portable folder of one Windows program (cmake -P, from
# windows.cmake): the program, the plugins in their subfolders, and every DLL
# that any of them imports and that is found in DIRECTORIES, each stripped;
# LICENSES/ with the notices of every source package these come from, and
# README.txt, which names them. The folder is made afresh, so nothing stays
# in it that the program no longer loads.
#
#   -DPROGRAM=exe -DFOLDER=dir -DPLUGIN_ROOT=dir -DPLUGINS=a.dll|b.dll
#   -DDIRECTORIES=dir|dir -DOBJDUMP=objdump -DSTRIP=strip
#   -DPREFIXES=dir|dir -DCARD_LICENSE=LICENSE -DCARD_VERSION=1.0.0
#   -DREADME=README.txt with @licences@, @files@ and @sources@ to fill in
#
# DLLs found nowhere there are Windows's own. A DLL from one of PREFIXES
# (tools/windows/dependencies.sh) has that prefix's notices; any other, the
# Debian package's that installed it.

cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" plugins "${PLUGINS}")
string(REPLACE "|" ";" directories "${DIRECTORIES}")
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
    "The GCC runtime: the GPL 3 with the GCC Runtime Library Exception, in"
    "copyright.txt and common-licenses\\.")
set(about_mingw-w64
    "MinGW-w64's winpthreads: the MIT (expat) licence and the BSD licences"
    "that copyright.txt names.")
# Licence texts a Debian copyright file only refers to, which Windows lacks.
set(common_gcc-mingw-w64 GPL-3)

# Every DLL of the search folders by its name in lower case: Windows matches
# names without regard to case, and the import tables are written either way.
foreach(directory IN LISTS directories)
    file(GLOB found "${directory}/*.dll")
    foreach(dll IN LISTS found)
        get_filename_component(name "${dll}" NAME)
        string(TOLOWER "${name}" name)
        if(NOT DEFINED "dll_${name}")
            set("dll_${name}" "${dll}")
        endif()
    endforeach()
endforeach()

# What the program and the plugins import, and what that imports in turn.
set(libraries)
set(windows_own)
set(pending "${PROGRAM}" ${plugins})
while(pending)
    list(POP_FRONT pending file)
    execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
    foreach(import IN LISTS imports)
        string(REGEX REPLACE "^DLL Name: " "" name "${import}")
        string(STRIP "${name}" name)
        string(TOLOWER "${name}" name)
        if(DEFINED "dll_${name}")
            if(NOT "${dll_${name}}" IN_LIST libraries)
                list(APPEND libraries "${dll_${name}}")
                list(APPEND pending "${dll_${name}}")
            endif()
        elseif(NOT name IN_LIST windows_own)
            list(APPEND windows_own "${name}")
        endif()
    endforeach()
endwhile()
list(SORT windows_own)

file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
set(copies)
foreach(file "${PROGRAM}" ${libraries})
    file(COPY "${file}" DESTINATION "${FOLDER}")
    get_filename_component(name "${file}" NAME)
    list(APPEND copies "${FOLDER}/${name}")
endforeach()
foreach(plugin IN LISTS plugins)
    file(RELATIVE_PATH relative "${PLUGIN_ROOT}" "${plugin}")
    get_filename_component(subfolder "${relative}" DIRECTORY)
    file(COPY "${plugin}" DESTINATION "${FOLDER}/${subfolder}")
    list(APPEND copies "${FOLDER}/${relative}")
endforeach()
# Stripped keeping the link time the PE header has (none, for what is built
# here), which strip would otherwise set to now.
foreach(copy IN LISTS copies)
    execute_process(COMMAND "${STRIP}" --strip-unneeded --preserve-dates "${copy}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The source packages the files come from: for each, its version, its
# notices and the files of the folder it gave.
set(packages festcard)
set(version_festcard "${CARD_VERSION}")
set(notices_festcard "${CARD_LICENSE}")
get_filename_component(program_name "${PROGRAM}" NAME)
set(files_festcard "${program_name}")
foreach(original IN LISTS libraries plugins)
    set(found "")
    foreach(prefix IN LISTS prefixes)
        string(FIND "${original}" "${prefix}/" at)
        if(at EQUAL 0)
            file(GLOB found LIST_DIRECTORIES true "${prefix}/share/licenses/*")
            if(NOT found)
                message(FATAL_ERROR "${prefix} keeps no licence notices: build it again with tools/windows/dependencies.sh")
            endif()
            set(source_packages)
            foreach(notices IN LISTS found)
                get_filename_component(package "${notices}" NAME)
                file(STRINGS "${notices}/version" "version_${package}" LIMIT_COUNT 1)
                file(GLOB_RECURSE "notices_${package}" RELATIVE "${notices}" "${notices}/*")
                list(REMOVE_ITEM "notices_${package}" version)
                list(TRANSFORM "notices_${package}" PREPEND "${notices}/")
                list(APPEND source_packages ${package})
            endforeach()
            break()
        endif()
    endforeach()
    if(NOT found)
        file(REAL_PATH "${original}" real)
        execute_process(COMMAND dpkg-query -S "${real}" OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX REPLACE ":.*" "" binary "${owner}")
        execute_process(COMMAND dpkg-query -W "-f=\${source:Package}\n\${source:Version}\n\${Built-Using}" "${binary}"
            OUTPUT_VARIABLE source COMMAND_ERROR_IS_FATAL ANY)
        string(REPLACE "\n" ";" source "${source}")
        list(GET source 0 package)
        list(GET source 1 "version_${package}")
        # The sources it was built from besides its own (GCC's, for its
        # runtime), as "name (= version), ...".
        list(GET source 2 built_using)
        string(REGEX REPLACE " \\(= ([^)]+)\\)" "=\\1" built_using "${built_using}")
        string(REPLACE ", " ";" "built_using_${package}" "${built_using}")
        set("notices_${package}" "/usr/share/doc/${binary}/copyright")
        foreach(text IN LISTS "common_${package}")
            list(APPEND "notices_${package}" "/usr/share/common-licenses/${text}")
        endforeach()
        set(source_packages ${package})
    endif()
    file(RELATIVE_PATH relative "${PLUGIN_ROOT}" "${original}")
    if(NOT original IN_LIST plugins)
        get_filename_component(relative "${original}" NAME)
    endif()
    foreach(package IN LISTS source_packages)
        if(NOT DEFINED "about_${package}")
            message(FATAL_ERROR "${relative} comes from ${package}, whose licence windows_folder.cmake does not describe")
        endif()
        list(APPEND packages ${package})
        list(APPEND "files_${package}" "${relative}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES packages)
list(SORT packages)
list(REMOVE_ITEM packages festcard)
list(PREPEND packages festcard)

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
    list(SORT "files_${package}")
    list(JOIN "files_${package}" "\n  " listed)
    string(REPLACE "/" "\\" listed "${listed}")
    string(APPEND files "- ${package} ${version_${package}}:\n  ${listed}\n")
    if(NOT package STREQUAL festcard)
        string(APPEND sources "    ${package}=${version_${package}}\n")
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

list(LENGTH copies count)
message(STATUS "${FOLDER}: ${count} files, from ${packages}; from Windows itself: ${windows_own}")
