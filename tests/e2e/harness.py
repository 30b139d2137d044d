"""Runs the real quillmere binary under Xvfb on a copy of the application folder."""

import fcntl
import json
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import time
import unittest
import zlib

BUILD_DIR = os.environ.get("QM_BUILD_DIR") or os.path.join(
    os.path.dirname(__file__), "..", "..", "build")
SCREEN = (1280, 1024)
START_PAGE = "game://app/index.html"
WEB_PROCESS_NAME = "WebKitWebProcess"

# "wayland" runs the program on a headless wlroots compositor (sway) instead of Xvfb.
WAYLAND = os.environ.get("QM_E2E_DISPLAY") == "wayland"
WAYLAND_SOCKET = "wayland-quillmere"

# Sanitizer builds run two to three times slower; every wait below stretches by this factor.
TIMEOUT_SCALE = float(os.environ.get("QM_E2E_TIMEOUT_SCALE") or 1)


def scaled(seconds):
    return seconds * TIMEOUT_SCALE


class Display:
    """One Xvfb server shared by a test module; no window manager runs on it."""

    def __init__(self):
        # GTK takes a machine with this file for a Flatpak sandbox: its windows then carry no
        # _NET_WM_PID, and no test could find them.
        if os.path.exists("/.flatpak-info"):
            raise RuntimeError("/.flatpak-info exists on this machine, so GTK believes it runs "
                               "in a Flatpak sandbox; remove it (a sandbox given a session bus "
                               "socket right in / leaves it behind) and run the tests again")
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % SCREEN, "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as source:
            number = source.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=scaled(10))


class WaylandDisplay:
    """One headless sway compositor shared by a test module, drawing with pixman, without
    Xwayland or input devices. sway refuses to run as root, so under root it runs as nobody."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="quillmere-wayland-")
        config = os.path.join(self.folder, "config")
        with open(config, "w") as target:
            # A window that asks for activation is marked urgent: a test sees that it asked.
            target.write("xwayland disable\noutput HEADLESS-1 resolution %dx%d\n"
                         "focus_on_window_activation urgent\n" % SCREEN)
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        command = ["sway", "--config", config]
        if os.getuid() == 0:
            os.chmod(self.folder, 0o755)
            os.chmod(config, 0o644)
            os.chown(runtime, 65534, 65534)
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": runtime,
               "XDG_RUNTIME_DIR": runtime, "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
               "WLR_RENDERER": "pixman"}
        self.log = open(os.path.join(self.folder, "sway.log"), "wb")
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=self.log)
        deadline = time.monotonic() + scaled(20)
        while not self._sockets(runtime, "wayland-") or not self._sockets(runtime, "sway-ipc."):
            if self.process.poll() is not None or time.monotonic() > deadline:
                with open(self.log.name, errors="replace") as log:
                    text = log.read()[-2000:]
                self.close()
                raise RuntimeError("sway did not start:\n" + text)
            time.sleep(0.05)
        self.socket = self._sockets(runtime, "wayland-")[0]
        self.ipc = self._sockets(runtime, "sway-ipc.")[0]
        self.name = WAYLAND_SOCKET

    @staticmethod
    def _sockets(runtime, prefix):
        return [os.path.join(runtime, name) for name in sorted(os.listdir(runtime))
                if name.startswith(prefix) and not name.endswith(".lock")]

    def swaymsg(self, *arguments):
        result = subprocess.run(["swaymsg", "-s", self.ipc, "-r", *arguments],
                                capture_output=True, text=True, check=True)
        return json.loads(result.stdout)

    def wtype(self, *arguments):
        """Types through a virtual keyboard (wtype's arguments). Each run of wtype gives the
        compositor a keymap of its own, and the window drops the keys that come before it has
        taken the new keymap in: a harmless key and a pause go first. A key lost all the same
        shows as a missing line, never as a wrong pass."""
        pause = ["-k", "Escape", "-s", str(int(scaled(1000)))]
        subprocess.run(["wtype", *pause, *arguments],
                       env={**os.environ, "WAYLAND_DISPLAY": self.socket}, check=True)

    def tree(self):
        """The compositor's tree of outputs and windows (swaymsg -t get_tree)."""
        return self.swaymsg("-t", "get_tree")

    def windows(self, app_id=None):
        """The windows the compositor shows, as swaymsg describes them."""
        found, nodes = [], [self.tree()]
        while nodes:
            node = nodes.pop()
            if node.get("type") in ("con", "floating_con") and node.get("app_id") is not None:
                if app_id is None or node["app_id"] == app_id:
                    found.append(node)
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return found

    def link_into(self, runtime):
        """WebKit's sandbox lets its processes reach the compositor only through the runtime
        folder, so each program's own runtime folder gets a link to the socket."""
        target = os.path.join(runtime, WAYLAND_SOCKET)
        if not os.path.exists(target):
            os.link(self.socket, target)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=scaled(10))
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


