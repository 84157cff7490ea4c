# What makes a card someone's own: its unlock word, its caption and its eight
# pictures. The defaults are the card's own; tools/make_card.sh sets all three,
# the word and the caption as files (UnlockWordFile, CardCaptionFile) that it
# writes byte for byte, so that nothing of CMake's parsing comes between.
# The caption's default is the card's own (resources/card-texts.json).

include(${CMAKE_CURRENT_LIST_DIR}/CardTexts.cmake)
festcard_own_caption(festcard_default_caption)
set(festcard_default_word "Ранок!")
set(UnlockWord "${festcard_default_word}" CACHE STRING "The word that unlocks festcard-locked (UTF-8)")
set(UnlockWordFile "" CACHE FILEPATH
    "A file holding the unlock word, its UTF-8 bytes and nothing else; when set, it is the word, not UnlockWord")
set(UnlockWordSalt "" CACHE FILEPATH
    "The file that keeps the unlock word's salt, drawn once for each word (tools/make_card.sh keeps it with the card); empty: card/unlockword.salt for the card's own word, a file of the build tree for any other")
set(CardCaption "${festcard_default_caption}" CACHE STRING
    "The card's caption (UTF-8): the title of both windows and the name of both desktop entries")
set(CardCaptionFile "" CACHE FILEPATH
    "A file holding the caption, its UTF-8 bytes and nothing else; when set, it is the caption, not CardCaption")
set(CardPictures "${PROJECT_SOURCE_DIR}/resources/pictures" CACHE PATH
    "Folder of the card's eight pictures, 1.jpg to 8.jpg (make_card makes them from photos: tools/makecard/photos.py)")

# The settings given as files, into the cache, where the Windows tests read
# what the programs were built with.
foreach(setting UnlockWord CardCaption)
    if(${setting}File)
        file(READ "${${setting}File}" festcard_value)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${${setting}File}")
        set_property(CACHE ${setting} PROPERTY VALUE "${festcard_value}")
    endif()
endforeach()

# An empty word would unlock an empty field; a line break or other control
# character has no place in a window title or a desktop entry, nor U+FFFE
# and U+FFFF in XML.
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
# U+FFFE and U+FFFF, looked for byte by byte.
string(HEX "${CardCaption}" festcard_caption_bytes)
string(REGEX REPLACE "(..)" "\\1 " festcard_caption_bytes "${festcard_caption_bytes}")
if(festcard_caption_bytes MATCHES "ef bf b[ef] ")
    message(FATAL_ERROR "CardCaption holds U+FFFE or U+FFFF, which a window description (XML) cannot carry")
endif()
foreach(n RANGE 1 8)
    if(NOT EXISTS "${CardPictures}/${n}.jpg")
        message(FATAL_ERROR "CardPictures: ${CardPictures}/${n}.jpg is missing; the folder needs 1.jpg to 8.jpg")
    endif()
endforeach()

# The table the card's texts are filled from.
festcard_card_table()

# Sets VARIABLE to the file the hasher reads the locked card's word from:
# WORD when given, else the card's word (UnlockWordFile itself, or UnlockWord
# written into FOLDER). Written only when it changes, so that nothing is
# rebuilt for nothing; the build tree is the user's alone (make_card.sh
# builds with umask 077).
function(festcard_unlock_word_file variable folder)
    if(ARGC GREATER 2)
        set(word "${ARGV2}")
    elseif(UnlockWordFile)
        set(${variable} "${UnlockWordFile}" PARENT_SCOPE)
        return()
    else()
        set(word "${UnlockWord}")
    endif()
    set(output "${folder}/unlockword.txt")
    festcard_write_if_changed("${output}" "${word}")
    set(${variable} "${output}" PARENT_SCOPE)
endfunction()

# Sets VARIABLE to the file the hasher keeps the locked card's salt in (see
# card/unlockwordhash.cpp), for the word WORD when given, else the card's:
# UnlockWordSalt where set; for the card's own word, which is no secret
# (docs/unlock-word.md), the salt kept in the tree, so that every build of
# the tree gives the same programs; for any other word, one in FOLDER, drawn
# on its first build there.
function(festcard_unlock_word_salt variable folder)
    if(ARGC GREATER 2)
        set(word "${ARGV2}")
    elseif(UnlockWordSalt)
        set(${variable} "${UnlockWordSalt}" PARENT_SCOPE)
        return()
    else()
        set(word "${UnlockWord}")
    endif()
    if(word STREQUAL festcard_default_word)
        set(${variable} "${PROJECT_SOURCE_DIR}/card/unlockword.salt" PARENT_SCOPE)
    else()
        set(${variable} "${folder}/unlockword.salt" PARENT_SCOPE)
    endif()
endfunction()
