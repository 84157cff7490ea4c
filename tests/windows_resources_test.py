#!/usr/bin/env python3
"""The Windows resource script of each program compiles, and carries the icon
group MAINICON at every size of its icon and a manifest with both requests.

Usage: windows_resources_test.py WINDRES RESOURCES-DIR
"""

import struct
import subprocess
import sys
import tempfile
from pathlib import Path

RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24
SIZES = {
    "festcard-open": [256, 128, 64, 48, 40, 32, 24, 20, 16],
    "festcard-locked": [256, 128, 64, 48, 40, 32, 24, 20, 16],
}


def name_or_id(data, at):
    """A resource type or name in a .res header: (value, next offset)."""
    if struct.unpack_from("<H", data, at)[0] == 0xFFFF:
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    end = at
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


def resources(data):
    """Every resource in a .res file: {(type, name): bytes}."""
    found, at = {}, 0
    while at + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, at)
        kind, pos = name_or_id(data, at + 8)
        name, pos = name_or_id(data, pos)
        if size:
            found[(kind, name)] = data[at + header : at + header + size]
        at = (at + header + size + 3) & ~3
    return found


def check(windres, resources_dir, program):
    with tempfile.TemporaryDirectory() as out:
        res = Path(out) / f"{program}.res"
        # The host's gcc preprocesses: a MinGW gcc need not be installed.
        preprocessor = ["--preprocessor=gcc"] + [f"--preprocessor-arg={arg}" for arg in ("-E", "-xc", "-DRC_INVOKED")]
        subprocess.run([windres, *preprocessor, "-O", "res", str(resources_dir / f"{program}.rc"), str(res)], check=True, cwd=resources_dir)
        found = resources(res.read_bytes())

    group = found.get((RT_GROUP_ICON, "MAINICON"))
    assert group, f"{program}: no icon group MAINICON"
    count = struct.unpack_from("<H", group, 4)[0]
    sizes = []
    for i in range(count):
        width, height, _, _, planes, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        sizes.append(width or 256)
        assert (width or 256) == (height or 256) and bits == 32, f"{program}: entry {i} is {width}x{height}, {bits} bits"
        assert (RT_ICON, icon_id) in found and len(found[(RT_ICON, icon_id)]) == size, f"{program}: icon {icon_id} missing"
    assert sizes == SIZES[program], f"{program}: MAINICON has sizes {sizes}"

    manifest = found.get((RT_MANIFEST, 1), b"").decode("utf-8")
    assert 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' in manifest, f"{program}: no common controls 6.0.0.0"
    assert 'level="asInvoker"' in manifest, f"{program}: no asInvoker"
    manifests = [key for key in found if key[0] == RT_MANIFEST]
    assert manifests == [(RT_MANIFEST, 1)], f"{program}: manifests {manifests}"
    print(f"{program}: MAINICON {sizes}, manifest with common controls 6.0.0.0 and asInvoker")


def main():
    windres, resources_dir = sys.argv[1], Path(sys.argv[2]).resolve()
    for program in SIZES:
        check(windres, resources_dir, program)


if __name__ == "__main__":
    main()
