# festcard_version_resource(PROGRAM): the program's VERSIONINFO, from the
# project's version, the copyright line of LICENSE and the card's caption as
# its description; and the same version as the PE image version.

file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" festcard_copyright REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT festcard_copyright)
    message(FATAL_ERROR "LICENSE has no line that begins with \"Copyright \"")
endif()

# A string as a resource script writes it: a backslash escapes, and a quote
# is doubled.
function(festcard_rc_string variable text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\"\"" text "${text}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(festcard_version_resource program)
    festcard_rc_string(description "${CardCaption}")
    festcard_rc_string(copyright "${festcard_copyright}")
    set(version_numbers "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${program}-version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/resources/festcard-version.rc.in ${script} @ONLY)
    target_sources(${program} PRIVATE ${script})
    # CMake links a MinGW program with the image version of its VERSION
    # property, 0.0 unset; but VERSION would also rename the .exe, so the
    # version is given among the libraries, which come after that.
    if(MINGW)
        target_link_libraries(${program} PRIVATE
            "-Wl,--major-image-version,${PROJECT_VERSION_MAJOR},--minor-image-version,${PROJECT_VERSION_MINOR}")
    endif()
endfunction()
