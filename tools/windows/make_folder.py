#!/usr/bin/env python3
"""Makes the portable folder of one Windows program and its zip
(cmake/windows.cmake): the program, which carries everything it uses;
relink/, the kit that links it again (tools/windows/relink_kit.py made it);
LICENSES/ with the notices of every source package that anything linked
into the program comes from, as its link map names them
(tools/windows/link_sources.py); and README.txt, which names them.

Both are made beside their places, in FOLDER.partial/, and moved there only
when complete: nothing stays in the folder from an earlier build, and a
build that fails leaves the earlier folder and zip as they were.

Usage: make_folder.py --program EXE --map MAP --kit DIR --build-dir DIR
           --prefixes DIR|DIR --card-licence LICENSE --card-version VERSION
           --readme README --folder FOLDER
README has @licences@, @files@ and @sources@ to fill in; the zip is
FOLDER.zip.
"""

import argparse
import os
import shutil
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import licences  # noqa: E402
from link_sources import linked_inputs, source_packages  # noqa: E402
from zip_folder import zip_folder  # noqa: E402

# README.txt's lines are at most 76 characters: the inputs' lists, indented
# by two, as many names to a line as fit with the comma after them.
LIST_WIDTH = 73


def listed(names):
    lines, line = [], ""
    for name in names:
        candidate = f"{line}, {name}" if line else name
        if line and len(candidate.encode()) > LIST_WIDTH:
            lines.append(f"{line},")
            line = name
        else:
            line = candidate
    return "".join(f"\n  {line}" for line in lines + [line])


def readme_parts(packages):
    """README.txt's @licences@, @files@ and @sources@, the card first."""
    licence_lines, file_lines, source_lines = [], [], []
    for package in packages:
        about = "\n  ".join(licences.licence("windows", package.name).about)
        licence_lines.append(f"- {about}\n  In LICENSES\\{package.name}\\.")
        file_lines.append(f"- {package.name} {package.version}:{listed(sorted(set(package.files)))}")
        if package.name != "festcard":
            source_lines.append(f"    {package.name}={package.version}")
            source_lines += [f"    {source}" for source in dict.fromkeys(package.built_using)]
    return {"licences": "\n".join(licence_lines), "files": "\n".join(file_lines), "sources": "\n".join(source_lines)}


def write_folder(folder, arguments, packages):
    folder.mkdir()
    shutil.copy2(arguments.program, folder)
    shutil.copytree(arguments.kit, folder / "relink")
    # Each notice under its path in LICENSES/PACKAGE/, as .txt where it has
    # no extension, so that Windows opens it.
    for package in packages:
        for name, notice in package.notices.items():
            target = folder / "LICENSES" / package.name / (name if Path(name).suffix else name + ".txt")
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(os.path.realpath(notice), target)
    readme = Path(arguments.readme).read_bytes().decode("utf-8")
    for part, text in readme_parts(packages).items():
        readme = readme.replace(f"@{part}@", text)
    # Its lines end as Windows ends them, and it begins with the UTF-8 byte
    # order mark, without which Notepad before Windows 10's May 2019 Update
    # (and Wine's) reads it in the ANSI code page and garbles the Cyrillic.
    (folder / "README.txt").write_bytes("\ufeff".encode() + readme.replace("\n", "\r\n").encode())


def put_in_place(staging, folder, zip_file):
    """The staged folder and zip where they belong, the earlier ones gone."""
    if folder.exists():
        folder.rename(staging / "earlier")
    (staging / folder.name).rename(folder)
    os.replace(staging / zip_file.name, zip_file)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    for option in ("program", "map", "kit", "build-dir", "prefixes", "card-licence", "card-version", "readme",
                   "folder"):
        parser.add_argument(f"--{option}", required=True)
    arguments = parser.parse_args()
    inputs = linked_inputs(arguments.map)
    if not inputs:
        sys.exit(f"{arguments.map} names no input of the link")
    found = source_packages(inputs, arguments.build_dir, [p for p in arguments.prefixes.split("|") if p],
                            arguments.card_licence, arguments.card_version)
    for package in found.values():
        if licences.licence("windows", package.name) is None:
            sys.exit(f"{arguments.program} links {', '.join(package.files)} of {package.name}, "
                     "whose licence tools/licences.py does not describe")
    packages = [found["festcard"]] + [found[name] for name in sorted(found) if name != "festcard"]

    folder = Path(arguments.folder)
    zip_file = folder.with_name(folder.name + ".zip")
    staging = folder.with_name(folder.name + ".partial")
    shutil.rmtree(staging, ignore_errors=True)  # what an interrupted run left
    staging.mkdir(parents=True)
    try:
        write_folder(staging / folder.name, arguments, packages)
        zip_folder(staging / folder.name, staging / zip_file.name)
        put_in_place(staging, folder, zip_file)
    finally:
        shutil.rmtree(staging, ignore_errors=True)
    print(f"{folder}: {len(inputs)} inputs linked in, from {', '.join(package.name for package in packages)}")


if __name__ == "__main__":
    main()
