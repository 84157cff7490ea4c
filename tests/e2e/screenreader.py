"""Orca, the screen reader of the Linux desktop, on a test's private X server,
speaking into a file.

What a blind user hears is what Orca hands to speech-dispatcher; here its
speech goes to the generic output module, whose command appends each
utterance to a file, one a line. Nothing is played: speech-dispatcher only
needs an audio device to start, and a null ALSA device serves.

Orca, speech-dispatcher and metacity (the window manager, so that windows get
the focus as on a desktop) each run with a home folder, a runtime folder and
in-memory GSettings of the test's own, on the test's accessibility bus
(assistive.py). Orca is started through its Python modules rather than its
command, which ends or refuses to run beside any other Orca of the same user:
this one keeps its own process name and troubles no one's screen reader. Its
debug log is line-buffered, so that what it saw is there to read when a
check fails.
"""

import importlib.util
import os
import shutil
import signal
import subprocess
import sys

import assistive
import desktops
import waiting

TOOLS = ("speech-dispatcher", "metacity")
SPEECH_MODULE = "/usr/lib/speech-dispatcher-modules/sd_generic"

# Started as Orca's own command starts it, with a debug log that is written
# line by line and Orca's settings in the folder given.
LAUNCHER = """
import sys
from orca import debug
debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[2], "w", buffering=1)
from orca import orca
manager = orca.getSettingsManager()
manager.activate(sys.argv[1], {"enableBraille": False, "enableSound": False})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
"""

# Orca's desktop keyboard layout.
WHERE_AM_I = "KP_Enter"
SAY_ALL = "KP_Add"
REVIEW_PREVIOUS_LINE = "KP_Home"
REVIEW_CURRENT_LINE = "KP_Up"
REVIEW_NEXT_LINE = "KP_Page_Up"
TOGGLE_FLAT_REVIEW = "KP_Subtract"


def require_tools():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if not os.access(SPEECH_MODULE, os.X_OK):
        missing.append("speech-dispatcher's generic module")
    if importlib.util.find_spec("orca") is None:
        missing.append("orca")
    if missing:
        raise RuntimeError("missing " + ", ".join(missing) + ": install Debian's orca, speech-dispatcher and "
                           "metacity (tools/build.sh test does)")


class ScreenReader:
    """Orca on an XServer, with what it has said read from its speech file."""

    def __init__(self, server, name):
        self.server = server
        self.folder = os.path.join(server.workdir, f"orca-{name}")
        self.home = os.path.join(self.folder, "home")
        self.runtime = os.path.join(self.folder, "runtime")
        os.makedirs(self.home)
        os.mkdir(self.runtime, 0o700)
        self.speech_path = os.path.join(self.folder, "speech.txt")
        self.log_path = os.path.join(self.folder, "orca-debug.txt")
        self.processes = []
        self.read_at = 0

    def env(self):
        return self.server.env(**assistive.session().env(), HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                               XDG_CONFIG_HOME=os.path.join(self.home, ".config"), GSETTINGS_BACKEND="memory")

    def _start(self, command, log_name):
        with open(os.path.join(self.folder, log_name), "wb") as log:
            process = subprocess.Popen(command, env=self.env(), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                       preexec_fn=waiting.die_with_parent)
        self.processes.append(process)
        return process

    def _write_speech_settings(self):
        config = os.path.join(self.home, ".config", "speech-dispatcher")
        os.makedirs(os.path.join(config, "modules"))
        with open(os.path.join(self.home, ".asoundrc"), "w") as file:
            file.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
        with open(os.path.join(config, "speechd.conf"), "w") as file:
            file.write('AddModule "filelog" "sd_generic" "filelog.conf"\n'
                       'DefaultModule filelog\n'
                       'AudioOutputMethod "alsa"\n'
                       'SymbolsPreproc "none"\n')
        # One utterance a line, whole: no chunks cut at punctuation.
        with open(os.path.join(config, "modules", "filelog.conf"), "w") as file:
            file.write(f'GenericExecuteSynth "printf \'%s\\\\n\' \\\'$DATA\\\' >> {self.speech_path}"\n'
                       'GenericDelimiters ""\n'
                       'GenericMaxChunkLength 100000\n'
                       'GenericPunctNone ""\nGenericPunctSome ""\nGenericPunctMost ""\nGenericPunctAll ""\n'
                       # Text in UTF-8, whatever the language Orca asks for.
                       'GenericLanguage "en" "en" "utf-8"\nGenericLanguage "uk" "uk" "utf-8"\n'
                       'AddVoice "en" "MALE1" "en"\nAddVoice "uk" "MALE1" "uk"\n')
        open(self.speech_path, "w").close()

    def start(self):
        require_tools()
        self._write_speech_settings()
        # On the session bus, as on a desktop: metacity's toolkit asks it for the accessibility bus.
        self.window_manager = desktops.WindowManager(self.server, "metacity", home=self.home,
                                                     extra_env=assistive.session().env())
        self.speech = self._start(["speech-dispatcher", "--run-single", "--timeout", "0",
                                   "--config-dir", os.path.join(self.home, ".config", "speech-dispatcher")],
                                  "speech-dispatcher.log")
        self.orca = self._start([sys.executable, "-c", LAUNCHER, os.path.join(self.folder, "settings"), self.log_path],
                                "orca.log")
        self.wait_for_speech(lambda said: said, "Orca to say it has started")
        return self

    def stop(self):
        # Orca takes its time over SIGTERM, and has nothing to keep.
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGKILL)
                process.wait()
        self.processes = []
        self.window_manager.stop()

    # --- what it said ---------------------------------------------------------

    def spoken(self):
        """Every utterance so far."""
        with open(self.speech_path, encoding="utf-8", errors="replace") as file:
            return file.read().splitlines()

    def said_since_mark(self):
        return self.spoken()[self.read_at:]

    def mark(self):
        """From here on, said_since_mark() holds only what is said afterwards."""
        self.read_at = len(self.spoken())

    def wait_for_speech(self, accept, what, timeout=waiting.DEADLINE):
        """Waits until what was said since the mark satisfies accept, and returns it."""
        def probe():
            for process in self.processes:
                if process.poll() is not None:
                    raise AssertionError(f"{process.args[0]} ended with {process.returncode}: {self.logs()}")
            return self.said_since_mark()
        return waiting.wait_for(probe, accept, what, timeout=timeout)

    def logs(self):
        texts = []
        for name in ("orca.log", "speech-dispatcher.log"):
            try:
                with open(os.path.join(self.folder, name), errors="replace") as file:
                    texts.append(f"{name}: {file.read()[-2000:]}")
            except OSError:
                pass
        return "\n".join(texts)

    def debug_log(self):
        with open(self.log_path, errors="replace") as file:
            return file.read()
