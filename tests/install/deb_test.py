#!/usr/bin/env python3
"""`cpack -G DEB` makes one clean Debian package per program.

Usage: deb_test.py BUILD-DIR

Runs cpack on the build tree's CPackConfig.cmake into a temporary directory
and checks, for festcard-open and festcard-locked:
- there is exactly one package per program, named NAME_VERSION_ARCH.deb;
- its programs and plugins carry no search path of their own (search_paths.py);
- its files (dpkg-deb -c) are exactly that program's component, owned by
  root, with 0755 folders and programs and 0644 other files;
- its control fields: package name, version, section, homepage, maintainer,
  a synopsis and long description, and dependencies computed by
  dpkg-shlibdeps (libc6 and Qt Widgets among them), and, with the Wayland
  title bar plugin, the exact Qt Wayland it was built against;
- lintian reports no error (E:) on it, and no missing hardening (the
  hardening-* tags: bind now, fortified functions, PIE, stack protector)
  unless FESTCARD_HARDENED is 0 (a build without the hardening flags).
  Its other warnings are printed.

Exits 77 (skipped) when cpack, dpkg-deb, dpkg-shlibdeps or lintian is
missing; tools/build.sh installs them for the tests.
"""

import os
import re
import shutil
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from checks import SKIP, problem, run, verdict  # noqa: E402
from search_paths import is_elf, search_path_problems  # noqa: E402
from installed_files import PROGRAMS, files_of  # noqa: E402

VERSION = "1.0.0-1"


def check_contents(deb, program):
    listing = run(["dpkg-deb", "-c", str(deb)], check=True).stdout
    files, dirs = set(), set()
    for line in listing.splitlines():
        fields = line.split(None, 5)
        mode, owner, path = fields[0], fields[1], fields[5].split(" -> ")[0]
        path = path.removeprefix("./").rstrip("/")
        if not path:
            continue
        if owner != "root/root":
            problem(f"{deb.name}: {path} is owned by {owner}")
        if mode.startswith("d"):
            dirs.add(path)
            if mode != "drwxr-xr-x":
                problem(f"{deb.name}: folder {path} has mode {mode}")
            continue
        files.add(path)
        want = "-rwxr-xr-x" if path.startswith("usr/bin/") else "-rw-r--r--"
        if mode != want:
            problem(f"{deb.name}: {path} has mode {mode}, expected {want}")

    expected = {f"usr/{path}" for path in files_of(program)}
    for path in sorted(expected - files):
        problem(f"{deb.name}: missing {path}")
    for path in sorted(files - expected):
        problem(f"{deb.name}: carries {path}, which is not {program}'s")
    for path in sorted(files):
        parent = path.rpartition("/")[0]
        if parent and parent not in dirs:
            problem(f"{deb.name}: no folder entry for {parent}")
    print(f"{deb.name}: {len(files)} files in {len(dirs)} folders")


def check_search_paths(deb):
    """The packaged programs and plugins find their libraries where the system
    keeps them: no search path of their own (search_paths.py)."""
    with tempfile.TemporaryDirectory() as root:
        run(["dpkg-deb", "-x", str(deb), root], check=True)
        elves = sorted(path for path in Path(root).rglob("*") if path.is_file() and is_elf(path))
        for elf in elves:
            for text in search_path_problems(elf, root):
                problem(f"{deb.name}: {text.removeprefix(root)}")
        if not elves:
            problem(f"{deb.name}: carries no program")


def check_control(deb, program):
    def field(name):
        return run(["dpkg-deb", "-f", str(deb), name], check=True).stdout.strip()

    want = {"Package": program, "Version": VERSION, "Section": "graphics"}
    for name, value in want.items():
        if field(name) != value:
            problem(f"{deb.name}: {name} is {field(name)!r}, expected {value!r}")
    if not re.fullmatch(r"[^<>]+ <[^<>@\s]+@[^<>@\s]+>", field("Maintainer")):
        problem(f"{deb.name}: Maintainer {field('Maintainer')!r} is not 'Name <address>'")
    if not field("Homepage").startswith("https://"):
        problem(f"{deb.name}: Homepage {field('Homepage')!r}")
    description = field("Description").splitlines()
    if len(description) < 2 or not description[0] or "greeting card" not in description[0]:
        problem(f"{deb.name}: Description has no synopsis and long description: {description}")
    depends = {d.strip().split(" ")[0] for d in field("Depends").split(",") if d.strip()}
    for package in ("libc6", "libqt6core6", "libqt6widgets6"):
        if package not in depends:
            problem(f"{deb.name}: Depends {sorted(depends)} lacks {package} (dpkg-shlibdeps did not run?)")
    # The Wayland title bar plugin's exact Qt Wayland (FESTCARD_TITLE_BAR_DEPENDS,
    # "|"-separated, from CTest; empty in a build without the plugin).
    declared = {d.strip() for d in field("Depends").split(",")}
    for pin in filter(None, os.environ.get("FESTCARD_TITLE_BAR_DEPENDS", "").split("|")):
        if pin not in declared:
            problem(f"{deb.name}: Depends lacks {pin}, the exact version the title bar plugin was built against")
    print(f"{deb.name}: Depends: {field('Depends')}")


def check_lintian(deb):
    result = run(["lintian", "--tag-display-limit", "0", "--display-info", str(deb)])
    tags = [line for line in result.stdout.splitlines() if re.match(r"[EWIPXCON]: ", line)]
    print(f"lintian {deb.name}:")
    for line in tags:
        print("  " + line)
    if not tags:
        print("  no tags")
    # The programs are built with Debian's usual hardening flags, unless the
    # build goes without them (FESTCARD_HARDENED=0: sanitizers, or turned off).
    if os.environ.get("FESTCARD_HARDENED", "1") == "1":
        for line in tags:
            if ": hardening-" in line:
                problem(f"lintian {deb.name}: {line}")
    # Exit 2 is lintian's report of errors (its --fail-on default), 1 a failure of its own.
    errors = [line for line in tags if line.startswith("E: ")]
    if errors or result.returncode != 0:
        stderr = "\n".join(line for line in result.stderr.splitlines() if "root privileges" not in line)
        problem(f"lintian {deb.name}: {len(errors)} errors (exit {result.returncode}) {stderr}".strip())


def main():
    build = Path(sys.argv[1])
    missing = [tool for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps", "lintian") if not shutil.which(tool)]
    if missing:
        print("skipped: not installed: " + ", ".join(missing) + " (tools/build.sh test installs them)")
        return SKIP

    with tempfile.TemporaryDirectory() as out:
        result = run(["cpack", "-G", "DEB", "--config", str(build / "CPackConfig.cmake"), "-B", out])
        print(result.stdout.strip())
        if result.returncode != 0:
            print(result.stderr)
            return 1
        debs = sorted(Path(out).glob("*.deb"))
        names = sorted(deb.name.rpartition("_")[0] for deb in debs)
        want = sorted(f"{program}_{VERSION}" for program in PROGRAMS)
        if names != want:
            problem(f"packages {[d.name for d in debs]}, expected one for each of {want}")
        for program in PROGRAMS:
            for deb in debs:
                if deb.name.startswith(f"{program}_{VERSION}_"):
                    check_contents(deb, program)
                    check_search_paths(deb)
                    check_control(deb, program)
                    check_lintian(deb)

    return verdict("both packages are complete and lintian finds no errors")


if __name__ == "__main__":
    sys.exit(main())
