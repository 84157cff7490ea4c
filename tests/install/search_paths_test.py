#!/usr/bin/env python3
"""No program or library that the build makes has a search path a stranger can fill.

Usage: search_paths_test.py LIST [FOLDER...]

LIST names every program and shared library of the build, one a line (the
build writes it); each FOLDER is searched for ELF files as well (another
build's output). Each is held to the rule of search_paths.py: no empty,
relative or needless RPATH or RUNPATH entry.
"""

import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from checks import problem, verdict  # noqa: E402
from search_paths import is_elf, search_path_problems  # noqa: E402


def main():
    files = [Path(line) for line in Path(sys.argv[1]).read_text().splitlines() if line]
    for folder in sys.argv[2:]:
        files += sorted(path for path in Path(folder).rglob("*") if path.is_file() and is_elf(path))
    for path in files:
        if not path.exists():
            problem(f"{path}: not built")
            continue
        for text in search_path_problems(path):
            problem(text)
    return verdict(f"{len(files)} programs and libraries, none with an empty, relative or needless search path")


if __name__ == "__main__":
    sys.exit(main())
