#!/usr/bin/env python3
"""Makes a portable program's tarball: the program, its README, the licence
notices of everything linked into it, and the kit to link it again with
another Qt.

Usage: make_tarball.py PROGRAM RECORD QT-PREFIX README CARD-LICENSE TARBALL

RECORD is the command the program was linked with (record_link.py), QT-PREFIX
the static Qt it was linked with, README the program's README with
@licences@ and @sources@ still to fill in. The tarball holds one folder,
PROGRAM's name-linux-x86_64, with
- the program;
- README.txt;
- LICENSES/: the card's licence, Qt's notices as its build kept them, and
  the Debian copyright file of each other library linked in;
- relink/: relink.sh, the link command with Qt's files named under a prefix
  given to it, and in objects/ every other file that command reads: the
  card's object files and archives, libjpeg-turbo's, libsodium's and the
  xcb-util libraries'. Linking with the same Qt gives the same program, byte
  for byte.

The same files give the same bytes: entries in sorted order, owned by root,
dated SOURCE_DATE_EPOCH (default 0), with fixed modes; gzip without a name
or date. The tarball is written beside its place and moved there only when
complete.
"""

import gzip
import io
import json
import os
import re
import shlex
import subprocess
import sys
import tarfile
from pathlib import Path

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import licences  # noqa: E402


def query(package, field):
    return licences.dpkg_fields(package, f"${{{field}}}").strip()


def package_of(path):
    """The Debian binary package that installed the file."""
    out = subprocess.run(["dpkg-query", "-S", str(Path(path).resolve())], capture_output=True, text=True)
    if out.returncode != 0:
        out = subprocess.run(["dpkg-query", "-S", str(path)], capture_output=True, text=True, check=True)
    return out.stdout.split(":", 1)[0].split(",")[0].strip()


def compiler_archives(compiler):
    """The run-time archives that -static-libstdc++ and -static-libgcc link in."""
    found = []
    for name in ("libstdc++.a", "libgcc_eh.a", "libgcc.a"):
        path = subprocess.run([compiler, f"-print-file-name={name}"], capture_output=True, text=True,
                              check=True).stdout.strip()
        if not os.path.isabs(path):
            sys.exit(f"{compiler} does not know where {name} is")
        found.append(Path(path))
    return found


class Kit:
    """The relink kit: the link command rewritten, and the files it reads."""

    def __init__(self, record, qt):
        self.directory = Path(record["directory"])
        self.qt = Path(qt).resolve()
        self.files = {}  # name in the kit -> file
        self.system_archives = []
        self.arguments = ['"${CXX:-' + record["arguments"][0] + '}"']
        arguments = iter(record["arguments"][1:])
        for argument in arguments:
            if argument == "-o":
                next(arguments)
                self.arguments += ["-o", '"$out"']
            elif argument.startswith("-Wl,-Map="):
                continue  # where the build kept its link map
            else:
                self.arguments.append(self.rewrite(argument))

    def rewrite(self, argument):
        path = Path(argument) if os.path.isabs(argument) else self.directory / argument
        if argument.startswith("-") or not path.is_file():
            return shlex.quote(argument)
        if re.search(r"\.so(\.\d+)*$", path.name):
            # A system library: found by name where the linker looks.
            match = re.fullmatch(r"lib(.+)\.so", path.name)
            return "-l" + match.group(1) if match else "-l:" + path.name
        path = path.resolve()
        if path.is_relative_to(self.qt):
            return '"$qt"/' + shlex.quote(str(path.relative_to(self.qt)))
        if path.is_relative_to(self.directory):
            name = "objects/" + str(path.relative_to(self.directory))
        else:
            name = "objects/system/" + path.name
            self.system_archives.append(path)
        self.files[name] = path
        return shlex.quote(name)

    def script(self, program):
        command = " \\\n    ".join(self.arguments)
        return f"""#!/bin/sh
# Links {program} again, with the static Qt 6.4.2 installed under QT-PREFIX
# (built as README.txt says), into OUTPUT (default: {program} here).
#
#   relink/relink.sh QT-PREFIX [OUTPUT]
#
# Needs GCC 12 and binutils, and the -dev packages of the shared libraries
# named with -l below; CXX names another compiler.
set -eu
[ $# -ge 1 ] || {{ echo "usage: $0 QT-PREFIX [OUTPUT]" >&2; exit 2; }}
qt=$(cd "$1" && pwd)
out=${{2:-$(dirname "$0")/../{program}}}
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
cd "$(dirname "$0")"
exec {command}
"""


