#!/usr/bin/env python3
"""No DLL planted beside a card is loaded. For every DLL a card's .exe
imports or loads (its import table, and the DLLs it delay-loads, as its link
map names them) that is not on Windows' KnownDLLs list, a DLL of that name that
marks its loading (planted.c) is put beside the .exe, alone in its folder; Wine is told to take each of them
native first, as Windows' own search order would (WINEDLLOVERRIDES=NAME=n,b).
The card still works, the locked one opening on its word, and no mark is
made, nor does Wine's log show any module taken from the card's folder but
the .exe.

The KnownDLLs are left out: Windows takes them from System32 only, whatever
the search order, but Wine 8 does not keep to that list (a msvcrt.dll
planted beside the card is loaded by Wine), so what it would show of them
is Wine's own. So are the planted DLLs that Wine's own DLLs load from the
folder for a yardstick (systemonly.c): a program with the cards' manifest
that limits the search to System32 first thing, as they do, and shows a
window with a trackbar: Wine 8's user32 takes version.dll so (on Windows the
KnownDLLs take what they import from System32). And Wine's own comctl32
takes uxtheme.dll from the card's folder when the card's first window comes
up, searching the folder first whatever the program asked for; for it the
test asks that the card's own load of it came from System32 all the same,
which it does only while the card's search is limited.

FESTCARD_MINGW_CC names the MinGW-w64 C compiler that builds the planted DLLs.
"""

import os
import re
import subprocess
import unittest
from pathlib import Path

import winecard
from windows_dlls import KNOWN_DLLS, imported_dlls

HERE = Path(__file__).resolve().parent
MANIFEST = HERE.parent.parent / "resources" / "festcard.manifest"
# Planted DLLs that Wine 8's own DLLs load from the card's folder, measured
# under Wine 8.0, beside which the card's own load must come from System32.
WINE_TAKES_ALSO = {"uxtheme"}
SYSTEM32 = "c:\\windows\\system32\\"
WORD = winecard.unlock_word()


def imported_functions(exe):
    """{DLL name (lower case, no .dll): [function names]} of the .exe's import table."""
    headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(exe)], capture_output=True, text=True,
                             check=True).stdout
    functions, current = {}, None
    for line in headers.splitlines():
        found = re.match(r"\s+DLL Name: (\S+)", line)
        if found:
            current = functions.setdefault(found.group(1).lower().removesuffix(".dll"), [])
        elif current is not None and (entry := re.match(r"^\t[0-9a-f]+\s+\d+\s+(\S+)$", line)):
            current.append(entry.group(1))
    return functions


def build(source, output, *arguments):
    subprocess.run([os.environ["FESTCARD_MINGW_CC"], "-O2", "-o", str(output), str(HERE / source), *arguments],
                   check=True)


def plant(folder, name, functions):
    """Builds the marking DLL NAME.dll into folder, exporting functions."""
    definition = folder.parent / f"{name}.def"
    definition.write_text(f"LIBRARY {name}.dll\nEXPORTS\n" +
                          "".join(f"{function}=planted_stub\n" for function in functions))
    build("planted.c", folder / f"{name}.dll", "-shared", str(definition))
    definition.unlink()


