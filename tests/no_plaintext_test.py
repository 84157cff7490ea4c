#!/usr/bin/env python3
"""The locked card must not carry its unlock word in any readable form.

Usage: no_plaintext_test.py WORD BUILD-DIR PROGRAM

Looks for the word as UTF-8, UTF-16 (both byte orders) and UTF-32 in the built
program (its embedded window description and debug information included) and
in everything `cmake --install` puts in place.
"""

import subprocess
import sys
import tempfile
from pathlib import Path


def encodings(word):
    return {name: word.encode(name) for name in ("utf-8", "utf-16-le", "utf-16-be", "utf-32-le")}


def findings(path, word):
    data = path.read_bytes()
    return [f"{path.name}: {name}" for name, needle in encodings(word).items() if needle in data]


def main():
    word, build, program = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])

    # The scan itself works: the build tree keeps the word it was given.
    if not findings(build / "CMakeCache.txt", word):
        sys.exit("the scan does not find the word where it is known to be")

    found = findings(program, word)
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run(["cmake", "--install", str(build), "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        installed = [p for p in Path(prefix).rglob("*") if p.is_file()]
        if not any(p.name == program.name for p in installed):
            sys.exit(f"{program.name} was not installed")
        for path in installed:
            found += findings(path, word)

    if found:
        sys.exit("the unlock word is readable in: " + ", ".join(found))
    print(f"no form of the word in {program.name} or the {len(installed)} installed files")


if __name__ == "__main__":
    main()