def described(package):
    """README.txt's line on a package's folder in LICENSES/: the table's
    description, or else its Debian package's summary."""
    entry = licences.licence("portable", package)
    about = entry.about if entry else [query(package, "binary:Summary")]
    return f"  {package + '/':<11} " + ("\n" + " " * 14).join(about)


def notices_and_lists(kit, compiler, qt, card_license):
    """LICENSES/ entries (name in the folder -> bytes), and the README's two lists."""
    entries = {"LICENSES/festcard/LICENSE": Path(card_license).read_bytes()}
    listing = [described("festcard")]
    # Qt's notices as its build kept them; their version is in the sources list.
    notices = licences.kept_folder(qt, "qt6-base")
    if licences.missing("portable", qt, "qt6-base"):
        sys.exit(f"{qt} lacks notices of qt6-base: tools/portable/dependencies.sh keeps them")
    for name in licences.kept_notices(notices):
        entries[f"LICENSES/qt6-base/{name}"] = (notices / name).read_bytes()
    listing.append(described("qt6-base"))
    sources = [f"  qt6-base {licences.kept_version(notices)}"]
    packages = sorted({package_of(path) for path in kit.system_archives + compiler_archives(compiler)})
    for package in packages:
        entries[f"LICENSES/{package}/copyright"] = licences.installed_copyright(package).read_bytes()
        listing.append(described(package))
        sources.append(f"  {query(package, 'source:Package')} {query(package, 'source:Version')}")
    return entries, "\n".join(listing), "\n".join(sorted(set(sources)))


def write_tarball(target, top, entries):
    """entries: name -> (bytes, mode)."""
    date = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    folders = {str(Path(name).parent) for name in entries}
    for folder in list(folders):
        while folder not in (".", ""):
            folders.add(folder)
            folder = str(Path(folder).parent)
    folders.discard(".")
    members = [(folder, None, 0o755) for folder in folders] + [(name, data, mode) for name, (data, mode) in entries.items()]
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for name, data, mode in sorted(members, key=lambda member: member[0]):
            info = tarfile.TarInfo(f"{top}/{name}" if name else top)
            info.mtime, info.mode, info.uid, info.gid, info.uname, info.gname = date, mode, 0, 0, "root", "root"
            if data is None:
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                info.size = len(data)
                tar.addfile(info, io.BytesIO(data))
    partial = target.with_name(target.name + ".partial")
    try:
        with open(partial, "wb") as file, gzip.GzipFile(filename="", mode="wb", fileobj=file, mtime=0,
                                                        compresslevel=9) as compressed:
            compressed.write(buffer.getvalue())
        os.replace(partial, target)
    finally:
        partial.unlink(missing_ok=True)


def main():
    program, record, qt, readme, card_license, target = sys.argv[1:7]
    program, target = Path(program), Path(target)
    record = json.loads(Path(record).read_text())
    kit = Kit(record, qt)
    entries = {program.name: (program.read_bytes(), 0o755),
               "relink/relink.sh": (kit.script(program.name).encode(), 0o755)}
    for name, path in kit.files.items():
        entries[f"relink/{name}"] = (path.read_bytes(), 0o644)
    notices, listing, sources = notices_and_lists(kit, record["arguments"][0], qt, card_license)
    entries.update({name: (data, 0o644) for name, data in notices.items()})
    text = Path(readme).read_text(encoding="utf-8").replace("@licences@", listing).replace("@sources@", sources)
    entries["README.txt"] = (text.encode("utf-8"), 0o644)
    top = target.name.removesuffix(".tar.gz")
    write_tarball(target, top, entries)


if __name__ == "__main__":
    main()
