# What makes a card someone's own: its unlock word, its caption and its eight
# pictures. The defaults are the card's own; tools/make_card.sh sets all three.

set(festcard_default_caption "Зі святом!")
set(UnlockWord "Ранок!" CACHE STRING "The word that unlocks festcard-locked (UTF-8)")
set(CardCaption "${festcard_default_caption}" CACHE STRING
    "The card's caption (UTF-8): the title of both windows and the name of both desktop entries")
set(CardPictures "${PROJECT_SOURCE_DIR}/resources/pictures" CACHE PATH
    "Folder of the card's eight pictures, 1.jpg to 8.jpg (tools/prepare_photos.py makes them from photos)")

# An empty word would unlock an empty field; a line break or other control
# character has no place in a window title or a desktop entry.
if(UnlockWord STREQUAL "")
    message(FATAL_ERROR "UnlockWord is empty: the locked card needs a word to open on")
endif()
if(CardCaption STREQUAL "")
    message(FATAL_ERROR "CardCaption is empty: the card needs a caption")
endif()
set(festcard_control_characters "")
foreach(code RANGE 1 31)
    string(ASCII ${code} character)
    string(APPEND festcard_control_characters "${character}")
endforeach()
string(ASCII 127 character)
if(CardCaption MATCHES "[${festcard_control_characters}${character}]")
    message(FATAL_ERROR "CardCaption holds a control character (a line break or tab, say): the caption is one line")
endif()
foreach(n RANGE 1 8)
    if(NOT EXISTS "${CardPictures}/${n}.jpg")
        message(FATAL_ERROR "CardPictures: ${CardPictures}/${n}.jpg is missing; the folder needs 1.jpg to 8.jpg")
    endif()
endforeach()

# Sets VARIABLE to SOURCE with the default caption replaced by CardCaption
# wherever it stands as a whole value: `<string>caption</string>` in window
# descriptions and `<name>caption</name>` in AppStream metadata (XML),
# `key=caption…` in desktop entries. A window description for pictures other
# than the card's own loses the panes' descriptions, which tell a screen
# reader what the card's own pictures show. With the card's own caption and
# pictures that is SOURCE itself, so that the default build embeds exactly the
# files it always has (resources carry their files' times); otherwise a copy
# in the build tree, FOLDER/name. A source with no caption in it is an error,
# so that a caption cannot silently go missing.
function(festcard_with_card_settings variable source folder)
    file(READ "${source}" text)
    set(own_pictures TRUE)
    if(source MATCHES "\\.ui$" AND NOT CardPictures STREQUAL "${PROJECT_SOURCE_DIR}/resources/pictures")
        set(own_pictures FALSE)
        string(REGEX REPLACE "(<string>Картинка [1-8]</string>\n   </property>\n)   <property name=\"accessibleDescription\">\n    <string>[^<]*</string>\n   </property>\n"
            "\\1" text "${text}")
    endif()
    if(source MATCHES "\\.desktop$")
        # Desktop entry values escape the backslash.
        string(REPLACE "\\" "\\\\" caption "${CardCaption}")
        set(before "=${festcard_default_caption}")
        set(after "=${caption}")
    else()
        string(REPLACE "&" "&amp;" caption "${CardCaption}")
        string(REPLACE "<" "&lt;" caption "${caption}")
        string(REPLACE ">" "&gt;" caption "${caption}")
        set(before ">${festcard_default_caption}<")
        set(after ">${caption}<")
    endif()
    string(FIND "${text}" "${before}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "${source} does not hold the caption \"${festcard_default_caption}\"")
    endif()
    if(CardCaption STREQUAL festcard_default_caption AND own_pictures)
        set(${variable} "${source}" PARENT_SCOPE)
        return()
    endif()
    string(REPLACE "${before}" "${after}" text "${text}")
    get_filename_component(name "${source}" NAME)
    set(output "${folder}/${name}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    # Written only when it changes, so that nothing is rebuilt for nothing.
    set(written "")
    if(EXISTS "${output}")
        file(READ "${output}" written)
    endif()
    if(NOT written STREQUAL text)
        file(WRITE "${output}" "${text}")
    endif()
    set(${variable} "${output}" PARENT_SCOPE)
endfunction()