class PlantedDllTest(winecard.WineCardTestCase):
    def delay_loaded(self, program):
        """The names of the DLLs the .exe delay-loads: the delay import
        libraries its link map took members of (cmake/windows_dll_search.cmake)."""
        link_map = (winecard.WINDOWS_BUILD / "app" / f"{program}.map").read_text()
        return set(re.findall(r"/delay-load/lib([\w-]+)\.a\(", link_map))

    def taken_by_wine(self, folder, overrides):
        """The planted DLLs that Wine's own DLLs load from the folder for the yardstick."""
        yardstick = folder / "systemonly.exe"
        script = folder.parent / "systemonly.rc"
        script.write_text(f'1 24 "{MANIFEST}"\n')
        manifest = script.with_suffix(".o")
        windres = re.sub(r"gcc(-posix)?$", "windres", os.environ["FESTCARD_MINGW_CC"])
        subprocess.run([windres, "-O", "coff", "-o", str(manifest), str(script)], check=True)
        build("systemonly.c", yardstick, "-mwindows", str(manifest), "-lcomctl32", "-luser32", "-lgdi32")
        env = self.server.env(WINEDLLOVERRIDES=overrides, WINEDEBUG="+loaddll")
        env.pop("QT_QPA_PLATFORM", None)
        log = subprocess.run([str(winecard.WINE_SH), str(self.prefix.path), "--", str(yardstick)], env=env,
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120).stderr
        self.prefix.wait()
        for made in (yardstick, script, manifest):
            made.unlink()
        return sorted({m.rpartition("\\")[2].lower().removesuffix(".dll")
                       for m in winecard.loaded_modules(log.splitlines()) if folder.name in m} - {"systemonly.exe"})

    def check_program(self, program):
        exe = winecard.executable(program)
        functions = imported_functions(exe)
        names = sorted((set(imported_dlls(exe)) | self.delay_loaded(program)) - KNOWN_DLLS)
        folder = self.prefix.alone(program).parent
        for name in names:
            plant(folder, name, functions.get(name, []))
        overrides = ",".join(names) + "=n,b;mscoree,mshtml="
        wines_own = self.taken_by_wine(folder, overrides)
        for name in wines_own:
            (folder / f"{name}.dll").unlink()
            (folder / f"{name}.dll.loaded").unlink(missing_ok=True)
        names = [name for name in names if name not in wines_own]
        marks = lambda: sorted(path.name for path in folder.glob("*.loaded"))  # noqa: E731
        overrides = ",".join(names) + "=n,b;mscoree,mshtml="
        card = self.start(program, extra_env={"WINEDLLOVERRIDES": overrides, "WINEDEBUG": "+pid,+loaddll"})
        try:
            self.use(program, card)
        except AssertionError as failure:
            raise AssertionError(f"{failure}\nmarks made: {marks()}") from failure
        loaded = winecard.loaded_modules(winecard.card_process_log(card.log()))
        taken = [m for m in loaded if winecard.DESKTOP_FOLDERS[program] in m and not m.lower().endswith(".exe")]
        for name in sorted(WINE_TAKES_ALSO):
            wines = [m for m in taken if m.lower().endswith(f"\\{name}.dll")]
            if wines:
                self.assertIn(SYSTEM32 + name + ".dll", [m.lower() for m in loaded],
                              f"{name}.dll was taken from the card's folder, and the card's own load did not come "
                              "from System32")
                taken = [m for m in taken if m not in wines]
                (folder / f"{name}.dll.loaded").unlink(missing_ok=True)
                wines_own.append(f"{name} (by Wine's comctl32; the card's own from System32)")
        self.assertEqual(taken, [], "modules loaded from the card's folder, of all the card loaded, in order: " +
                         ", ".join(m.rpartition("\\")[2] for m in loaded))
        self.assertEqual(marks(), [], f"planted DLLs loaded, of the {len(names)} planted: {', '.join(names)}")
        kept_out = [name for name in names if not any(own.startswith(name + " ") for own in wines_own)]
        print(f"{program}: none of these {len(kept_out)} planted DLLs loaded: {', '.join(kept_out)}; "
              f"taken by Wine's own DLLs, not the card: {', '.join(wines_own) or 'none'}")

    def use(self, program, card):
        """The card works: the open one switches, the locked one opens on its word."""
        if program == "festcard-open":
            card.wait_for_state("the start, DLLs planted", picture=8, slider=1)
            card.server.key("Right")
            card.wait_for_state("Right", picture=2, slider=2)
        else:
            card.wait_for_state("the start, DLLs planted", picture=0, slider=1, field=0)
            card.click_field()
            card.server.type(WORD)
            card.server.key("Tab", "Right")
            card.wait_for_state("the word typed, then Right", picture=2, slider=2, field=len(WORD))

    def test_open_card(self):
        self.check_program("festcard-open")

    def test_locked_card(self):
        self.check_program("festcard-locked")


if __name__ == "__main__":
    unittest.main(verbosity=2)
