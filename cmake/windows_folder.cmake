# Makes the portable folder of one Windows program (cmake -P, from
# windows.cmake): the program, the plugins in their subfolders, and every DLL
# that any of them imports and that is found in DIRECTORIES, each stripped.
# The folder is made afresh, so nothing stays in it that the program no
# longer loads.
#
#   -DPROGRAM=exe -DFOLDER=dir -DPLUGIN_ROOT=dir -DPLUGINS=a.dll|b.dll
#   -DDIRECTORIES=dir|dir -DOBJDUMP=objdump -DSTRIP=strip
#
# DLLs found nowhere there are Windows's own.

cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" plugins "${PLUGINS}")
string(REPLACE "|" ";" directories "${DIRECTORIES}")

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
foreach(copy IN LISTS copies)
    execute_process(COMMAND "${STRIP}" --strip-unneeded "${copy}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
list(LENGTH copies count)
message(STATUS "${FOLDER}: ${count} files; from Windows itself: ${windows_own}")
