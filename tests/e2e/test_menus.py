"""The menu bar in the real program: accelerators, the pointer, quitting, hidden items."""

import json
import os
import subprocess
import unittest

from harness import (BUILD_DIR, AppTestCase, click, pause, press, tearDownModule,  # noqa: F401
                     wait_until, window_geometry, x11_environment, x11_windows)
from screenshot import xwd_to_png

ARTIFACTS = os.path.join(BUILD_DIR, "test-artifacts")


class MenuBar(AppTestCase):
    """Runs the shipped game page without launch options, as a player would."""

    def launch(self):
        running = self.app.start({})
        self.addCleanup(running.kill)
        running.wait_for_line(lambda line: line == "page: ready")
        self.window = x11_windows(running.pid)[0]
        return running

    def commands(self, running):
        return [json.loads(line[len("page: menu-command "):]) for line in running.lines()
                if line.startswith("page: menu-command ")]

    def open_menu(self, running, title_offset):
        """Clicks a title of the menu bar; gives the popover's window."""
        x, y, _, _ = window_geometry(self.window)
        click(x + title_offset, y + 12)
        popovers = wait_until(lambda: [w for w in x11_windows(running.pid) if w != self.window])
        self.assertTrue(popovers, "the menu did not open")
        pause(0.5)  # let it draw
        return popovers[0]

    def test_accelerators_reach_the_page(self):
        running = self.launch()
        for keys in ("ctrl+n", "ctrl+s", "ctrl+k", "ctrl+z", "ctrl+shift+z", "ctrl+a",
                     "ctrl+alt+h"):
            press(self.window, keys)
        wait_until(lambda: len(self.commands(running)) >= 3)
        pause(0.5)
        self.assertEqual(self.commands(running),
                         [["new-game"], ["show-scores"], ["show-card-counts"]])
        self.assertTrue(running.alive())

    def test_the_pointer_chooses_options_and_the_menu_shows_their_marks(self):
        running = self.launch()
        popover = self.open_menu(running, 175)  # "Options"
        os.makedirs(ARTIFACTS, exist_ok=True)
        dump = subprocess.run(["xwd", "-id", str(popover), "-silent"], capture_output=True,
                              env=x11_environment(), check=True).stdout
        with open(os.path.join(ARTIFACTS, "options-menu.png"), "wb") as artefact:
            artefact.write(xwd_to_png(dump))
        x, y, _, _ = window_geometry(popover)
        click(x + 60, y + 22)  # "Sound", the first item
        wait_until(lambda: self.commands(running))
        self.assertEqual(self.commands(running), [["sound", False]])

    def test_ctrl_q_asks_the_page_first(self):
        running = self.launch()
        press(self.window, "ctrl+n")
        wait_until(lambda: "page: match started" in running.lines())
        press(self.window, "ctrl+q")
        sheet = wait_until(lambda: len(x11_windows(running.pid)) == 2 and x11_windows(running.pid))
        self.assertTrue(sheet, "no confirmation while a match is in progress")
        press(sheet[-1], "Return")  # Cancel
        wait_until(lambda: len(x11_windows(running.pid)) == 1)
        pause(0.5)
        self.assertTrue(running.alive())

        # Closing the window is quitting too; after Cancel a new question is asked.
        press(self.window, "ctrl+w")
        sheet = wait_until(lambda: len(x11_windows(running.pid)) == 2 and x11_windows(running.pid))
        self.assertTrue(sheet)
        press(sheet[-1], "Tab", "Tab", "space")

    def test_ctrl_q_quits_at_once_without_a_match(self):
        running = self.launch()
        press(self.window, "ctrl+q")
        self.assertEqual(running.wait(timeout=10), 0)

    def test_ctrl_w_as_the_very_first_key_closes_the_window(self):
        # No key before it: the window's own actions must already be in place.
        running = self.launch()
        press(self.window, "ctrl+w")
        self.assertEqual(running.wait(timeout=10), 0, running.lines())

    def test_check_for_updates_is_hidden_without_a_feed(self):
        def application_menu_height(info):
            with open(os.path.join(self.app.share, "info.json"), "w") as target:
                json.dump(info, target)
            running = self.launch()
            popover = self.open_menu(running, 20)  # "Quillmere"
            height = window_geometry(popover)[3]
            running.kill()
            return height

        shipped = {"Name": "Quillmere", "DisplayVersion": "0.1.0", "BuildVersion": "1"}
        with_feed = dict(shipped, UpdateFeedURL="https://updates.invalid/feed.json",
                         UpdatePublicKey="AAAA")
        self.assertLess(application_menu_height(shipped), application_menu_height(with_feed))


if __name__ == "__main__":
    unittest.main()
