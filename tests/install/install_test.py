#!/usr/bin/env python3
"""`cmake --install` puts both programs and their desktop files in place.

Usage: install_test.py BUILD-DIR SOURCE-DIR

Installs the build tree with DESTDIR into a temporary directory (prefix /usr,
as the Debian packages do) and checks:
- the installed files are exactly the expected ones, nothing missing or extra;
- the programs are executable, every PNG icon has the size of its folder,
  the scalable icons are the full artwork;
- both desktop entries pass desktop-file-validate and carry the name, the
  comments, the icon, the command and the window class of their program;
- both AppStream files pass `appstreamcli validate --no-net` (warnings fail,
  pedantic notes pass), and `appstreamcli validate-tree` on the whole tree;
- each metainfo file names its own desktop entry and binary;
- the installed programs and plugins carry no search path of their own
  (search_paths.py).

Exits 77 (skipped) when desktop-file-validate or appstreamcli is missing;
tools/build.sh installs both for the tests.
"""

import configparser
import os
import shutil
import struct
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from checks import SKIP, problem, run, verdict  # noqa: E402
from search_paths import is_elf, search_path_problems  # noqa: E402
from installed_files import ICON_SIZES, PROGRAMS, all_files, desktop_id  # noqa: E402



def png_size(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    return width, height, depth, colour


def check_files(usr, source):
    installed = {p.relative_to(usr).as_posix() for p in usr.rglob("*") if p.is_file() or p.is_symlink()}
    stray = sorted(p.relative_to(usr.parent).as_posix() for p in usr.parent.rglob("*")
                   if (p.is_file() or p.is_symlink()) and usr not in p.parents)
    expected = all_files()
    for path in sorted(expected - installed):
        problem(f"not installed: {path}")
    for path in sorted(installed - expected):
        problem(f"installed but not expected: {path}")
    for path in stray:
        problem(f"installed outside the prefix: {path}")
    print(f"{len(installed)} files installed under the prefix")

    for program in PROGRAMS:
        binary = usr / "bin" / program
        if binary.is_file() and not os.access(binary, os.X_OK):
            problem(f"bin/{program} is not executable")
        for size in ICON_SIZES:
            png = usr / f"share/icons/hicolor/{size}x{size}/apps/{program}.png"
            if png.is_file() and png_size(png) != (size, size, 8, 6):
                problem(f"{png.relative_to(usr)}: {png_size(png)}, expected {size}x{size} 8-bit RGBA")
        svg = usr / f"share/icons/hicolor/scalable/apps/{program}.svg"
        artwork = source / "resources" / "icons" / f"{program}.svg"
        if svg.is_file() and svg.read_bytes() != artwork.read_bytes():
            problem(f"{svg.relative_to(usr)} is not the full artwork resources/icons/{program}.svg")


def check_desktop_entry(usr, program):
    path = usr / "share" / "applications" / f"{desktop_id(program)}.desktop"
    if not path.is_file():
        return
    result = run(["desktop-file-validate", str(path)])
    report = (result.stdout + result.stderr).strip()
    print(f"desktop-file-validate {path.name}: {report or 'no remarks'}")
    if result.returncode != 0 or "error:" in report or "warning:" in report:
        problem(f"desktop-file-validate {path.name}: {report}")

    entry = configparser.ConfigParser(interpolation=None, delimiters=("=",))
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    group = entry["Desktop Entry"]
    want = {
        "Type": "Application",
        "Name": "Зі святом!",
        "Icon": program,
        "Exec": program,
        "Terminal": "false",
        "StartupWMClass": program,
    }
    for key, value in want.items():
        if group.get(key) != value:
            problem(f"{path.name}: {key}={group.get(key)!r}, expected {value!r}")
    for key in ("Comment", "Comment[uk]", "Categories"):
        if not group.get(key):
            problem(f"{path.name}: no {key}")
    exec_path = usr / "bin" / group.get("Exec", "").split(" ")[0]
    if not exec_path.is_file():
        problem(f"{path.name}: Exec names {exec_path.name}, which is not installed")


def check_metainfo(usr, program):
    cid = desktop_id(program)
    path = usr / "share" / "metainfo" / f"{cid}.metainfo.xml"
    if not path.is_file():
        return
    result = run(["appstreamcli", "validate", "--no-net", "--pedantic", "--explain", str(path)])
    report = (result.stdout + result.stderr).strip()
    print(f"appstreamcli validate {path.name}:\n{report}")
    if result.returncode != 0:
        problem(f"appstreamcli validate {path.name} failed (exit {result.returncode})")

    root = ET.parse(path).getroot()
    def text(xpath):
        node = root.find(xpath)
        return node.text.strip() if node is not None and node.text else None
    checks = {
        "id": cid,
        "name": "Зі святом!",
        "metadata_license": "MIT",
        "project_license": "MIT",
        "launchable[@type='desktop-id']": f"{cid}.desktop",
        "provides/binary": program,
    }
    for xpath, value in checks.items():
        if text(xpath) != value:
            problem(f"{path.name}: {xpath} is {text(xpath)!r}, expected {value!r}")
    if root.get("type") != "desktop-application":
        problem(f"{path.name}: component type {root.get('type')!r}")
    release = root.find("releases/release")
    if release is None or (release.get("version"), release.get("date")) != ("1.0.0", "2026-12-20"):
        problem(f"{path.name}: the first release is not 1.0.0 of 2026-12-20")
    for xpath in ("summary", "description/p", "developer_name", "url[@type='homepage']"):
        if not text(xpath):
            problem(f"{path.name}: no {xpath}")
    if root.find("content_rating[@type='oars-1.1']") is None:
        problem(f"{path.name}: no OARS 1.1 content rating")


def check_search_paths(root):
    """The installed programs and plugins find their libraries where the system
    keeps them: no search path of their own (search_paths.py)."""
    elves = sorted(path for path in root.rglob("*") if path.is_file() and is_elf(path))
    for elf in elves:
        for text in search_path_problems(elf, root):
            problem(text)
    if not elves:
        problem("no program installed")


def main():
    build, source = Path(sys.argv[1]), Path(sys.argv[2])
    missing = [tool for tool in ("desktop-file-validate", "appstreamcli") if not shutil.which(tool)]
    if missing:
        print("skipped: not installed: " + ", ".join(missing) + " (tools/build.sh test installs them)")
        return SKIP

    with tempfile.TemporaryDirectory() as destdir:
        env = dict(os.environ, DESTDIR=destdir)
        result = run(["cmake", "--install", str(build), "--prefix", "/usr"], env=env)
        if result.returncode != 0:
            print(result.stdout, result.stderr)
            return 1
        usr = Path(destdir) / "usr"
        check_files(usr, source)
        for program in PROGRAMS:
            check_desktop_entry(usr, program)
            check_metainfo(usr, program)
        check_search_paths(Path(destdir))

        # The tree as a whole: metainfo, desktop entries and icons together.
        result = run(["appstreamcli", "validate-tree", "--no-net", "--pedantic", "--explain", str(usr)])
        report = (result.stdout + result.stderr).strip()
        print(f"appstreamcli validate-tree:\n{report}")
        if result.returncode != 0:
            problem(f"appstreamcli validate-tree failed (exit {result.returncode})")

    return verdict("the installed tree is complete and valid")


if __name__ == "__main__":
    sys.exit(main())
