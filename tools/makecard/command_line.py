"""What the sender asks for: the command line read, and everything refused
before a file is touched, each refusal naming its culprit."""

import os
from dataclasses import dataclass
from pathlib import Path

import prompt
from card_folder import foreign, not_ours_refusal
from refusals import COMMAND, NAME, Refusal, Usage

USAGE = f"usage: {COMMAND} PHOTOS [--word WORD | --word-file FILE] [--caption CAPTION] [--out DIR]"
OPTIONS = ("--word", "--word-file", "--caption", "--out")
# The source tree: make_card lives in its tools/makecard/.
SOURCE = Path(__file__).resolve().parents[2]


@dataclass
class Request:
    photos: Path
    out: Path
    # Bytes as given; None keeps the card's own.
    word: bytes | None
    caption: bytes | None


def options_of(arguments):
    """The photos' folder and each option's value; the last of an option given twice counts."""
    photos, given = "", {}
    at = 0
    while at < len(arguments):
        argument = arguments[at]
        if argument in OPTIONS:
            if at + 1 >= len(arguments):
                raise Usage()
            given[argument] = arguments[at + 1]
            at += 2
        elif argument.startswith("-"):
            raise Usage()
        else:
            if photos:
                raise Usage()
            photos = argument
            at += 1
    if not photos:
        raise Usage()
    return photos, given


def check_text(setting, value):
    """The word is typed into a one-line field and the caption is a window's
    title: each is one line of UTF-8 text."""
    if not value:
        raise Refusal(f"{setting} is empty")
    try:
        value.decode("utf-8")
    except UnicodeDecodeError:
        raise Refusal(f"{setting} is not valid UTF-8 text") from None
    if any(byte < 0x20 or byte == 0x7F for byte in value):
        raise Refusal(f"{setting} holds a control character (a line break or tab, say)")


def check_caption(value):
    check_text("--caption", value)
    # The caption also goes into XML (window descriptions, AppStream
    # metadata), which has no place for these two.
    if "\ufffe" in value.decode("utf-8") or "\uffff" in value.decode("utf-8"):
        raise Refusal("--caption holds U+FFFE or U+FFFF, which a window description (XML) cannot carry")


def word_of(given, warn):
    """The word and the setting it came from, from wherever it is given; (None, None) keeps the card's own."""
    if "--word" in given:
        warn(f"{NAME}: warning: a word given with --word is seen by every user of this machine while the card "
             "builds; --word-file FILE, or the prompt at a terminal, keeps it to you")
        return os.fsencode(given["--word"]), "--word"
    if "--word-file" in given:
        file = given["--word-file"]
        setting = f"--word-file {file}"
        if not os.path.isfile(file) or not os.access(file, os.R_OK):
            raise Refusal(f"--word-file {file}: not a readable file")
        with open(file, "rb") as stream:
            line = stream.readline()
        line = line.removesuffix(b"\n").removesuffix(b"\r")
        if b"\0" in line:
            raise Refusal(f"--word-file {file}: its first line holds a NUL byte")
        return line, setting
    if os.isatty(0) and os.isatty(2):
        word = prompt.ask_twice("Unlock word (Enter keeps the card's own): ", "The word again: ")
        if word is None:
            return None, None
        if word is False:
            raise Refusal("the two words typed differ; nothing was made")
        return word, "the word typed"
    return None, None


def within(inner, outer):
    return inner == outer or str(inner).startswith(str(outer).rstrip("/") + "/")


def read(arguments, warn):
    """The request the command line makes, once nothing in it is refused."""
    photos, given = options_of(arguments)
    if "--word" in given and "--word-file" in given:
        raise Refusal("--word and --word-file: give one of them")
    word, setting = word_of(given, warn)
    if setting:
        check_text(setting, word)
    caption = os.fsencode(given["--caption"]) if "--caption" in given else None
    if caption is not None:
        check_caption(caption)

    # Every path is resolved once, here: the Windows build runs elsewhere.
    if not os.path.isdir(photos):
        raise Refusal(f"{photos}: not a folder of photos")
    photos = Path(os.path.realpath(photos))
    out = Path(os.path.realpath(given.get("--out", "build-card")))
    # CMake takes a ; in a path for a list separator.
    if ";" in str(out):
        raise Refusal(f"--out {out}: CMake cannot build in a path that holds a ;")

    # The folders it must never write into.
    if within(out, photos) or within(photos, out):
        raise Refusal(f"--out {out}: is the photos' folder {photos}, lies inside it or holds it; "
                      "name a folder of its own")
    if within(out, SOURCE):
        inner = out.relative_to(SOURCE).parts
        if not inner or not inner[0].startswith("build"):
            raise Refusal(f"--out {out}: lies inside the source tree {SOURCE}; name a folder outside it "
                          "(or under its build*/ folders)")
    if out.exists() or out.is_symlink():
        if not out.is_dir():
            raise Refusal(f"--out {out}: not a folder")
        if foreign(out):
            raise not_ours_refusal(out)
    return Request(photos, out, word, caption)
