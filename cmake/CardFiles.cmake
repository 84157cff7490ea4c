# The card's caption and pictures put into the files that carry them: window
# descriptions, desktop entries, AppStream metadata, manual pages and the
# packages' descriptions. Each change is checked to have been made, so that a
# source written another way (other indentation, say) stops the build
# instead of keeping the card's own text.
#
# Reads CardCaption, CardPictures, festcard_default_caption and
# PROJECT_SOURCE_DIR.

# The caption as FILE's kind writes it: in a window description also with
# Qt's window-title placeholder [*] doubled, which is how a title shows
# [*] itself.
function(festcard_caption_as variable source)
    if(source MATCHES "\\.desktop$")
        # Desktop entry values escape the backslash.
        string(REPLACE "\\" "\\\\" caption "${CardCaption}")
    elseif(source MATCHES "\\.[1-9]$")
        # In a manual page a backslash starts an escape; \e prints one.
        string(REPLACE "\\" "\\e" caption "${CardCaption}")
    elseif(source MATCHES "\\.txt$")
        set(caption "${CardCaption}")
    else()
        string(REPLACE "&" "&amp;" caption "${CardCaption}")
        string(REPLACE "<" "&lt;" caption "${caption}")
        string(REPLACE ">" "&gt;" caption "${caption}")
        if(source MATCHES "\\.ui$")
            string(REPLACE "[*]" "[*][*]" caption "${caption}")
        endif()
    endif()
    set(${variable} "${caption}" PARENT_SCOPE)
endfunction()

# Sets VARIABLE to TEXT (a window description, SOURCE) without the
# descriptions of its picture panes (TImage), which tell a screen reader what
# the card's own pictures show. Every pane must come out without one.
function(festcard_without_pane_descriptions variable text source)
    set(remaining "${text}")
    set(result "")
    set(space "[ \t\r\n]*")
    while(TRUE)
        string(FIND "${remaining}" "<widget class=\"TImage\"" start)
        if(start EQUAL -1)
            break()
        endif()
        string(SUBSTRING "${remaining}" 0 ${start} before)
        string(SUBSTRING "${remaining}" ${start} -1 remaining)
        # A pane holds no widget of its own: it ends at the first </widget>.
        string(FIND "${remaining}" "</widget>" end)
        if(end EQUAL -1)
            message(FATAL_ERROR "${source}: a picture pane (TImage) is not closed")
        endif()
        math(EXPR end "${end} + 9")
        string(SUBSTRING "${remaining}" 0 ${end} pane)
        string(SUBSTRING "${remaining}" ${end} -1 remaining)
        string(REGEX REPLACE
            "<property[ \t\r\n]+name${space}=${space}\"accessibleDescription\"[^>]*>${space}<string[^>]*>[^<]*</string>${space}</property>${space}"
            "" pane "${pane}")
        if(pane MATCHES "accessibleDescription")
            string(REGEX MATCH "name=\"[^\"]*\"" name "${pane}")
            message(FATAL_ERROR "${source}: the description of picture pane ${name} could not be taken out")
        endif()
        string(APPEND result "${before}${pane}")
    endwhile()
    set(${variable} "${result}${remaining}" PARENT_SCOPE)
endfunction()

# What the card's own texts say of its winter pictures, and what a card of
# one's own says instead: (what stands, what replaces it) in pairs. A card of
# one's own shows someone's photos, for any occasion.
set(festcard_season_phrases
    "winter-holiday greeting card" "greeting card"
    "Winter-holiday greeting card" "Greeting card"
    "winter-holiday pictures" "pictures"
    "Зимова святкова листівка" "Листівка"
    "зимових святкових картинок" "картинок")
# The desktop entries' search keywords that name the season.
set(festcard_season_keywords winter Christmas "New Year" зима Різдво "Новий рік")
# What may not be left of them.
set(festcard_season_pattern "[Ww]inter|Christmas|New Year|[Ss]now|[Зз]им|Різдв|Новий рік|[Сс]ніг|[Зз]асніжен")

