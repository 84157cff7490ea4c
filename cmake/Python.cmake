# Python runs the build's own tools (the Windows folders and their relink
# kits, the portable tarballs) and the tests: Debian's own interpreter where
# there is one, since the tests use Debian's Python modules (python3-pil,
# python3-pyatspi), which only it has. Included by each part that runs
# Python, so that a build without them (the Debian packages') needs none.
if(NOT Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
