"""The screens the program runs on: Xvfb, or a headless sway compositor, and the X11 tools
that find its windows and type into them."""

import json
import os
import shutil
import subprocess
import tempfile
import time

from timing import pause, scaled

SCREEN = (1280, 1024)

# "wayland" runs the program on a headless wlroots compositor (sway) instead of Xvfb.
WAYLAND = os.environ.get("QM_E2E_DISPLAY") == "wayland"
WAYLAND_SOCKET = "wayland-quillmere"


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
            pause(0.05)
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


def x11_environment():
    """The tester's environment with DISPLAY on the shared display, for the X11 tools."""
    return {**os.environ, "DISPLAY": display().name}


def x11_windows(pid):
    """The visible X11 windows of a process (GTK sets _NET_WM_PID)."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                            env=x11_environment(),
                            capture_output=True, text=True)
    return [int(line) for line in result.stdout.split()]


def window_geometry(window):
    """(x, y, width, height) of an X11 window in root coordinates."""
    result = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                            env=x11_environment(), check=True)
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
                   env=x11_environment(), capture_output=True)
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys],
                   env=x11_environment(), check=True)


def click(x, y):
    """Clicks the first mouse button at (x, y) in root coordinates."""
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"],
                   env=x11_environment(), check=True)
