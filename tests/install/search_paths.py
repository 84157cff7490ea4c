"""The rule for the library search paths (RPATH, RUNPATH) that an ELF file carries.

The loader looks in every entry for every library, before the system's own
folders. So an entry must be one that nobody but the program's installer can
fill, and one that the program needs:
- not empty: the loader reads an empty entry as the current folder;
- not relative: the loader reads it against the current folder too;
- supplying at least one of the file's NEEDED libraries: any other entry,
  $ORIGIN-based or absolute, only gives a stranger's folder a say.

Shared by the build tree's, the install tree's, the packages' and the
portable programs' tests, so that all are held to one rule.
"""

import re
import subprocess
from pathlib import Path

ELF_MAGIC = b"\x7fELF"


def is_elf(path):
    try:
        with open(path, "rb") as file:
            return file.read(4) == ELF_MAGIC
    except OSError:
        return False


def dynamic_entries(elf):
    """The (tag, value) pairs of the file's dynamic section, as readelf prints them."""
    out = subprocess.run(["readelf", "-d", "-W", str(elf)], capture_output=True, text=True, check=True).stdout
    entries = []
    for line in out.splitlines():
        match = re.match(r"\s*0x[0-9a-f]+ \((\w+)\)\s+.*?: \[(.*)\]$", line)
        if match:
            entries.append((match.group(1), match.group(2)))
    return entries


def search_path_problems(elf, root=None):
    """What is wrong with one file's search paths, as sentences.

    root: the folder that stands for / (an unpacked package), so that an
    absolute entry is looked up where the package puts its files."""
    elf = Path(elf)
    entries = dynamic_entries(elf)
    needed = [value for tag, value in entries if tag == "NEEDED"]
    found = []
    for tag, value in entries:
        if tag not in ("RPATH", "RUNPATH"):
            continue
        for entry in value.split(":"):
            where = f"{elf}: {tag} entry {entry!r}"
            if entry == "":
                found.append(f"{where} is empty, which the loader reads as the current folder")
                continue
            origin = re.match(r"\$(ORIGIN|\{ORIGIN\})(?=/|$)", entry)
            if origin:
                folder = Path(str(elf.parent) + entry[origin.end():])
            elif entry.startswith("/"):
                folder = Path(str(root) + entry) if root else Path(entry)
            else:
                found.append(f"{where} is relative, which the loader reads against the current folder")
                continue
            if not any((folder / library).exists() for library in needed):
                found.append(f"{where} holds none of its NEEDED libraries {needed}")
    return found
