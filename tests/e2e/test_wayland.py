"""The program on a Wayland compositor with no X server: what the compositor sees of its window
in an automation run, and the menu accelerators. Runs only with QM_E2E_DISPLAY=wayland."""

import json
import os
import unittest

from harness import (START_PAGE, WAYLAND, AppTestCase, display, shell_lines,  # noqa: F401
                     tearDownModule, wait_until)


@unittest.skipUnless(WAYLAND, "runs on the headless Wayland compositor (QM_E2E_DISPLAY=wayland)")
class OnWayland(AppTestCase):
    def app_id(self):
        with open(os.path.join(self.app.share, "info.json")) as source:
            return json.load(source)["ApplicationId"]

    def test_an_automation_run_asks_for_no_focus(self):
        # A compositor places every window on an output, and sway focuses the first window of
        # a workspace whatever it asks: the window is there, and it asked for no attention.
        path = os.path.join(self.app.root, "shot.png")
        running = self.app.start({"ShellDelay": "0", "ShellQuit": "yes", "ShellSnapshot": path,
                                  "ShellEval": "await new Promise(r => setTimeout(r, 3000));"
                                               "return document.visibilityState"})
        self.addCleanup(running.kill)
        windows = wait_until(lambda: display().windows(self.app_id()))
        self.assertEqual(len(windows), 1, display().tree())
        self.assertFalse(windows[0]["urgent"], windows[0])
        self.assertEqual(running.wait(), 0, running.stderr())
        self.assertEqual(shell_lines(running.lines()),
                         ["shell: loaded " + START_PAGE, 'shell: eval "visible"',
                          "shell: snapshot " + path, "shell: quitting"])

    def test_menu_accelerators_reach_the_page(self):
        running = self.app.start({})
        self.addCleanup(running.kill)
        running.wait_for_line(lambda line: line == "page: ready")
        wait_until(lambda: display().windows(self.app_id()))

        def press(key, command):
            # A key can still be lost before the window has the keyboard's keymap, or has the
            # focus; asking again is harmless, as a player would.
            for _ in range(10):
                display().swaymsg('[app_id="%s"]' % self.app_id(), "focus")
                display().wtype("-M", "ctrl", "-k", key, "-m", "ctrl")
                if wait_until(lambda: command in running.lines(), timeout=1):
                    return
            self.fail("%s never came: %r" % (command, running.lines()))
        press("n", 'page: menu-command ["new-game"]')
        press("s", 'page: menu-command ["show-scores"]')


if __name__ == "__main__":
    unittest.main()
