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
is Wine's own. So are the DLLs that Wine's own DLLs take from the folder,
which Windows takes from System32 with the KnownDLLs that import them: the
ones a program importing only kernel32, user32 and gdi32 (systemonly.c)
loads from the same folder with the same DLLs planted (Wine 8's user32
imports version.dll).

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
        """The planted DLLs that Wine's own DLLs load from the folder for a
        program that imports only kernel32, user32 and gdi32."""
        yardstick = folder / "systemonly.exe"
        build("systemonly.c", yardstick, "-mconsole", "-luser32", "-lgdi32")
        env = self.server.env(WINEDLLOVERRIDES=overrides, WINEDEBUG="+loaddll")
        env.pop("QT_QPA_PLATFORM", None)
        log = subprocess.run([str(winecard.WINE_SH), str(self.prefix.path), "--", str(yardstick)], env=env,
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120).stderr
        self.prefix.wait()
        yardstick.unlink()
        taken = {m.lower().rpartition("\\")[2].removesuffix(".dll") for m in winecard.loaded_modules(log.splitlines())
                 if folder.name in m}
        return sorted(taken - {"systemonly.exe"})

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
        card = self.start(program, extra_env={"WINEDLLOVERRIDES": overrides, "WINEDEBUG": "+pid,+loaddll"})
        try:
            self.use(program, card)
        except AssertionError as failure:
            raise AssertionError(f"{failure}\nmarks made: {marks()}") from failure
        loaded = winecard.loaded_modules(winecard.card_process_log(card.log()))
        taken = [m for m in loaded if winecard.DESKTOP_FOLDERS[program] in m and not m.lower().endswith(".exe")]
        self.assertEqual(taken, [], "modules loaded from the card's folder, of all the card loaded, in order: " +
                         ", ".join(m.rpartition("\\")[2] for m in loaded))
        self.assertEqual(marks(), [], f"planted DLLs loaded, of the {len(names)} planted: {', '.join(names)}")
        print(f"{program}: none of the {len(names)} planted DLLs loaded: {', '.join(names)}; "
              f"left out, as Wine's own DLLs load them for any program: {', '.join(wines_own) or 'none'}")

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