# Sets VARIABLE to TEXT (SOURCE) with what it says of the card's own winter
# pictures left out: the phrases and keywords above, and a paragraph marked
# by the comment `<!-- the card's own pictures -->` on the line before it.
function(festcard_without_season variable text source)
    string(REGEX REPLACE "[ \t]*<!-- the card's own pictures -->[ \t]*\r?\n[ \t]*<p>[^<]*</p>[ \t]*\r?\n"
        "" text "${text}")
    set(pairs ${festcard_season_phrases})
    while(pairs)
        list(POP_FRONT pairs from to)
        string(REPLACE "${from}" "${to}" text "${text}")
    endwhile()
    foreach(keyword IN LISTS festcard_season_keywords)
        string(REGEX REPLACE "([=;])${keyword};" "\\1" text "${text}")
    endforeach()
    string(REGEX MATCH "[^\n]*(${festcard_season_pattern})[^\n]*" left "${text}")
    if(left)
        string(STRIP "${left}" left)
        message(FATAL_ERROR "${source}: the card's own pictures are described where it stands in a way not "
            "looked for: \"${left}\"")
    endif()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Sets VARIABLE to whether the card shows its own eight pictures, not
# someone's photos.
function(festcard_shows_its_own_pictures variable)
    if(CardPictures STREQUAL "${PROJECT_SOURCE_DIR}/resources/pictures")
        set(${variable} TRUE PARENT_SCOPE)
    else()
        set(${variable} FALSE PARENT_SCOPE)
    endif()
endfunction()

# Sets VARIABLE to TEXT, the text of a file called NAME, with the default
# caption replaced by CardCaption wherever it stands as a whole value:
# `<string>caption</string>` in window descriptions and `<name>caption</name>`
# in AppStream metadata (XML), `key=caption…` in desktop entries,
# `\(lqcaption\(rq` in manual pages, `“caption”` in plain text (.txt). For
# pictures other than the card's own, a window description loses the panes'
# descriptions, and other texts what they say of the card's own pictures.
# A text with no caption in it is an error, so that a caption cannot silently
# go missing.
function(festcard_text_with_card_settings variable text name)
    festcard_shows_its_own_pictures(own_pictures)
    if(NOT own_pictures)
        if(name MATCHES "\\.ui$")
            festcard_without_pane_descriptions(text "${text}" "${name}")
        else()
            festcard_without_season(text "${text}" "${name}")
        endif()
    endif()
    festcard_caption_as(caption "${name}")
    if(name MATCHES "\\.desktop$")
        set(before "=${festcard_default_caption}")
        set(after "=${caption}")
    elseif(name MATCHES "\\.[1-9]$")
        set(before "\\(lq${festcard_default_caption}\\(rq")
        set(after "\\(lq${caption}\\(rq")
    elseif(name MATCHES "\\.txt$")
        set(before "“${festcard_default_caption}”")
        set(after "“${caption}”")
    else()
        set(before ">${festcard_default_caption}<")
        set(after ">${caption}<")
    endif()
    string(FIND "${text}" "${before}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "${name} does not hold the caption \"${festcard_default_caption}\"")
    endif()
    string(REPLACE "${before}" "${after}" text "${text}")
    # Every place that names the card's own caption has the new one now.
    string(FIND "${CardCaption}" "${festcard_default_caption}" kept)
    string(FIND "${text}" "${festcard_default_caption}" left)
    if(kept EQUAL -1 AND NOT left EQUAL -1)
        string(SUBSTRING "${text}" ${left} 60 where)
        message(FATAL_ERROR "${name}: the caption \"${festcard_default_caption}\" is left where it stands "
            "in a way not looked for: \"${where}\"")
    endif()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Sets VARIABLE to the file SOURCE with the card's caption and pictures, as
# festcard_text_with_card_settings makes it. With the card's own caption and
# pictures that is SOURCE itself, so that the default build embeds exactly
# the files it always has (resources carry their files' times); otherwise a
# copy in the build tree, FOLDER/name.
function(festcard_with_card_settings variable source folder)
    file(READ "${source}" text)
    festcard_text_with_card_settings(text "${text}" "${source}")
    festcard_shows_its_own_pictures(own_pictures)
    if(CardCaption STREQUAL festcard_default_caption AND own_pictures)
        set(${variable} "${source}" PARENT_SCOPE)
        return()
    endif()
    get_filename_component(name "${source}" NAME)
    set(output "${folder}/${name}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    festcard_write_if_changed("${output}" "${text}")
    set(${variable} "${output}" PARENT_SCOPE)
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
