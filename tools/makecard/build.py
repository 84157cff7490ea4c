"""The card's steps, in their order: the photos, the Linux programs, and,
where their builds are set up, the Windows programs (each .exe and its zip)
and the portable Linux programs (each in its tarball)."""

import contextlib
import subprocess
from dataclasses import dataclass

import photos
import steps
from command_line import SOURCE
from refusals import Refusal

TOOLS = SOURCE / "tools"


class Failed(Exception):
    """A step of the build failed; its name."""


@dataclass
class Step:
    name: str
    # What DIR shows of it, through DIR/card; None for a step of the card's own folder.
    part: str | None
    # Its commands, given the staging folder and the settings: each with what
    # it does before ninja counts, and its environment.
    commands: object
    # The program that says whether its build is set up here, and what is said when it is not.
    ready: object = None
    not_ready: str = ""


def linux(staging, settings):
    # A release build, as the card goes to others: stripped, without debug
    # information or symbols, which would carry the paths of this machine's
    # build folder and name the word's salt and hash.
    return [("configuring", ["cmake", "-S", SOURCE, "-B", staging, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                             "-DBUILD_TESTING=OFF", "-DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s", *settings], {}),
            ("building", ["cmake", "--build", staging], {})]


def windows(staging, settings):
    # Its libraries built once by tools/build.sh windows.
    return [("configuring", [TOOLS / "build.sh", "windows", *settings],
             {"FESTCARD_WINDOWS_BUILD_DIR": str(staging / "windows")})]


def portable(staging, settings):
    # Their static Qt built once by tools/build.sh portable.
    return [("configuring", [TOOLS / "build.sh", "portable", *settings],
             {"FESTCARD_PORTABLE_BUILD_DIR": str(staging / "linux")})]


BUILDS = [
    Step("the Linux programs", None, linux),
    Step("the Windows programs", "windows", windows, TOOLS / "windows" / "dependencies.sh",
         "the Windows cross-build is not set up here (tools/build.sh windows sets it up)"),
    Step("the portable Linux programs", "linux", portable, TOOLS / "portable" / "dependencies.sh",
         "their static Qt is not built here (tools/build.sh portable builds it)"),
]
PHOTOS = "the photos"


def settings_for(request, staging, salt):
    """The word and the caption go to the build in files only the user can
    read (umask 077), written here byte for byte: never through CMake's own
    parsing, nor on a command line that every process can see."""
    settings = []
    if request.word is not None:
        (staging / "unlockword").write_bytes(request.word)
        settings.append(f"-DUnlockWordFile={staging / 'unlockword'}")
        # The word's salt is kept with the card, DIR/unlockword.salt: drawn
        # once for a word, so that the same card built again gives the same
        # programs, and drawn anew for another word (card/unlockwordhash.cpp).
        # The build works on a copy, which goes back to DIR only with the card
        # it made.
        if salt.is_file():
            (staging / "unlockword.salt").write_bytes(salt.read_bytes())
        settings.append(f"-DUnlockWordSalt={staging / 'unlockword.salt'}")
    if request.caption is not None:
        (staging / "caption").write_bytes(request.caption)
        settings.append(f"-DCardCaptionFile={staging / 'caption'}")
    return settings


@contextlib.contextmanager
def step(shown, name):
    """The body of a step, between its beginning and its end as shown."""
    shown.begin(name)
    try:
        yield
    except Exception:
        shown.end("failed")
        raise
    except BaseException:
        shown.end("stopped")
        raise
    shown.end("done")


def prepare_photos(request, staging, shown, log):
    """The pictures first: the build starts only once all eight are made."""
    log.note(f"{PHOTOS}: {request.photos}")
    with step(shown, PHOTOS):
        shown.status(0, photos.COUNT)

        def prepared(number, photo):
            log.write(f"{number}.jpg: from {photo.name}\n".encode())
            shown.status(number, photos.COUNT)
        try:
            _, pictures = photos.prepared(request.photos, prepared)
            photos.write(pictures, staging / "pictures")
        except photos.Refusal as refusal:
            raise Refusal(str(refusal)) from None


def ready(program, log):
    return subprocess.run([program, "--ready"], stdin=subprocess.DEVNULL, stdout=log.file,
                          stderr=subprocess.DEVNULL).returncode == 0


def make(request, staging, salt, shown, log):
    """Makes the card in staging; what DIR is to show of it."""
    settings = settings_for(request, staging, salt)
    prepare_photos(request, staging, shown, log)
    settings.append(f"-DCardPictures={staging / 'pictures'}")
    parts = ["app", "pictures"]
    for build in BUILDS:
        if build.ready and not ready(build.ready, log):
            shown.skipped(build.name, build.not_ready)
            continue
        with step(shown, build.name):
            for doing, command, environment in build.commands(staging, settings):
                shown.phase(doing)
                if steps.run(command, log, shown, environment) != 0:
                    raise Failed(build.name)
        if build.part:
            parts.append(build.part)
    return parts + ["cmake_install.cmake"]
