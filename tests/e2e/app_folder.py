"""A private copy of the built application folder, the programs run from it, and what their
automation report says."""

import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import unittest

from displays import WAYLAND, WAYLAND_SOCKET, display
from processes import Running

BUILD_DIR = os.environ.get("QM_BUILD_DIR") or os.path.join(
    os.path.dirname(__file__), "..", "..", "build")
START_PAGE = "game://app/index.html"


def build_game(folder):
    """Builds the program of another game folder (docs/example, say) beside BUILD_DIR, configured
    as BUILD_DIR is, and gives (the program, its resources folder). The build folder is kept
    between runs, and a second game's build shares all but one file with the first's through
    the compiler cache, so this costs seconds once the first build is done."""
    build = os.path.normpath(BUILD_DIR) + "-" + os.path.basename(os.path.normpath(folder))
    cache = {}
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as source:
        for line in source:
            key, _, value = line.strip().partition("=")
            cache[key.partition(":")[0]] = value
    same = ["-D%s=%s" % (key, cache[key]) for key in (
        "CMAKE_BUILD_TYPE", "CMAKE_C_COMPILER", "CMAKE_CXX_COMPILER", "CMAKE_CXX_FLAGS",
        "CMAKE_C_COMPILER_LAUNCHER", "CMAKE_CXX_COMPILER_LAUNCHER", "QM_WERROR", "QM_SANITIZE",
        "QM_BUILD_UPDATE_ENGINE") if cache.get(key)]
    source = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    # Modules run side by side (ctest -j) may build the same game at once: one at a time.
    os.makedirs(build, exist_ok=True)
    with open(build + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja", "-DQM_GAME=" + folder,
                        *same], check=True, capture_output=True)
        subprocess.run(["cmake", "--build", build, "--target", "quillmere", "quillmere_resources"],
                       check=True, capture_output=True)
    # The program is named after the game: the one whose resources hold the game's info.json.
    program = [name for name in os.listdir(os.path.join(build, "share"))
               if os.path.isfile(os.path.join(build, "share", name, "info.json"))
               and os.path.isfile(os.path.join(build, "bin", name))][0]
    return os.path.join(build, "bin", program), os.path.join(build, "share", program)


class AppFolder:
    """A private copy of the built application folder, with its own home folders: Quillmere's,
    or another game's given as build_game gives it (its program, its resources folder)."""

    def __init__(self, web_files=None, keep_web=True, game=None):
        self.root = tempfile.mkdtemp(prefix="quillmere-e2e-")
        self.prefix = os.path.join(self.root, "app")
        program, resources = game or (os.path.join(BUILD_DIR, "bin", "quillmere"),
                                      os.path.join(BUILD_DIR, "share", "quillmere"))
        self.name = os.path.basename(program)
        share = os.path.join(self.prefix, "share", self.name)
        os.makedirs(os.path.join(self.prefix, "bin"))
        shutil.copy2(program, os.path.join(self.prefix, "bin", self.name))
        shutil.copytree(resources, share, symlinks=True)
        # The shell's translations, which a run under an English or C locale never reads.
        locale = os.path.join(os.path.dirname(resources), "locale")
        if os.path.isdir(locale):
            shutil.copytree(locale, os.path.join(self.prefix, "share", "locale"), symlinks=True)
        self.share = share
        self.web = os.path.join(share, "web")
        if not keep_web:
            shutil.rmtree(self.web)
        if web_files is not None:
            shutil.rmtree(self.web, ignore_errors=True)
            os.makedirs(self.web)
            for name, content in web_files.items():
                self.write_web(name, content)
        self.home = os.path.join(self.root, "home")
        for folder in ("data", "config", "cache", "state", "runtime"):
            os.makedirs(os.path.join(self.home, folder), mode=0o700)

    @property
    def binary(self):
        return os.path.join(self.prefix, "bin", self.name)

    def write_web(self, name, content):
        path = os.path.join(self.web, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        mode = "wb" if isinstance(content, bytes) else "w"
        with open(path, mode) as target:
            target.write(content)
        return path

    def use_rendering(self, rendering):
        """Sets info.json's "Rendering" ("software", "hardware"), or leaves the choice to the
        display with None."""
        path = os.path.join(self.share, "info.json")
        with open(path) as source:
            info = json.load(source)
        info.pop("Rendering", None)
        if rendering is not None:
            info["Rendering"] = rendering
        with open(path, "w") as target:
            json.dump(info, target)

    def environment(self, extra=None):
        env = dict(os.environ)
        env.update({
            "DISPLAY": display().name,
            "GDK_BACKEND": "x11",
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_STATE_HOME": os.path.join(self.home, "state"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
            "NO_AT_BRIDGE": "1",
            "GTK_A11Y": "none",
            # No session bus unless a test brings its own: a player's launches join each other
            # through it, and tests that run two programs side by side must not.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.home, "runtime", "no-bus"),
        })
        env.pop("WAYLAND_DISPLAY", None)
        # The shell speaks the tester's language otherwise; a test that wants another says so.
        for variable in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
            env.pop(variable, None)
        env["LANG"] = "C.UTF-8"
        if WAYLAND:
            env.pop("DISPLAY")
            display().link_into(env["XDG_RUNTIME_DIR"])
            env.update({"WAYLAND_DISPLAY": WAYLAND_SOCKET, "GDK_BACKEND": "wayland"})
        env.update(extra or {})
        return env

    def start(self, options, env=None, binary=None, rss_limit=None, arguments=()):
        """Starts the program with launch options given as a dict of key to text.

        arguments are the program's own options ("--web-folder", DIR), given before the
        launch options. With rss_limit (bytes) a watchdog kills the program once its resident
        memory passes the limit, so a runaway read cannot take the machine's memory with it."""
        command = [binary or self.binary, *arguments]
        for key, value in options.items():
            command += ["-" + key, value]
        return Running(command, self.environment(env), rss_limit)

    def run(self, options, timeout=40, env=None, rss_limit=None, arguments=()):
        """Runs to the end; gives (return code, stdout lines, stderr text)."""
        running = self.start(options, env, rss_limit=rss_limit, arguments=arguments)
        code = running.wait(timeout)
        return code, running.lines(), running.stderr()

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


def shell_lines(lines):
    """Only the automation report, without the page's own log lines."""
    return [line for line in lines if line.startswith("shell: ")]


def eval_value(lines):
    """The value of the "shell: eval" line, parsed as JSON."""
    for line in lines:
        if line.startswith("shell: eval ") and not line.startswith("shell: eval error "):
            return json.loads(line[len("shell: eval "):])
    raise AssertionError("no eval line in %r" % (lines,))


class AppTestCase(unittest.TestCase):
    """A test case with a fresh application folder per test."""

    web_files = None

    def setUp(self):
        self.app = AppFolder(self.web_files)
        self.addCleanup(self.app.close)

    def automation(self, script=None, delay="0", **options):
        """Runs an automation with a script and quits; gives the output lines."""
        settings = {"ShellDelay": delay, "ShellQuit": "yes"}
        if script is not None:
            settings["ShellEval"] = script
        settings.update(options)
        code, lines, stderr = self.app.run(settings)
        self.assertEqual(code, 0, stderr)
        return lines
