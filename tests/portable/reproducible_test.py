#!/usr/bin/env python3
"""The same tree builds the same portable tarball: a second portable build,
in another folder and later, against the same Qt and with the same settings,
gives the open card's tarball byte for byte the same as the first's. (The
locked card's unlock word is salted afresh by each build, so its program
differs in the salt and the hash.)

Usage: reproducible_test.py PORTABLE-BUILD-DIR SOURCE-DIR SECOND-BUILD-DIR

The second build is given the date the first one's tarball entries carry,
as SOURCE_DATE_EPOCH (tools/build.sh gives the first one its date).
"""

import os
import re
import shutil
import subprocess
import sys
import tarfile
from pathlib import Path

SETTINGS = ("CMAKE_PREFIX_PATH", "UnlockWord", "CardCaption", "CardPictures")
TARBALL = "portable/festcard-open-linux-x86_64.tar.gz"


def main():
    first, source, second = (Path(arg) for arg in sys.argv[1:4])
    cache = (first / "CMakeCache.txt").read_text(encoding="utf-8")
    definitions = []
    for name in SETTINGS:
        match = re.search(rf"^{name}:[A-Z]+=(.*)$", cache, re.MULTILINE)
        if match:
            definitions.append(f"-D{name}={match.group(1)}")
    shutil.rmtree(second, ignore_errors=True)
    with tarfile.open(first / TARBALL) as tar:
        date = tar.next().mtime
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(date))
    subprocess.run(["cmake", "--preset", "portable", "-B", str(second), *definitions], cwd=source, check=True,
                   stdout=subprocess.DEVNULL, env=env)
    jobs = str(max(1, min(4, (os.cpu_count() or 2) // 2)))
    subprocess.run(["cmake", "--build", str(second), "-j", jobs, "--target", "festcard_portable_tarballs"],
                   check=True, stdout=subprocess.DEVNULL, env=env)
    if (first / TARBALL).read_bytes() != (second / TARBALL).read_bytes():
        print(f"FAIL: {TARBALL} differs between {first} and {second}")
        return 1
    shutil.rmtree(second)
    print(f"{TARBALL}: the same bytes from a second build")
    return 0


if __name__ == "__main__":
    sys.exit(main())