_display = None


def display():
    global _display
    if _display is None:
        _display = WaylandDisplay() if WAYLAND else Display()
    return _display


def tearDownModule():
    global _display
    if _display is not None:
        _display.close()
        _display = None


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


class SessionBus:
    """A private session bus, so that the instances of a test meet each other and nothing else.

    A program reaches it when started with env=bus.environment; without, it has no bus.
    env, when given, is the whole environment of the bus and of the services it starts."""

    def __init__(self, env=None):
        # A group of its own: the services the bus starts on demand end with it.
        self.process = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=env,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True, start_new_session=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            self.close()
            raise RuntimeError("dbus-daemon did not start")

    @property
    def environment(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
        self.process.wait(timeout=scaled(10))
        self.process.stdout.close()


class Running:
    """A started program whose standard output is read line by line as it comes."""

    def __init__(self, arguments, env, rss_limit=None):
        self.process = subprocess.Popen(
            arguments, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, start_new_session=True)
        self._lines = []
        self._stderr = []
        self._changed = threading.Condition()
        self.killed_for_memory = None  # the resident size that made the watchdog kill it
        self._readers = [
            threading.Thread(target=self._read, args=(self.process.stdout, self._lines), daemon=True),
            threading.Thread(target=self._read, args=(self.process.stderr, self._stderr), daemon=True),
        ]
        for reader in self._readers:
            reader.start()
        if rss_limit is not None:
            threading.Thread(target=self._watch_memory, args=(rss_limit,), daemon=True).start()

    def _watch_memory(self, limit):
        while self.process.poll() is None:
            size = rss(self.process.pid)
            if size is not None and size > limit:
                self.killed_for_memory = size
                try:
                    os.killpg(self.process.pid, signal.SIGKILL)
                except OSError:
                    pass
                return
            time.sleep(0.02)

    def _read(self, stream, into):
        for raw in iter(stream.readline, b""):
            with self._changed:
                into.append(raw.decode("utf-8", "replace").rstrip("\n"))
                self._changed.notify_all()
        with self._changed:
            self._changed.notify_all()

    def lines(self):
        with self._changed:
            return list(self._lines)

    def stderr(self):
        with self._changed:
            return "\n".join(self._stderr)

    def wait_for_line(self, predicate, timeout=30, after=0):
        """The first output line from index after on that satisfies predicate, waiting for it."""
        deadline = time.monotonic() + scaled(timeout)
        with self._changed:
            while True:
                for line in self._lines[after:]:
                    if predicate(line):
                        return line
                remaining = deadline - time.monotonic()
                if remaining <= 0 or (self.process.poll() is not None and
                                      not any(r.is_alive() for r in self._readers)):
                    raise AssertionError("no such line (%s); output so far: %r\nstderr: %s"
                                         % (self.describe_state(), self._lines,
                                            "\n".join(self._stderr[-20:])))
                self._changed.wait(min(remaining, 0.2))

    def describe_state(self):
        """"running", "exit status N" or "killed by SIGX", for failure messages."""
        code = self.process.poll()
        if code is None:
            return "running"
        if code < 0:
            return "killed by " + signal.Signals(-code).name
        return "exit status %d" % code

    @property
    def pid(self):
        return self.process.pid

    def wait(self, timeout=40):
        try:
            code = self.process.wait(timeout=scaled(timeout))
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("the program did not end within %s s; output: %r\nstderr: %s"
                                 % (scaled(timeout), self.lines(), self.stderr()[-2000:])) from None
        for reader in self._readers:
            reader.join(timeout=scaled(5))
        self.process.stdout.close()
        self.process.stderr.close()
        return code

    def alive(self):
        return self.process.poll() is None

    def signal(self, number):
        self.process.send_signal(number)

    def kill(self):
        if self.alive():
            os.killpg(self.process.pid, signal.SIGKILL)
        self.wait(timeout=10)


def descendants(pid):
    """Ids of every process below pid, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(), []):
            found.append(child)
            queue.append(child)
    return found


def process_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as comm:
            return comm.read().strip()
    except OSError:
        return ""


def web_processes(pid):
    """The WebKit web processes below pid (they run inside bubblewrap)."""
    # /proc's comm holds at most 15 characters.
    return [child for child in descendants(pid)
            if process_name(child) == WEB_PROCESS_NAME[:15]]


def address_sanitized(pid):
    """Whether a running process carries AddressSanitizer's runtime."""
    try:
        with open("/proc/%d/maps" % pid) as maps:
            return any("libasan" in line for line in maps)
    except OSError:
        return False


def rss(pid):
    """The resident memory of a process in bytes, or None once it is gone."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
    except (OSError, ValueError):
        pass
    return None


def x11_windows(pid):
    """The visible X11 windows of a process (GTK sets _NET_WM_PID)."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                            env={**os.environ, "DISPLAY": display().name},
                            capture_output=True, text=True)
    return [int(line) for line in result.stdout.split()]


