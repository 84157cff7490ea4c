"""What each program's install component puts in place, relative to the prefix.

Shared by the install and package tests, so that `cmake --install` and the
Debian packages are held to the same list.
"""

import os

PROGRAMS = ("festcard-open", "festcard-locked")
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def desktop_id(program):
    """The reverse-DNS id of a program's desktop entry and AppStream component,
    as the build names it (FESTCARD_DESKTOP_IDS: "program=id,...", from CTest)."""
    ids = dict(pair.split("=", 1) for pair in os.environ["FESTCARD_DESKTOP_IDS"].split(","))
    return ids[program]


def files_of(program):
    """Every file of one program's component, as paths under the prefix."""
    cid = desktop_id(program)
    files = {
        f"bin/{program}",
        f"share/applications/{cid}.desktop",
        f"share/metainfo/{cid}.metainfo.xml",
        f"share/icons/hicolor/scalable/apps/{program}.svg",
        f"share/man/man1/{program}.1.gz",
        f"share/doc/{program}/copyright",
        f"share/doc/{program}/changelog.Debian.gz",
    }
    files |= {f"share/icons/hicolor/{s}x{s}/apps/{program}.png" for s in ICON_SIZES}
    # Its copy of the Wayland title bar plugin, where the build makes it
    # (FESTCARD_TITLE_BAR_PLUGINS: the folder, from CTest; empty without).
    plugins = os.environ.get("FESTCARD_TITLE_BAR_PLUGINS")
    if plugins:
        files.add(f"{plugins}/lib{program}-title-bar.so")
    return files


def all_files():
    return set().union(*(files_of(p) for p in PROGRAMS))
