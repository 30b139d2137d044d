"""A second game's menu bar: docs/example built from its folder alone, its menus.json shown by
GTK (read back from the menu model GTK publishes on the session bus) and its keys reaching the
page."""

import ast
import os
import subprocess
import unittest

from harness import (AppTestCase, SessionBus, build_game, pause, press,  # noqa: F401
                     tearDownModule, wait_until, x11_windows)

EXAMPLE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                        "docs", "example"))
APPLICATION_ID = "app.quillmere.ExampleGame"


def published_menu_bar(bus):
    """The menu bar as GTK publishes it (org.gtk.Menus): a list of (title, items), each item its
    label and accelerator, with "-" between sections."""
    path = "/" + APPLICATION_ID.replace(".", "/") + "/menus/menubar"
    said = subprocess.run(
        ["gdbus", "call", "--session", "--dest", APPLICATION_ID, "--object-path", path,
         "--method", "org.gtk.Menus.Start", "[%s]" % ",".join(map(str, range(64)))],
        env={**os.environ, **bus.environment}, capture_output=True, text=True, check=True).stdout
    # GVariant text as a Python literal: no type names, no variant brackets.
    text = said.replace("uint32 ", "").replace("<'", "'").replace("'>", "'")
    text = text.replace("<(", "(").replace(")>", ")")
    menus = {(group, menu): items for group, menu, items in ast.literal_eval(text)[0]}

    def flatten(key):
        entries = []
        for item in menus[key]:
            if ":section" in item:
                if entries:
                    entries.append("-")
                entries += flatten(item[":section"])
            elif ":submenu" in item:
                entries.append((item["label"], flatten(item[":submenu"])))
            else:
                entries.append((item["label"], item.get("accel", "")))
        return entries
    return flatten((0, 0))


class ExampleMenuBar(AppTestCase):
    @classmethod
    def setUpClass(cls):
        cls.program, cls.share = build_game(EXAMPLE)

    def launch(self):
        bus = SessionBus()
        self.addCleanup(bus.close)
        running = self.app.start({}, env=bus.environment, binary=self.program)
        self.addCleanup(running.kill)
        running.wait_for_line(lambda line: line == "page: example ready (reply null)")
        return running, bus

    def test_the_menu_bar_is_the_games_own(self):
        _, bus = self.launch()
        bar = wait_until(lambda: published_menu_bar(bus))
        self.assertEqual([title for title, _ in bar],
                         ["Example Game", "File", "Edit", "View", "Table", "Window", "Help"])
        menus = dict(bar)
        # No Services menu and no Hide Others: nothing on this desktop would answer them.
        self.assertEqual(menus["Example Game"], [
            ("About Example Game", ""), ("Check for Updates\u2026", ""), "-",
            ("Hide Example Game", "<Control>h"), ("Show All", ""), "-",
            ("Quit Example Game", "<Control>q")])
        self.assertEqual(menus["File"], [("Start Match", "<Control>g"), "-",
                                         ("Close Window", "<Control>w")])
        # The example may go full screen, so the shell adds its item after the game's.
        self.assertEqual(menus["View"],
                         [("Show Hints", "<Control>i"), "-", ("Enter Full Screen", "F11")])
        self.assertEqual(menus["Table"], [("Shuffle", "<Shift><Control>s"), "-", ("Slow", ""),
                                          ("Normal", ""), ("Fast", "F6")])
        self.assertEqual(menus["Help"], [("Example Game Rules", "F1")])

    def test_its_keys_reach_the_page(self):
        running, _ = self.launch()
        window = x11_windows(running.pid)[0]
        # Quillmere's New Game key is no key of this game's: the page gets it as a key press.
        for keys in ("ctrl+n", "ctrl+g", "ctrl+i", "ctrl+i", "F6", "ctrl+shift+s", "F1"):
            press(window, keys)
        expected = ["new-game", "show-hints false", "show-hints true", "speed 2", "shuffle",
                    "rules"]

        def commands():
            return [line[len("page: menu-command "):] for line in running.lines()
                    if line.startswith("page: menu-command ")]
        wait_until(lambda: len(commands()) >= len(expected))
        pause(0.5)
        self.assertEqual(commands(), expected)


if __name__ == "__main__":
    unittest.main()
