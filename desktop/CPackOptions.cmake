# Read by cpack once per generator. Each Debian package carries its own
# synopsis as the first line of its component's description, so the
# project-wide summary must not be put in front of it.
if(CPACK_GENERATOR STREQUAL "DEB")
    unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()

# The packages name the card by its caption (CardCaption): each text that
# names the card's own caption must have it, so that none keeps it unseen.
foreach(component OPEN LOCKED)
    foreach(text CPACK_DEBIAN_FESTCARD-${component}_DESCRIPTION CPACK_COMPONENT_FESTCARD-${component}_DISPLAY_NAME)
        string(FIND "${${text}}" "${CPACK_FESTCARD_DEFAULT_CAPTION}" found)
        if(found EQUAL -1)
            message(FATAL_ERROR "${text} does not name the caption \"${CPACK_FESTCARD_DEFAULT_CAPTION}\"")
        endif()
        string(REPLACE "${CPACK_FESTCARD_DEFAULT_CAPTION}" "${CPACK_FESTCARD_CAPTION}" ${text} "${${text}}")
    endforeach()
endforeach()
