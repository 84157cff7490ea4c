#!/usr/bin/env python3
"""tools/source_lists.sh turns a machine's apt sources into deb-src
entries: for each deb entry of the machine's own release, in one-line and
deb822 form alike, the same archive, suites, components and key; nothing for
other releases, disabled stanzas, comments or entries that already are
deb-src. One case a row; each row is a machine of its own.

Usage: source_lists_test.py SCRIPT
"""

import subprocess
import sys
import tempfile
from pathlib import Path

DEBIAN = "/usr/share/keyrings/debian-archive-keyring.gpg"

# (name, {file under etc/apt: text}, the stanzas expected, as sets of lines)
CASES = [
    ("deb822 with two suites",
     {"sources.list.d/debian.sources":
      f"Types: deb\nURIs: http://archive.example/os\nSuites: bookworm bookworm-updates\n"
      f"Components: main\nSigned-By: {DEBIAN}\n"},
     [{"Types: deb-src", "URIs: http://archive.example/os", "Suites: bookworm bookworm-updates",
       "Components: main", f"Signed-By: {DEBIAN}"}]),
    ("deb822: another release, a disabled stanza and a comment give nothing",
     {"sources.list.d/other.sources":
      "# Types: deb\nTypes: deb\nURIs: http://other.example/node\nSuites: nodistro\nComponents: main\n\n"
      "Types: deb\nEnabled: no\nURIs: http://archive.example/os\nSuites: bookworm\nComponents: main\n"},
     []),
    ("deb822 stanzas separated by a blank line",
     {"sources.list.d/debian.sources":
      "Types: deb\nURIs: http://archive.example/os\nSuites: bookworm\nComponents: main contrib\n\n"
      "Types: deb\nURIs: http://archive.example/os-security\nSuites: bookworm-security\nComponents: main\n"},
     [{"Types: deb-src", "URIs: http://archive.example/os", "Suites: bookworm", "Components: main contrib"},
      {"Types: deb-src", "URIs: http://archive.example/os-security", "Suites: bookworm-security",
       "Components: main"}]),
    ("one-line with options",
     {"sources.list": f"deb [arch=amd64 signed-by={DEBIAN}] http://archive.example/os bookworm main non-free\n"},
     [{"Types: deb-src", "URIs: http://archive.example/os", "Suites: bookworm", "Components: main non-free",
       f"Signed-By: {DEBIAN}"}]),
    ("one-line: comments, deb-src lines and other releases give nothing",
     {"sources.list": "# deb http://archive.example/os bookworm main\n"
                      "deb-src http://archive.example/os bookworm main\n",
      "sources.list.d/node.list": "deb http://other.example/node nodistro main\n"},
     []),
]


def stanzas(text):
    return [set(block.splitlines()) for block in text.strip().split("\n\n") if block.strip()]


def run_case(script, files):
    with tempfile.TemporaryDirectory() as root:
        (Path(root) / "etc/apt/sources.list.d").mkdir(parents=True)
        (Path(root) / "etc/os-release").write_text("VERSION_CODENAME=bookworm\n")
        for name, text in files.items():
            (Path(root) / "etc/apt" / name).write_text(text)
        result = subprocess.run([script], env={"FESTCARD_SYSTEM_ROOT": root, "PATH": "/usr/bin:/bin"},
                                capture_output=True, text=True, check=True)
        return stanzas(result.stdout)


def main():
    script = sys.argv[1]
    failures = []
    for name, files, expected in CASES:
        got = run_case(script, files)
        if sorted(map(sorted, got)) != sorted(map(sorted, expected)):
            failures.append(f"{name}: got {got}, expected {expected}")
        else:
            print(f"ok: {name}")
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
