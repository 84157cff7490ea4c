"""The source packages of what a Windows program is linked from, read from
its link map (tools/windows/make_folder.py): each input's package, version
and notices, and the inputs it gave.

A file of the build folder is the card's own. One from a prefix of the
dependency builds (tools/windows/dependencies.sh) has the notices that
prefix keeps; any other, the Debian package's that installed it (the
compiler's runtime and MinGW-w64's libraries), asked of dpkg all at once.
"""

import os
import re
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import licences  # noqa: E402

# The members of static libraries the link took in, each by its archive,
# and the object files it was given.
MEMBER = re.compile(r"([^ ][^(]*\.a)\([^)]+\)")
OBJECT = re.compile(r"LOAD (.*\.(o|obj|res))")


class Package:
    def __init__(self, name, version=None):
        self.name, self.version = name, version
        self.notices = {}  # path under LICENSES/PACKAGE/ -> file
        self.files = []  # names of the inputs it gave
        self.built_using = []  # other sources it was built from, as NAME=VERSION


def linked_inputs(map_file):
    """Every input the link took, by its path as the map names it, in the
    map's order; members only before the map's list of discarded sections."""
    inputs, members = [], True
    for line in Path(map_file).read_text(errors="surrogateescape").split("\n"):
        if line.startswith("Discarded input sections"):
            members = False
        found = (members and MEMBER.fullmatch(line)) or OBJECT.fullmatch(line)
        if found and found.group(1) not in inputs:
            inputs.append(found.group(1))
    return inputs


def source_packages(inputs, build_dir, prefixes, card_licence, card_version):
    """{source package: Package} of the inputs, the card's own as festcard."""
    card = Package("festcard", card_version)
    card.notices[Path(card_licence).name] = Path(card_licence)
    packages = {"festcard": card}
    installed = []
    for entry in inputs:
        absolute, name = os.path.normpath(os.path.join(build_dir, entry)), os.path.basename(entry)
        if absolute.startswith(build_dir + "/"):
            card.files.append(name)
            continue
        prefix = next((prefix for prefix in prefixes if absolute.startswith(prefix + "/")), None)
        if prefix is None:
            real = os.path.realpath(absolute)
            if real not in installed:
                installed.append(real)
            continue
        kept = licences.kept_packages(prefix)
        if not kept:
            sys.exit(f"{prefix} keeps no licence notices: build it again with tools/windows/dependencies.sh")
        for package_name in kept:
            if licences.licence("windows", package_name) and licences.missing("windows", prefix, package_name):
                sys.exit(f"{prefix} lacks notices of {package_name}: tools/windows/dependencies.sh keeps them")
            folder = licences.kept_folder(prefix, package_name)
            package = packages.setdefault(package_name, Package(package_name))
            package.version = licences.kept_version(folder)
            package.notices = {notice: folder / notice for notice in licences.kept_notices(folder)}
            package.files.append(name)
    if installed:
        add_debian_packages(packages, installed)
    return packages


def add_debian_packages(packages, installed):
    """The Debian packages that installed those files, by source package:
    each binary package's copyright file, with the common licence texts it
    refers to (the last binary package's, where a source has several)."""
    owners = subprocess.run(["dpkg-query", "-S", *installed], capture_output=True, text=True, check=True).stdout
    inputs_of = {}
    for line in owners.splitlines():
        found = re.fullmatch(r"([^:]+): (.*)", line)
        if not found:
            sys.exit(f"dpkg-query -S answered {line!r}, which names no one package")
        inputs_of.setdefault(found.group(1), []).append(os.path.basename(found.group(2)))
    for binary, names in inputs_of.items():
        name, version, built_using = licences.dpkg_fields(
            binary, "${source:Package}\n${source:Version}\n${Built-Using}").split("\n")[:3]
        package = packages.setdefault(name, Package(name))
        package.version = version
        # "name (= version), ...": GCC's source, for its runtime.
        package.built_using += [source for source in re.sub(r" \(= ([^)]+)\)", r"=\1", built_using).split(", ")
                                if source]
        package.notices = {"copyright": licences.installed_copyright(binary)}
        entry = licences.licence("windows", name)
        for text in entry.common_licences if entry else ():
            package.notices[f"common-licenses/{text}"] = licences.common_licence(text)
        package.files += names
