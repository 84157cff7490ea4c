# The id of a program's desktop entry and AppStream component: reverse DNS,
# the variant capitalised (festcard-open: io.github.festcard.Open). The
# program gives it to the desktop as its Wayland app id.
function(festcard_desktop_id program out)
    string(REGEX REPLACE "^festcard-" "" variant "${program}")
    string(SUBSTRING "${variant}" 0 1 first)
    string(SUBSTRING "${variant}" 1 -1 rest)
    string(TOUPPER "${first}" first)
    set(${out} "io.github.festcard.${first}${rest}" PARENT_SCOPE)
endfunction()
