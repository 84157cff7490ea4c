#!/usr/bin/env python3
"""Start-up of two builds of the cards, measured in turns by festcard-bench's
own children, so that both see the same machine.

Usage: side_by_side.py BENCH-FOLDER-A BENCH-FOLDER-B [ROUNDS]

Each BENCH-FOLDER holds a build's festcard-bench and festcard-bench-locked
(build/bench, build-portable/bench). Each round starts, one after the other,
the first-frame and floor children of the open and the locked card from A
and then from B, each a fresh process, back to back, as festcard-bench does.
Prints, for each build, the median of its first_frame_ms, floor_ms and
rss_kib for each card, and B's first_frame over A's: figures, never verdicts.
The display is the caller's (QT_QPA_PLATFORM as for festcard-bench).
"""

import statistics
import subprocess
import sys
import time
from pathlib import Path

CHILDREN = [("festcard-bench", "first-frame", "first_frame"), ("festcard-bench", "floor", "floor"),
            ("festcard-bench-locked", "first-frame", "first_frame_locked"),
            ("festcard-bench-locked", "floor", "floor_locked")]


def run_child(program, child):
    """(ms from the start of the process to its first frame, its resident KiB)."""
    started = time.monotonic_ns()
    out = subprocess.run([str(program), "--child", child], capture_output=True, text=True, check=True).stdout
    values = dict((name, float(value)) for name, value in (line.split() for line in out.splitlines() if line))
    return (values["frame_ns"] - started) / 1e6, values["rss_kib"]


def main():
    folders = [Path(sys.argv[1]), Path(sys.argv[2])]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    samples = {(folder, name): ([], []) for folder in folders for _, _, name in CHILDREN}
    for _ in range(rounds):
        for program, child, name in CHILDREN:
            for folder in folders:
                ms, kib = run_child(folder / program, child)
                samples[folder, name][0].append(ms)
                samples[folder, name][1].append(kib)
    for folder in folders:
        for _, _, name in CHILDREN:
            times, sizes = samples[folder, name]
            print(f"{folder} {name}_ms {statistics.median(times):.1f}")
            print(f"{folder} {name}_rss_mib {statistics.median(sizes) / 1024:.2f}")
    for _, _, name in CHILDREN:
        a, b = (statistics.median(samples[folder, name][0]) for folder in folders)
        print(f"{name}_b_over_a {b / a:.2f}")


if __name__ == "__main__":
    main()
