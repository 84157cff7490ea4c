#!/usr/bin/env python3
"""What the built Windows programs carry, read from the .exe files themselves
with wrestool (icoutils): the icon group MAINICON with every size of the
program's .ico, exactly one RT_MANIFEST asking for common controls 6.0.0.0
and asInvoker, naming Windows 10 and 11 and per-monitor DPI awareness (v2,
as Qt sets it), and the version information, field by field, with the
project's version as the PE image version too; the DLLs each imports, all
of them Windows' own (the table of windows_dlls.py); and no form of the
unlock word in any file of the locked card's portable folder, its relink
kit included.

Usage: exe_resources_test.py WINDOWS-BUILD-DIR ICONS-DIR LICENSE
"""

import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from no_plaintext_test import findings  # noqa: E402
from windows_dlls import WINDOWS_DLLS, imported_dlls  # noqa: E402

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
# The one supportedOS ID of Windows 10 and Windows 11.
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
NS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
NS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
VOS_NT_WINDOWS32, VFT_APP = 0x40004, 1
# Language neutral, Unicode: the string table's key and its Translation entry.
STRING_TABLE, TRANSLATION = "000004b0", (0, 1200)
PROGRAMS = ("festcard-open", "festcard-locked")


def wrestool(*arguments):
    return subprocess.run(["wrestool", *arguments], capture_output=True, check=True).stdout


def ico_sizes(ico):
    """The (width, height) of every image of an .ico file, in its order."""
    data = ico.read_bytes()
    count = struct.unpack_from("<H", data, 4)[0]
    return [(data[6 + 16 * i] or 256, data[7 + 16 * i] or 256) for i in range(count)]


def resource_list(exe):
    """[(type, name)] of every resource in the .exe, as wrestool lists them."""
    listing = wrestool("-l", str(exe)).decode()
    return [(int(kind), name.strip("'")) for kind, name in re.findall(r"--type=(\d+) --name=(\S+)", listing)]


def check_program(exe, ico):
    problems = []
    listed = resource_list(exe)
    group = wrestool("-x", "--raw", f"--type={RT_GROUP_ICON}", "--name=MAINICON", str(exe))
    if not group:
        return [f"{exe.name}: no icon group MAINICON"]
    count = struct.unpack_from("<H", group, 4)[0]
    sizes = []
    for i in range(count):
        width, height, _, _, _, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        sizes.append((width or 256, height or 256))
        icon = wrestool("-x", "--raw", f"--type={RT_ICON}", f"--name={icon_id}", str(exe))
        if len(icon) != size:
            problems.append(f"{exe.name}: icon {icon_id} of MAINICON has {len(icon)} bytes, not {size}")
    if sizes != ico_sizes(ico):
        problems.append(f"{exe.name}: MAINICON has sizes {sizes}, the .ico {ico_sizes(ico)}")

    manifests = [name for kind, name in listed if kind == RT_MANIFEST]
    if len(manifests) != 1:
        problems.append(f"{exe.name}: {len(manifests)} manifests ({manifests})")
    else:
        manifest = wrestool("-x", "--raw", f"--type={RT_MANIFEST}", f"--name={manifests[0]}", str(exe)).decode()
        if not re.search(r'name="Microsoft\.Windows\.Common-Controls"\s+version="6\.0\.0\.0"', manifest):
            problems.append(f"{exe.name}: the manifest asks for no common controls 6.0.0.0")
        if 'level="asInvoker"' not in manifest:
            problems.append(f"{exe.name}: the manifest does not ask for asInvoker")
        problems += manifest_problems(exe, manifest)
    print(f"{exe.name}: MAINICON {sizes}, {len(manifests)} manifest(s)")
    return problems


def import_problems(exe):
    imported = imported_dlls(exe)
    others = [name for name in imported if name not in WINDOWS_DLLS]
    print(f"{exe.name}: imports {', '.join(imported)}")
    return [f"{exe.name}: imports DLLs that are not Windows' own: {others}"] if others else []


def manifest_problems(exe, manifest):
    problems = []
    root = ElementTree.fromstring(manifest)
    supported = [e.get("Id") for e in root.iter("{urn:schemas-microsoft-com:compatibility.v1}supportedOS")]
    if supported != [WINDOWS_10_AND_11]:
        problems.append(f"{exe.name}: the manifest's supportedOS are {supported}, not Windows 10 and 11's")
    settings = {e.tag: (e.text or "").strip() for e in root.iter() if e.tag.startswith((NS_2005, NS_2016))}
    wanted = {NS_2005 + "dpiAware": "true/pm", NS_2016 + "dpiAwareness": "PerMonitorV2"}
    if settings != wanted:
        problems.append(f"{exe.name}: the manifest's windows settings are {settings}, not {wanted}")
    return problems


