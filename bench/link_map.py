#!/usr/bin/env python3
"""What each part of a statically linked program weighs, from its link map.

Usage: link_map.py MAP   (the portable build writes portable-programs/PROGRAM.map)

Sums the sizes of the input sections the linker kept, by the archive or
object file they came from (the card's archives and objects as one part, the
card's pictures as another), and by output section kind (code, read-only
data, unwind tables, data); prints one line per part, largest first, in KiB.
"""

import collections
import re
import sys
from pathlib import Path

# An input section: its name (perhaps on the line before), address, size, file.
SECTION = re.compile(r"^ (\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
KINDS = [(r"^\.text", "code"), (r"^\.rodata", "read-only data"), (r"^\.(eh_frame|gcc_except_table)", "unwind tables"),
         (r"^\.(data|bss|tbss|tdata|init_array|fini_array)", "data (.bss takes no room in the file)"),
         (r"^\.(rela|eh_frame_hdr|dyn|gnu\.hash|hash|got|plt)", "the linker's tables")]


def part_of(file):
    archive = re.match(r"(.*?)\(([^)]*)\)$", file)
    path = archive.group(1) if archive else file
    name = Path(path).name
    if "qrc_" in file and "pictures" in file:
        return "the card's pictures"
    if re.match(r"libQt6\w+\.a", name) or "/plugins/" in path or "objects-Release" in path:
        return re.sub(r"^lib|\.a$", "", name) if name.endswith(".a") else "Qt's objects"
    if name.startswith("libfestcard") or "/CMakeFiles/" in path:
        return "the card's own code"
    return re.sub(r"\.a$", "", name)


def main():
    lines = Path(sys.argv[1]).read_text(errors="replace").splitlines()
    # What the linker kept: the sections it discarded are listed before.
    lines = lines[lines.index("Linker script and memory map"):]
    weights = collections.Counter()
    kinds = collections.Counter()
    output = ""
    pending = None
    for line in lines:
        if re.match(r"^\.\S+", line):
            output = line.split()[0]
        match = SECTION.match(line)
        if not match:
            # A long section name stands alone, its figures on the next line.
            single = re.match(r"^ (\.\S+)$", line)
            pending = single.group(1) if single else None
            continue
        name, _, size, file = match.groups()
        name, pending = name or pending, None
        size = int(size, 16)
        if not size or not name or file.startswith("*") or "load address" in file:
            continue
        linker_tables = re.match(r"^\.(rela|eh_frame_hdr|dyn|gnu\.hash|hash|got|plt)", output)
        weights["the linker's tables: relocations, symbols, unwind index" if linker_tables else part_of(file)] += size
        for pattern, kind in KINDS:
            if re.match(pattern, output):
                kinds[kind] += size
                break
    total = sum(weights.values())
    for part, size in weights.most_common():
        print(f"{size / 1024:10.0f} KiB  {100 * size / total:5.1f} %  {part}")
    print(f"{total / 1024:10.0f} KiB  in all")
    for kind, size in kinds.most_common():
        print(f"{size / 1024:10.0f} KiB  {kind}")


if __name__ == "__main__":
    main()
