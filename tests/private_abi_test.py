#!/usr/bin/env python3
"""The programs import no symbol of Qt's private API: none of Qt Wayland's
client library (the Wayland title bar's, which is a plugin of its own) and
none of any Qt library's private interface (symbol version Qt_6_PRIVATE_API).

The check first finds such symbols where they are known to be, in the title
bar plugin (when the build makes it), then looks in each program.

Usage: private_abi_test.py PLUGIN-OR-EMPTY PROGRAM...
"""

import subprocess
import sys


def private_imports(binary):
    """The names of the private Qt symbols binary imports (nm -D, demangled)."""
    listing = subprocess.run(["nm", "-D", "--undefined-only", "--demangle", "--with-symbol-versions", binary],
                             capture_output=True, text=True, check=True).stdout
    return [line.split(None, 1)[-1] for line in listing.splitlines()
            if "QtWaylandClient::" in line or "Qt_6_PRIVATE_API" in line]


def main():
    plugin, programs = sys.argv[1], sys.argv[2:]
    if plugin:
        found = private_imports(plugin)
        if not found:
            print(f"FAIL: the check finds no private Qt symbol in the title bar plugin {plugin}")
            return 1
        print(f"the title bar plugin imports {len(found)} private Qt symbols, e.g. {found[0]}")
    else:
        print("no title bar plugin in this build: the check is not first tried on it")
    failed = False
    for program in programs:
        found = private_imports(program)
        print(f"{program}: {len(found)} private Qt symbols imported")
        for name in found:
            print(f"  {name}")
        failed = failed or bool(found)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