def window_geometry(window):
    """(x, y, width, height) of an X11 window in root coordinates."""
    result = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                            env={**os.environ, "DISPLAY": display().name}, check=True)
    values = {}
    for line in result.stdout.splitlines():
        if ":" in line:
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def press(window, *keys):
    """Gives the window the keyboard focus (there is no window manager to do it) and types.

    The keys go through the X server's test extension, as a keyboard's would: events sent to a
    window directly (xdotool key --window) are synthetic, and GTK reads a modifier in them as
    still held afterwards."""
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window)],
                   env={**os.environ, "DISPLAY": display().name}, capture_output=True)
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys],
                   env={**os.environ, "DISPLAY": display().name}, check=True)


def wait_until(condition, timeout=15, step=0.1):
    deadline = time.monotonic() + scaled(timeout)
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


def png_pixels(path):
    """Width, height, channels and the raw pixel bytes of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as source:
        data = source.read()
    position, idat = 8, b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        chunk = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
            assert depth == 8 and colour in (2, 6), "not 8-bit RGB or RGBA"
        elif kind == b"IDAT":
            idat += chunk
        position += 12 + length
    channels = 4 if colour == 6 else 3
    stride = width * channels
    raw = zlib.decompress(idat)
    pixels = bytearray(stride * height)
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xff
            elif kind == 2:
                line[x] = (line[x] + up) & 0xff
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xff
            elif kind == 4:
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                           (abs(guess - corner), 2, corner))
                line[x] = (line[x] + near[2]) & 0xff
        pixels[y * stride:(y + 1) * stride] = line
        previous = line
    return width, height, channels, bytes(pixels)


def pixel_differences(first, second):
    """How two decoded pictures of one size differ: (pixels that differ at all, the largest
    difference of one colour channel)."""
    width, height, channels, a = first
    _, _, other_channels, b = second
    differing, largest = 0, 0
    for pixel in range(width * height):
        difference = max(abs(a[pixel * channels + k] - b[pixel * other_channels + k])
                         for k in range(3))
        differing += difference > 0
        largest = max(largest, difference)
    return differing, largest


def decode_png(path):
    """Width, height and the byte count of the decompressed image data."""
    with open(path, "rb") as source:
        data = source.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    position, idat, size = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        chunk = data[position + 8:position + 8 + length]
        crc = struct.unpack(">I", data[position + 8 + length:position + 12 + length])[0]
        assert zlib.crc32(kind + chunk) & 0xffffffff == crc, "bad CRC in %r" % kind
        if kind == b"IHDR":
            size = struct.unpack(">II", chunk[:8])
        elif kind == b"IDAT":
            idat += chunk
        position += 12 + length
    return size[0], size[1], len(zlib.decompress(idat))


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
