# The card's texts. Every file that carries the card's caption or speaks of
# its pictures is a template, NAME.in, with named fields (@Field@): the window
# descriptions, the desktop entries, the AppStream metadata, the manual
# pages, the packages' descriptions and the bench's caption. One table fills
# them, chosen by what the card shows (resources/card-texts.json):
#
# - "own pictures": the card's own eight winter-holiday pictures, with the
#   card's own caption;
# - "photos": someone's photos, for any occasion, with the caption the card
#   is given (CardCaption, as tools/make_card.sh sets it).
#
# A field the table leaves empty says nothing; a field no table fills stops
# the build, naming it and its template. Nothing is found by searching, so
# any sentence of a template can be reworded.
#
# festcard_card_table() builds the table once CardCaption and CardPictures
# are known; festcard_fill_card_template() and festcard_card_text() fill a
# template from it. What each program's README.txt says of using it, the
# Windows and the portable Linux one alike, is the file's "how to use"
# (festcard_how_to_use()).

cmake_path(SET festcard_resources NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../resources")
set(festcard_card_texts "${festcard_resources}/card-texts.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${festcard_card_texts}")
file(READ "${festcard_card_texts}" festcard_card_texts_json)

# Sets VARIABLE to the caption of the card's own table.
function(festcard_own_caption variable)
    string(JSON caption GET "${festcard_card_texts_json}" "own pictures" CardCaption)
    set(${variable} "${caption}" PARENT_SCOPE)
endfunction()

# Sets VARIABLE to what PROGRAM's README.txt says of using it.
function(festcard_how_to_use variable program)
    string(JSON text GET "${festcard_card_texts_json}" "how to use" "${program}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Sets VARIABLE to whether the card shows its own eight pictures, not
# someone's photos.
function(festcard_shows_its_own_pictures variable)
    if(CardPictures STREQUAL "${festcard_resources}/pictures")
        set(${variable} TRUE PARENT_SCOPE)
    else()
        set(${variable} FALSE PARENT_SCOPE)
    endif()
endfunction()

# The card's table, as variables festcard_card_field_<Field> and their
# names in festcard_card_fields, in the caller's scope: the texts of the
# table for what the card shows, the caption from CardCaption, and the
# caption as a window title writes it (CardWindowTitle: Qt's placeholder
# [*] doubled, which is how a title shows [*] itself).
function(festcard_card_table)
    festcard_shows_its_own_pictures(own_pictures)
    if(own_pictures)
        set(table "own pictures")
    else()
        set(table "photos")
    endif()
    string(JSON count LENGTH "${festcard_card_texts_json}" "${table}")
    math(EXPR last "${count} - 1")
    set(fields CardCaption CardWindowTitle)
    foreach(index RANGE ${last})
        string(JSON field MEMBER "${festcard_card_texts_json}" "${table}" ${index})
        string(JSON value GET "${festcard_card_texts_json}" "${table}" "${field}")
        set(festcard_card_field_${field} "${value}" PARENT_SCOPE)
        list(APPEND fields ${field})
    endforeach()
    set(festcard_card_field_CardCaption "${CardCaption}" PARENT_SCOPE)
    string(REPLACE "[*]" "[*][*]" title "${CardCaption}")
    set(festcard_card_field_CardWindowTitle "${title}" PARENT_SCOPE)
    list(REMOVE_DUPLICATES fields)
    set(festcard_card_fields ${fields} PARENT_SCOPE)
endfunction()

# Sets VARIABLE to the fields of a window description's picture streams
# (name value ...): each pane shows its picture, the resource
# :/pictures/N.jpg, which the card carries (card/CMakeLists.txt).
function(festcard_picture_stream_fields variable)
    set(fields)
    foreach(n RANGE 1 8)
        list(APPEND fields Picture${n}Stream :/pictures/${n}.jpg)
    endforeach()
    set(${variable} ${fields} PARENT_SCOPE)
endfunction()

# Sets VARIABLE to TEXT as a file called NAME writes it.
function(festcard_escaped_for variable name text)
    if(name MATCHES "\\.(ui|xml)$")
        string(REPLACE "&" "&amp;" text "${text}")
        string(REPLACE "<" "&lt;" text "${text}")
        string(REPLACE ">" "&gt;" text "${text}")
    elseif(name MATCHES "\\.desktop$")
        # Desktop entry values escape the backslash.
        string(REPLACE "\\" "\\\\" text "${text}")
    elseif(name MATCHES "\\.[1-9]$")
        # In a manual page a backslash starts an escape; \e prints one.
        string(REPLACE "\\" "\\e" text "${text}")
    elseif(name MATCHES "\\.h$")
        # A C string, byte for byte.
        string(HEX "${text}" hex)
        string(REGEX REPLACE "(..)" "\\\\x\\1" text "${hex}")
    elseif(NOT name MATCHES "\\.txt$")
        message(FATAL_ERROR "${name}: no card template is written this way")
    endif()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Sets, in the caller's scope, each field of TEMPLATE (its text TEXT) to its
# value as the file OUTPUT-NAME writes it, from the card's table and FIELDS
# (name value ...), which come first. What the table leaves empty leaves out
# whole elements too: a picture pane's description
# (@PictureNDescriptionProperty@) and the paragraph on the pictures shown
# (@PicturesShownParagraph@).
function(festcard_set_card_fields template text output_name)
    set(given ${ARGN})
    set(names)
    while(given)
        list(POP_FRONT given name value)
        set(value_${name} "${value}")
        list(APPEND names ${name})
    endwhile()
    string(REGEX MATCHALL "@[A-Za-z0-9_]+@" fields "${text}")
    list(REMOVE_DUPLICATES fields)
    set(unfilled)
    foreach(field IN LISTS fields)
        string(REPLACE "@" "" field "${field}")
        set(value "")
        if(field IN_LIST names)
            festcard_escaped_for(value "${output_name}" "${value_${field}}")
        elseif(field IN_LIST festcard_card_fields)
            festcard_escaped_for(value "${output_name}" "${festcard_card_field_${field}}")
        elseif(field MATCHES "^(Picture[1-8]Description)Property$" AND CMAKE_MATCH_1 IN_LIST festcard_card_fields)
            festcard_escaped_for(escaped "${output_name}" "${festcard_card_field_${CMAKE_MATCH_1}}")
            if(NOT escaped STREQUAL "")
                set(value "<property name=\"accessibleDescription\">\n    <string>${escaped}</string>\n   </property>")
            endif()
        elseif(field MATCHES "^(PicturesShown)Paragraph$" AND CMAKE_MATCH_1 IN_LIST festcard_card_fields)
            festcard_escaped_for(escaped "${output_name}" "${festcard_card_field_${CMAKE_MATCH_1}}")
            if(NOT escaped STREQUAL "")
                set(value "<p>\n      ${escaped}\n    </p>")
            endif()
        else()
            list(APPEND unfilled "@${field}@")
        endif()
        set(${field} "${value}" PARENT_SCOPE)
    endforeach()
    if(unfilled)
        list(JOIN unfilled ", " unfilled)
        message(FATAL_ERROR "${template}: no table fills the field ${unfilled}")
    endif()
endfunction()

# Sets VARIABLE to the text of TEMPLATE (a file, NAME.in, whose text is
# written as a file NAME writes it) filled from the card's table and FIELDS
# (name value ...).
function(festcard_card_text variable template)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FIELDS")
    file(READ "${template}" text)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${template}")
    get_filename_component(name "${template}" NAME)
    string(REGEX REPLACE "\\.in$" "" name "${name}")
    festcard_set_card_fields("${template}" "${text}" "${name}" ${arg_FIELDS})
    string(CONFIGURE "${text}" text @ONLY)
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# festcard_fill_card_template(TEMPLATE OUTPUT [FIELDS name value ...]): writes
# OUTPUT, TEMPLATE filled from the card's table and FIELDS.
function(festcard_fill_card_template template output)
    festcard_card_text(text "${template}" ${ARGN})
    festcard_write_if_changed("${output}" "${text}")
endfunction()

# festcard_write_if_changed(FILE TEXT): writes TEXT to FILE only where FILE
# holds something else, so that nothing is rebuilt for nothing.
function(festcard_write_if_changed output text)
    set(written "")
    if(EXISTS "${output}")
        file(READ "${output}" written)
    endif()
    if(NOT written STREQUAL text)
        file(WRITE "${output}" "${text}")
    endif()
endfunction()
