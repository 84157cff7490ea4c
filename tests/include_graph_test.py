#!/usr/bin/env python3
"""The includes between the program's own sources point down through its
layers, and no file includes itself back through others.

The layers, top to bottom: each folder may include its own files and those
of the folders below it, never those above.

Usage: include_graph_test.py SOURCE-DIR
"""

import re
import sys
from pathlib import Path

LAYERS = [
    "app",
    "card",
    "toolkit/loader",
    "toolkit/components",
    "toolkit/events",
    "platform",
    "pipeline",
]
# Edges the check must see, or it reads the sources wrong: the reader above
# the form, the form above the platform's placement, a control above the
# event delivery.
KNOWN = [
    ("toolkit/loader/formreader.cpp", "toolkit/components/tform.h"),
    ("toolkit/components/tform.cpp", "platform/windowplacement.h"),
    ("toolkit/components/ttrackbar.cpp", "toolkit/events/eventdelivery.h"),
]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def sources(top):
    """Every source file of the layers, by its path from top."""
    found = {}
    for layer in LAYERS:
        for path in sorted((top / layer).iterdir()):
            if path.suffix in (".h", ".cpp"):
                found[path.relative_to(top).as_posix()] = layer
    return found


def graph(top, files):
    """Each file's includes of the others, resolved by file name."""
    by_name = {}
    for name in files:
        by_name.setdefault(Path(name).name, []).append(name)
    twice = {name: paths for name, paths in by_name.items() if len(paths) > 1}
    if twice:
        sys.exit(f"FAIL: file names used twice, includes cannot be resolved: {twice}")
    edges = {}
    for name in files:
        text = (top / name).read_text(encoding="utf-8")
        edges[name] = [by_name[i][0] for i in INCLUDE.findall(text) if i in by_name]
    return edges


def cycle(edges):
    """A list of files that include each other round, or None."""
    state = {}
    path = []

    def visit(node):
        state[node] = "open"
        path.append(node)
        for target in edges[node]:
            if state.get(target) == "open":
                return path[path.index(target):] + [target]
            if target not in state:
                found = visit(target)
                if found:
                    return found
        path.pop()
        state[node] = "done"
        return None

    for node in edges:
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    top = Path(sys.argv[1])
    files = sources(top)
    edges = graph(top, files)
    failures = []
    for source, target in KNOWN:
        if target not in edges.get(source, []):
            failures.append(f"the check does not see {source} include {target}")
    rank = {layer: index for index, layer in enumerate(LAYERS)}
    for source, targets in edges.items():
        for target in targets:
            if rank[files[target]] < rank[files[source]]:
                failures.append(f"{source} ({files[source]}) includes {target}, above it ({files[target]})")
    found = cycle(edges)
    if found:
        failures.append("includes in a circle: " + " -> ".join(found))
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    count = sum(len(targets) for targets in edges.values())
    print(f"{count} includes between {len(files)} files point down through {len(LAYERS)} layers, in no circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
