#!/usr/bin/env python3
"""The portable programs where recipients are: each unpacked from its tarball
and started in a minimal root of Debian 12, Debian 13 and Debian unstable
(debian_root.sh: minbase, the libraries they need and one font; no Qt, no
D-Bus library), on the test's Xvfb, and worked as the end-to-end tests work
the programs of the build tree (xcard.py):
- the open card shows picture 8 on top, and the slider switches;
- the locked card unlocks with the word, and stays locked on a near miss.
In the Debian 13 root with libdbus and the AT-SPI bus added, the accessibility
bus (the test's own, assistive.py) finds the window, the slider by its name
and the password field as a password field. And with QT_QPA_PLATFORM=wayland,
as some Wayland desktops set it, the cards come up all the same.

Each program runs in a mount namespace of its own (unshare), chrooted into
the root, with the machine's /tmp over the root's: the X server's socket, the
session and accessibility buses' sockets and the unpacked program are all
there. The root itself is never written.

Needs root (mmdebstrap, unshare, chroot); exits 77 (skipped) without it.
"""

import os
import shlex
import subprocess
import sys
import tarfile
import tempfile
import unittest
from pathlib import Path

import assistive
import xcard

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from test_gate import check_locked  # noqa: E402

BUILD = Path(os.environ.get("FESTCARD_PORTABLE_BUILD", ""))
WORD = os.environ.get("FESTCARD_UNLOCK_WORD", "")
HERE = Path(__file__).resolve().parent
SKIP = 77

# (name, suite, extra packages, whether the card is reached on the accessibility
# bus, more of its environment)
ROOTS = [
    ("Debian 12", "bookworm", [], False, {}),
    ("Debian 13", "trixie", [], False, {}),
    ("Debian unstable", "sid", [], False, {}),
    ("Debian 13 with libdbus and the AT-SPI bus", "trixie", ["libdbus-1-3", "at-spi2-core"], True, {}),
    # As a desktop that asks Qt programs for Wayland: the card comes up
    # through XWayland all the same (platform/carriedplatform.h).
    ("Debian 12 with QT_QPA_PLATFORM=wayland", "bookworm", [], False, {"QT_QPA_PLATFORM": "wayland"}),
]

_roots = {}


def root_of(suite, packages):
    key = (suite, tuple(packages))
    if key not in _roots:
        result = subprocess.run([str(HERE / "debian_root.sh"), suite, *packages], capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"no {suite} root: {result.stderr}")
        print(result.stderr.strip(), file=sys.stderr)
        _roots[key] = result.stdout.strip()
    return _roots[key]


class Unpacked:
    """The two tarballs, unpacked under /tmp."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="festcard-portable-", dir="/tmp")
        os.chmod(self.folder, 0o755)
        self.programs = {}
        for program in xcard.PROGRAMS:
            with tarfile.open(BUILD / "portable" / f"{program}-linux-x86_64.tar.gz") as tar:
                tar.extractall(self.folder)
            self.programs[program] = Path(self.folder) / f"{program}-linux-x86_64" / program
            # Unpacked now: newer than the pictures, as a build would be.
            os.utime(self.programs[program])

    def starter(self, program, root):
        """A script that starts the program inside the root, as the same process."""
        inside = " && ".join([f"mount --bind /tmp {shlex.quote(root)}/tmp",
                              f"exec chroot {shlex.quote(root)} {shlex.quote(str(self.programs[program]))}"])
        script = Path(self.folder) / f"{program}-in-{Path(root).name}"
        # mount and chroot are in the sbin folders, which a user's PATH need not name.
        script.write_text("#!/bin/sh\nPATH=$PATH:/usr/sbin:/sbin\n"
                          f"exec unshare --mount --propagation private sh -c {shlex.quote(inside)}\n")
        script.chmod(0o755)
        return str(script)


class RootTest(xcard.CardTestCase):
    @classmethod
    def setUpClass(cls):
        cls.unpacked = Unpacked()
        xcard.PROGRAMS.update((program, str(path)) for program, path in cls.unpacked.programs.items())
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        subprocess.run(["rm", "-rf", cls.unpacked.folder], check=True)

    def start_in(self, program, suite, packages, accessible, environment):
        xcard.PROGRAMS[program] = self.unpacked.starter(program, root_of(suite, packages))
        return self.start(program, accessible=accessible, extra_env=environment)


def make_test(suite, packages, accessible, environment):
    def test(self):
        card = self.start_in("festcard-open", suite, packages, accessible, environment)
        card.wait_for_state("the start", picture=8, slider=1)
        card.click_track("right")
        card.wait_for_state("a click beside the thumb", picture=3, slider=3)
        card.server.key("End")
        card.wait_for_state("End", picture=8, slider=8)
        if accessible:
            pyatspi = assistive.pyatspi
            self.assertEqual(card.frame.name, xcard.CAPTION)
            assistive.child(card.frame, pyatspi.ROLE_SLIDER, "Вибір картинки")
        card.stop()

        near_miss = xcard.near_misses(WORD, typed=True)[0]
        for typed, unlocks in ((near_miss, False), (WORD, True)):
            card = self.start_in("festcard-locked", suite, packages, accessible, environment)
            card.wait_for_state("the start", picture=0, slider=1, field=0)
            if accessible:
                field = assistive.child(card.frame, assistive.pyatspi.ROLE_PASSWORD_TEXT)
                self.assertEqual(field.name, "Пароль")
            card.click_field()
            card.server.type(typed)
            card.wait_for_state(f"{typed!r} typed", picture=0, slider=1, field=len(typed))
            if unlocks:
                card.click_track("right")
                card.wait_for_state("a click beside the thumb", picture=3, slider=3, field=len(typed))
            else:
                check_locked(card)
            card.stop()
    return test


xcard.add_table(RootTest, ROOTS, make_test)


if __name__ == "__main__":
    if os.geteuid() != 0:
        print("skipped: making and entering the roots needs root")
        sys.exit(SKIP)
    if not WORD or not (BUILD / "portable").is_dir():
        sys.exit("FESTCARD_PORTABLE_BUILD must name the portable build, FESTCARD_UNLOCK_WORD its word")
    unittest.main(verbosity=2)
