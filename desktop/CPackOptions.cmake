# Read by cpack once per generator. Each Debian package carries its own
# synopsis as the first line of its component's description, so the
# project-wide summary must not be put in front of it.
if(CPACK_GENERATOR STREQUAL "DEB")
    unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()