def version_node(data, at):
    """One node of a VS_VERSIONINFO tree: ((key, type, value, children), end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    pos = (key_end + 2 + 3) & ~3
    size = value_length * 2 if kind == 1 else value_length
    value = data[pos:pos + size]
    pos = (pos + size + 3) & ~3
    children = []
    while pos < at + length:
        child, end = version_node(data, pos)
        children.append(child)
        pos = (end + 3) & ~3
    return (key, kind, value, children), at + length


def version_problems(exe, program, expected):
    """The VERSIONINFO read back: the fixed part and every string, against what the build was given."""
    data = wrestool("-x", "--raw", f"--type={RT_VERSION}", str(exe))
    if not data:
        return [f"{exe.name}: no version information"]
    (key, _, fixed, children), _ = version_node(data, 0)
    problems = []
    numbers = [int(n) for n in expected["ProductVersion"].split(".")] + [0]
    packed = ((numbers[0] << 16) | numbers[1], (numbers[2] << 16) | numbers[3])
    signature, _, file_ms, file_ls, product_ms, product_ls, _, flags, os_kind, file_type = struct.unpack_from(
        "<10I", fixed)
    if key != "VS_VERSION_INFO" or signature != 0xFEEF04BD:
        problems.append(f"{exe.name}: no VS_FIXEDFILEINFO")
    if (file_ms, file_ls) != packed or (product_ms, product_ls) != packed:
        problems.append(f"{exe.name}: fixed versions {file_ms:#x}.{file_ls:#x}, {product_ms:#x}.{product_ls:#x}")
    if (flags, os_kind, file_type) != (0, VOS_NT_WINDOWS32, VFT_APP):
        problems.append(f"{exe.name}: flags {flags:#x}, OS {os_kind:#x}, type {file_type}")
    blocks = {child[0]: child for child in children}
    tables = {table[0]: table for table in blocks.get("StringFileInfo", ("", 0, b"", []))[3]}
    strings = {s[0]: s[2].decode("utf-16-le").rstrip("\0") for s in tables.get(STRING_TABLE, ("", 0, b"", []))[3]}
    if strings != expected:
        problems.append(f"{exe.name}: version strings {strings}, not {expected}")
    translations = [struct.unpack("<HH", v[2]) for v in blocks.get("VarFileInfo", ("", 0, b"", []))[3]]
    if translations != [TRANSLATION]:
        problems.append(f"{exe.name}: translations {translations}, not {[TRANSLATION]}")

    pe = exe.read_bytes()
    optional = struct.unpack_from("<I", pe, 0x3C)[0] + 24
    image_version = struct.unpack_from("<HH", pe, optional + 44)
    if list(image_version) != numbers[:2]:
        problems.append(f"{exe.name}: PE image version {image_version}")
    print(f"{exe.name}: version {expected['FileVersion']}, described as {strings.get('FileDescription')!r}")
    return problems


def expected_version(build, license_file, program):
    """The version strings the program must carry, from the build's settings and LICENSE."""
    cache = (build / "CMakeCache.txt").read_text(encoding="utf-8")
    setting = lambda name: re.search(rf"^{name}:[A-Z]+=(.*)$", cache, re.MULTILINE).group(1)  # noqa: E731
    version = setting("CMAKE_PROJECT_VERSION")
    copyright_line = next(line for line in license_file.read_text().splitlines() if line.startswith("Copyright "))
    return {"FileDescription": setting("CardCaption"), "ProductName": "festcard", "FileVersion": version,
            "ProductVersion": version, "LegalCopyright": copyright_line, "InternalName": program,
            "OriginalFilename": f"{program}.exe"}


def unlock_word(build):
    cache = (build / "CMakeCache.txt").read_text(encoding="utf-8")
    return re.search(r"^UnlockWord:STRING=(.*)$", cache, re.MULTILINE).group(1)


def check_no_plaintext(build):
    word = unlock_word(build)
    # The scan itself works: the build tree keeps the word it was given.
    if not findings(build / "CMakeCache.txt", word):
        return ["the scan does not find the word where it is known to be"]
    folder = build / "portable" / "festcard-locked"
    files = [p for p in folder.rglob("*") if p.is_file()]
    found = [finding for path in files for finding in findings(path, word)]
    print(f"the unlock word is in none of the {len(files)} files of {folder.name}" if not found else "")
    return [f"the unlock word is readable in: {', '.join(found)}"] if found else []


def main():
    build, icons, license_file = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    problems = []
    for program in PROGRAMS:
        exe = build / "portable" / program / f"{program}.exe"
        problems += check_program(exe, icons / f"{program}.ico")
        problems += import_problems(exe)
        problems += version_problems(exe, program, expected_version(build, license_file, program))
    problems += check_no_plaintext(build)
    if problems:
        sys.exit("\n".join(problems))


if __name__ == "__main__":
    main()
