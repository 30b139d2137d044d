"""One instance per player through the session bus, and the application id on its window."""

import json
import os
import re
import subprocess
import time
import unittest

from harness import (AppTestCase, SessionBus, pause, scaled, tearDownModule,  # noqa: F401
                     wait_until, x11_environment, x11_windows)


def x11(*command):
    return subprocess.run(command, env=x11_environment(),
                          capture_output=True, text=True, check=True).stdout


def focused_window():
    return int(x11("xdotool", "getwindowfocus").strip())


def focus_root_window():
    """Takes the focus away from every window (there is no window manager to ask)."""
    root = re.search(r"Window id: (0x[0-9a-f]+)", x11("xwininfo", "-root")).group(1)
    x11("xdotool", "windowfocus", "--sync", root)


def text_property(window, name):
    """The strings of an X11 text property, e.g. ["res_name", "res_class"] for WM_CLASS."""
    return re.findall(r'"((?:[^"\\]|\\.)*)"', x11("xprop", "-notype", "-id", str(window), name))


class SingleInstance(AppTestCase):
    """The shipped game, launched the way a player launches it, on a bus of the test's own."""

    def setUp(self):
        super().setUp()
        # Set up before any program, so it is closed after them: GLib ends a program whose
        # session bus goes away.
        self.bus = SessionBus()
        self.addCleanup(self.bus.close)
        with open(os.path.join(self.app.share, "info.json")) as source:
            self.application_id = json.load(source)["ApplicationId"]

    def launch(self, options=None, arguments=(), bus=True):
        running = self.app.start(options or {}, env=self.bus.environment if bus else None,
                                 arguments=arguments)
        self.addCleanup(running.kill)
        return running

    def launch_player(self, arguments=(), bus=True, ready="page: ready"):
        """A launch that must run on its own: its page loads and it shows one window."""
        running = self.launch(arguments=arguments, bus=bus)
        running.wait_for_line(lambda line: line == ready)
        windows = wait_until(lambda: x11_windows(running.pid))
        self.assertEqual(len(windows), 1, "%s: %s" % (arguments, windows))
        return running, windows[0]

    def hand_over(self):
        """A launch that must hand over to a running instance: it ends and shows nothing."""
        running = self.launch()
        seen = set()
        deadline = time.monotonic() + scaled(20)
        while running.alive() and time.monotonic() < deadline:
            seen.update(x11_windows(running.pid))
            pause(0.05)
        self.assertEqual(running.wait(timeout=1), 0, running.stderr())
        self.assertEqual(seen, set(), "the second launch showed a window")
        self.assertEqual(running.lines(), [])

    def test_a_player_has_one_instance(self):
        first, window = self.launch_player()

        with self.subTest("a second launch presents the first one's window"):
            focus_root_window()
            self.hand_over()
            self.assertTrue(first.alive())
            self.assertEqual(x11_windows(first.pid), [window])
            self.assertTrue(wait_until(lambda: focused_window() == window, timeout=5),
                            "the running window was not presented")

        with self.subTest("automation runs never join"):
            runs = [self.launch({"ShellEval": "return %d" % n, "ShellDelay": "0",
                                 "ShellQuit": "yes"}) for n in (1, 2)]
            for n, run in enumerate(runs, 1):
                self.assertEqual(run.wait(), 0, run.stderr())
                self.assertIn("shell: eval %d" % n, run.lines())
            self.assertEqual(x11_windows(first.pid), [window])

        with self.subTest("developer sessions stand alone"):
            folder = os.path.join(self.app.root, "working-copy")
            os.makedirs(folder)
            with open(os.path.join(folder, "index.html"), "w") as page:
                page.write("<!doctype html><script>__shell.log('working copy')</script>")
            web_folder, _ = self.launch_player(["--web-folder", folder], ready="page: working copy")
            inspector, _ = self.launch_player(["--inspector"])
            self.assertTrue(web_folder.alive() and inspector.alive())
            web_folder.kill()
            inspector.kill()
            self.assertEqual(x11_windows(first.pid), [window])

        with self.subTest("--replace asks the running instance to quit and takes over"):
            replacement = self.launch(arguments=["--replace"])
            self.assertEqual(first.wait(timeout=20), 0, first.stderr())
            replacement.wait_for_line(lambda line: line == "page: ready")
            replacement_window = wait_until(lambda: x11_windows(replacement.pid))
            self.assertEqual(len(replacement_window), 1)
            # It now holds the name: the next launch hands over to it.
            self.hand_over()
            self.assertTrue(replacement.alive())
            self.assertEqual(x11_windows(replacement.pid), replacement_window)
            replacement.kill()

        with self.subTest("without a session bus every launch stands alone"):
            one, one_window = self.launch_player(bus=False)
            two, two_window = self.launch_player(bus=False)
            self.assertNotEqual(one_window, two_window)
            self.assertTrue(one.alive() and two.alive())

    def test_the_window_carries_the_application_id(self):
        _, window = self.launch_player()
        # The class is what the desktop entry's StartupWMClass names.
        self.assertEqual(text_property(window, "WM_CLASS")[1:], [self.application_id])
        self.assertEqual(text_property(window, "_GTK_APPLICATION_ID"), [self.application_id])


if __name__ == "__main__":
    unittest.main()
