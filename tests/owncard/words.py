"""Unlock words that CMake, the shell or a text's form could change on the
way into the card, and the card built to open on all of them at once.

Each must reach the programs byte for byte (and composed, NFC): the word
table is checked at the hasher for every word, and the card made of them all
(WORD) is built and opened with it pasted.
"""

import unicodedata

# (name, word)
WORDS = [
    ("CMake's @ substitution", "@x@"),
    ("a CMake variable", "${x}"),
    ("an environment variable", "$ENV{HOME}"),
    ("CMake's #cmakedefine", "#cmakedefine X"),
    ("a bracket argument's end", "x]="),
    ("two closing brackets", "]]"),
    ("a semicolon", ";"),
    ("a quote", '"'),
    ("a backslash", "\\"),
    ("emoji", "🎄🎅🏽❄️👨‍👩‍👧"),
    ("right-to-left text", "שלום עולם مرحبا بالعالم"),
    ("combining marks, decomposed", unicodedata.normalize("NFD", "Йосип їде в Ґданськ, café")),
    ("10 000 characters", ("Сніг іде, ялинка світиться! " * 400)[:10000]),
]

# All of them in one word, ending as a CMake bracket argument would break.
WORD = "".join(word for name, word in WORDS if name != "a bracket argument's end") + "x]="
# [*] is Qt's placeholder in window titles; it must show as written.
CAPTION = "Вітаю [*] שלום"
