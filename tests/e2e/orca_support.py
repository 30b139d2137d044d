"""Debian's screen reader, Orca, listening to the desktop as a blind player's would, and what it
says, read back.

Orca runs on a private session bus with its accessibility bus (a11y_support.AccessibilityBus),
under the tests' Xvfb, with a home and XDG folders of its own in a scratch folder, so it neither
reads nor writes the real user's settings. It speaks through speech-dispatcher, started here on
a socket of its own, whose one output module runs a command for each utterance: the command
writes the utterance as a line into a file, and that file is what the test hears. Orca's own
debug log is kept beside it for the failure messages.
"""

import os
import re
import shutil
import signal
import subprocess
import time

from a11y_support import AccessibilityBus
from harness import display, pause, scaled

SPEECHD_CONFIG = """\
AddModule "recorder" "sd_generic" "recorder.conf"
DefaultModule recorder
LanguageDefaultModule "en" "recorder"
AudioOutputMethod "libao"
LogLevel 3
LogDir "{logs}"
"""
# $DATA is the utterance, which the module hands to the shell inside single quotes, escaped.
RECORDER_CONFIG = """\
GenericExecuteSynth "printf '%s\\\\n' \\'$DATA\\' >> {spoken}"
AddVoice "en" "MALE1" "recorder"
GenericLanguage "en" "en" "utf-8"
# Whole utterances, not cut into sentences.
GenericDelimiters "\x7f"
GenericMaxChunkLength 10000
"""


class Orca:
    """Orca and speech-dispatcher, listening; start the program with env=orca.environment."""

    def __init__(self):
        missing = [tool for tool in ("orca", "speech-dispatcher") if shutil.which(tool) is None]
        if missing:
            raise RuntimeError("%s not found; install orca and speech-dispatcher "
                               "(scripts/install-deps.sh test)" % " and ".join(missing))
        self.bus = AccessibilityBus()
        root = self.bus.root
        try:
            self.spoken_file = os.path.join(root, "spoken.txt")
            self.debug_file = os.path.join(root, "orca-debug.txt")
            self.logs = os.path.join(root, "logs")
            config = os.path.join(root, "config")
            speechd = os.path.join(config, "speech-dispatcher")
            os.makedirs(os.path.join(speechd, "modules"))
            os.makedirs(self.logs)
            for folder in ("data", "cache", "state"):
                os.makedirs(os.path.join(root, folder))
            with open(os.path.join(speechd, "speechd.conf"), "w") as target:
                target.write(SPEECHD_CONFIG.format(logs=self.logs))
            with open(os.path.join(speechd, "modules", "recorder.conf"), "w") as target:
                target.write(RECORDER_CONFIG.format(spoken=self.spoken_file))
            # The module opens a sound device it never plays on: libao's null device will do.
            with open(os.path.join(root, ".libao"), "w") as target:
                target.write("default_driver=null\n")
            socket = os.path.join(root, "runtime", "speechd.sock")
            self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
                        "HOME": root, "XDG_CONFIG_HOME": config,
                        "XDG_DATA_HOME": os.path.join(root, "data"),
                        "XDG_CACHE_HOME": os.path.join(root, "cache"),
                        "XDG_STATE_HOME": os.path.join(root, "state"),
                        "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
                        "DISPLAY": display().name,
                        "DBUS_SESSION_BUS_ADDRESS": self.bus.address,
                        "SPEECHD_ADDRESS": "unix_socket:" + socket}
            self.output = open(os.path.join(root, "processes.txt"), "wb")
            self.speechd = subprocess.Popen(
                ["speech-dispatcher", "--run-single", "--timeout", "0",
                 "--communication-method", "unix_socket", "--socket-path", socket,
                 "--config-dir", speechd, "--log-dir", self.logs],
                env=self.env, stdin=subprocess.DEVNULL, stdout=self.output,
                stderr=subprocess.STDOUT, start_new_session=True)
            self.orca = None
            if not self._wait(lambda: os.path.exists(socket), 10):
                raise RuntimeError("speech-dispatcher did not start: " + self.diagnosis())
            self.orca = subprocess.Popen(
                ["orca", "--debug-file=" + self.debug_file], env=self.env,
                stdin=subprocess.DEVNULL, stdout=self.output, stderr=subprocess.STDOUT,
                start_new_session=True)
            # Orca says so once it listens to the desktop.
            if not self._wait(lambda: "Screen reader on." in self.heard(), 30):
                raise RuntimeError("Orca did not start speaking: " + self.diagnosis())
        except BaseException:
            self.close()
            raise

    @staticmethod
    def _wait(condition, timeout):
        deadline = time.monotonic() + scaled(timeout)
        while time.monotonic() < deadline:
            if condition():
                return True
            pause(0.1)
        return condition()

    @property
    def environment(self):
        """The bus and GTK's accessibility, for the program Orca is to hear."""
        return self.bus.environment

    def heard(self):
        """Every utterance so far, each stripped of the blanks around it."""
        try:
            with open(self.spoken_file, encoding="utf-8", errors="replace") as source:
                return [line.strip() for line in source.read().splitlines()]
        except FileNotFoundError:
            return []

    def wait_to_hear(self, pattern, after=0, timeout=20):
        """The index of the first utterance from index `after` on that matches the pattern
        (a regular expression, searched), waiting for it; fails when it isn't said."""
        expression = re.compile(pattern)

        def find():
            for index, line in enumerate(self.heard()[after:], start=after):
                if expression.search(line):
                    return index + 1  # 0 is a find too
            return None

        found = None
        deadline = time.monotonic() + scaled(timeout)
        while found is None and time.monotonic() < deadline:
            found = find()
            if found is None:
                pause(0.1)
        found = found or find()
        if found is None:
            raise AssertionError("never heard %r; heard %r\n%s"
                                 % (pattern, self.heard()[after:], self.diagnosis()))
        return found - 1

    def diagnosis(self):
        """What Orca and speech-dispatcher said about themselves, for a failure message."""
        self.output.flush()
        parts = []
        for path in (self.output.name, self.debug_file):
            try:
                with open(path, errors="replace") as source:
                    text = source.read()
            except FileNotFoundError:
                continue
            if path == self.debug_file:
                text = "\n".join(line for line in text.splitlines()
                                 if "SPEECH OUTPUT" in line or "defunct" in line or "ERROR" in line)
            parts.append("%s:\n%s" % (os.path.basename(path), text[-3000:]))
        return "\n".join(parts)

    def close(self):
        for process in (getattr(self, "orca", None), getattr(self, "speechd", None)):
            if process is not None and process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(timeout=scaled(10))
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        if getattr(self, "output", None) is not None:
            self.output.close()
        self.bus.close()
