"""The About window speaks for the game: its name, version, summary, developer, licence and home
page come from the game folder, read through the accessibility tree as a screen reader reads
them."""

import json
import os
import unittest

from a11y_support import AccessibilityBus, find
from harness import AppFolder, press, tearDownModule, wait_until, x11_windows  # noqa: F401

PAGE = "<!doctype html><title>about fixture</title><script>window.__shell.log('ready')</script>"


def texts(node):
    return [n["name"] for n in find(node, lambda n: n.get("name"))] + \
        [n["text"] for n in find(node, lambda n: n.get("text"))]


class AboutWindow(unittest.TestCase):
    def setUp(self):
        self.bus = AccessibilityBus()
        self.addCleanup(self.bus.close)
        self.app = AppFolder()
        self.addCleanup(self.app.close)
        self.app.write_web("index.html", PAGE)

    def open_about(self):
        running = self.app.start({}, env=self.bus.environment)
        self.addCleanup(running.kill)
        running.wait_for_line(lambda line: line == "page: ready")
        reader = self.bus.reader(running.pid)
        # The application menu's first item, from the keyboard.
        press(x11_windows(running.pid)[0], "F10")
        self.assertTrue(wait_until(lambda: len(x11_windows(running.pid)) == 2), "no menu opened")
        press(x11_windows(running.pid)[-1], "Return")
        about = wait_until(lambda: [n for n in find(reader.read()["window"],
                                                    lambda n: n["role"] in ("dialog", "frame"))
                                    if n["name"].startswith("About")])
        self.assertTrue(about, "no About window in the tree")
        # One game per player: the next launch of a test starts afresh rather than joining this.
        running.kill()
        return about[0]

    def write_listing(self, **entries):
        path = os.path.join(self.app.share, "desktop.json")
        with open(path) as source:
            listing = json.load(source)
        listing.update(entries)
        with open(path, "w") as sink:
            json.dump(listing, sink)

    def test_it_names_the_game_its_licence_and_its_home_page(self):
        self.write_listing(Summary="Chess against a patient engine", License="GPL-3.0-or-later",
                           Homepage="https://chess.example.com/play", Developer="Board Studio")
        seen = " | ".join(texts(self.open_about()))
        # GTK names the licences it knows and links their texts; the home page is the link
        # "Website".
        for expected in ("Chess against a patient engine", "© Board Studio", "0.1.0", "Website",
                         "GNU General Public License, version 3 or later"):
            self.assertIn(expected, seen)
        self.assertNotIn("card", seen.lower())

    def test_a_licence_gtk_does_not_know_is_named_under_the_copyright(self):
        for spdx, named in (("LicenseRef-proprietary", "All rights reserved."),
                            ("Zlib", "Licence: Zlib")):
            with self.subTest(spdx):
                self.write_listing(License=spdx)
                seen = " | ".join(texts(self.open_about()))
                self.assertIn("© Quillmere Studio\n" + named, seen)
                self.assertIn("Two-handed trick game against the computer", seen)


if __name__ == "__main__":
    unittest.main()
