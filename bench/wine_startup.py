#!/usr/bin/python3
"""Start-up of the Windows programs under Wine, side by side in one run: the
time from starting Wine's loader to the first paint of the window, for a
card's .exe with its DLLs in its folder (the build before the single .exe),
the single .exe alone in a folder of its own, and Wine's Notepad, taken in
turns, ROUNDS times each, on one Xvfb with one Wine prefix made for the run.

Usage: wine_startup.py FOLDER-EXE SINGLE-EXE [ROUNDS]

A card counts as painted once its picture pane shows picture 8 (many
colours in its middle), Notepad once its window is mapped with its menu
drawn. Each screenshot takes some 20 to 60 ms, which bounds how finely the
time is read; the figures are medians, and the ratios are over the folder
build. It prints figures and asserts nothing.
"""

import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "e2e"))
sys.path.insert(0, str(HERE.parent / "tests" / "windows"))

import xcard  # noqa: E402
import winecard  # noqa: E402


def window_of(server, title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], env=server.env(),
                           capture_output=True, text=True).stdout.split()
    return found[0] if found else None


def colours(server, window, box):
    """How many colours the box (x, y, width, height) of the window shows."""
    x, y, width, height = box
    shot = subprocess.run(["import", "-silent", "-window", window, "-crop", f"{width}x{height}+{x}+{y}", "-depth",
                           "8", "rgb:-"], env=server.env(), capture_output=True).stdout
    return len({shot[at:at + 3] for at in range(0, len(shot) - 2, 3)})


def launch_to_paint(server, prefix, program, title, box, enough):
    env = server.env()
    env.pop("QT_QPA_PLATFORM", None)
    started = time.monotonic()
    process = subprocess.Popen([str(winecard.WINE_SH), str(prefix.path), "--", str(program)], env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while True:
            window = window_of(server, title)
            if window and colours(server, window, box) >= enough:
                return time.monotonic() - started
            if process.poll() is not None:
                raise RuntimeError(f"{program} ended with {process.returncode} before its first paint")
    finally:
        process.kill()
        process.wait()
        prefix.wait()


def main():
    folder_exe, single_exe = Path(sys.argv[1]), Path(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    work = Path(tempfile.mkdtemp(prefix="festcard-wine-bench-"))
    server = xcard.XServer().start()
    try:
        prefix = winecard.WinePrefix(work / "prefix").make(server)
        alone = work / "prefix" / "drive_c" / "users" / "bench" / "листівка від Олі"
        alone.mkdir(parents=True)
        shutil.copy2(single_exe, alone)
        caption = "Зі святом!"
        picture = (300, 200, 40, 40)
        candidates = {
            "folder build": (folder_exe, caption, picture, 50),
            "single .exe": (alone / single_exe.name, caption, picture, 50),
            "Notepad": ("notepad", "Untitled - Notepad", (0, 0, 120, 20), 2),
        }
        times = {name: [] for name in candidates}
        launch_to_paint(server, prefix, *candidates["Notepad"])  # Wine's own first start, not counted
        for _ in range(rounds):
            for name, candidate in candidates.items():
                times[name].append(launch_to_paint(server, prefix, *candidate))
        base = statistics.median(times["folder build"])
        for name, seen in times.items():
            median = statistics.median(seen)
            print(f"{name}: median {median * 1000:.0f} ms of {len(seen)} "
                  f"({', '.join(f'{t * 1000:.0f}' for t in seen)}), {median / base:.2f} of the folder build")
        prefix.stop()
    finally:
        server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
