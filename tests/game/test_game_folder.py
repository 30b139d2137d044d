"""A game folder is checked before anything is built: each broken rule stops the configuration
with one message that names the file and the rule."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
EXAMPLE = os.path.join(SOURCE, "docs", "example")
CHECK = os.path.join(SOURCE, "cmake", "GameFolder.cmake")


def check(folder):
    """Runs the game folder's checks; gives (exit status, what CMake said)."""
    result = subprocess.run([os.environ.get("QM_CMAKE", "cmake"), "-DQM_GAME=" + folder, "-P", CHECK],
                            capture_output=True, text=True, timeout=60)
    return result.returncode, result.stdout + result.stderr


def edit_json(path, **entries):
    with open(path) as source:
        values = json.load(source)
    values.update(entries)
    with open(path, "w") as target:
        json.dump(values, target)


class GameFolder(unittest.TestCase):
    def test_the_shipped_folders_pass(self):
        for folder in (os.path.join(SOURCE, "games", "quillmere"), EXAMPLE):
            status, said = check(folder)
            self.assertEqual(status, 0, said)

    def test_each_broken_rule_names_its_file_and_rule(self):
        def remove(name):
            return lambda folder: os.remove(os.path.join(folder, name))

        def info(**entries):
            return lambda folder: edit_json(os.path.join(folder, "info.json"), **entries)

        def listing(**entries):
            return lambda folder: edit_json(os.path.join(folder, "desktop.json"), **entries)

        def write(name, content):
            def apply(folder):
                with open(os.path.join(folder, name), "wb") as target:
                    target.write(content)
            return apply

        cases = [
            # what breaks the folder, the file named, words of the rule
            ("no start page", remove("web/index.html"), "web/index.html", "missing"),
            ("an id that is not reverse-DNS", info(ApplicationId="ExampleGame"), "info.json",
             "reverse-DNS"),
            ("an id element starting with a digit", info(ApplicationId="com.3d.Game"),
             "info.json", "reverse-DNS"),
            ("a build the updater can't order", info(BuildVersion="1.0-beta"), "info.json",
             "dot-separated whole numbers"),
            ("a build of five parts", info(BuildVersion="1.2.3.4.5"), "info.json",
             "dot-separated whole numbers"),
            ("a build number too long", info(BuildVersion="1" * 19), "info.json",
             "at most 18 digits"),
            ("no icon", remove("icon.svg"), "icon.svg", "missing"),
            ("an icon that is a PNG", write("icon.svg", b"\x89PNG\r\n\x1a\n" + b"\0" * 32),
             "icon.svg", "not an SVG"),
            ("a name the manual page can't hold", info(Name="Example \\fBGame"), "info.json",
             '"Name"'),
            ("a name the desktop entry can't hold", info(Name="Example\nGame"), "info.json",
             '"Name"'),
            ("a name with markup", info(Name="<Example>"), "info.json", '"Name"'),
            ("a name that is no text", info(Name=7), "info.json", '"Name" must be text'),
            ("no JSON object", write("info.json", b"[1, 2]"), "info.json", "not a JSON object"),
            ("a missing screenshot", listing(Screenshots=[{"Image": "shots/none.png",
                                                           "Caption": "None"}]),
             "shots/none.png", "missing"),
            ("a screenshot outside the folder",
             listing(Screenshots=[{"Image": "../example/screenshots/example.png",
                                   "Caption": "Outside"}]),
             "desktop.json", "inside the game folder"),
            ("no licence text", remove("LICENSE"), "LICENSE", "missing"),
            ("origins that are no list", info(Origins="https://api.example.com"), "info.json",
             '"Origins" must be a list of texts'),
            ("an origin with a path", info(Origins=["https://api.example.com/v1"]), "info.json",
             "no path and no wildcard"),
            ("an origin with a wildcard", info(Origins=["https://*.example.com"]), "info.json",
             "no path and no wildcard"),
            ("an origin that adds a directive", info(Origins=["http://a; script-src *"]),
             "info.json", "no path and no wildcard"),
            ("an origin with no port number", info(Origins=["http://127.0.0.1:99999"]),
             "info.json", "from 1 to 65535"),
        ]
        for name, breaks, file, rule in cases:
            with self.subTest(name):
                folder = tempfile.mkdtemp(prefix="game-folder-")
                self.addCleanup(shutil.rmtree, folder, True)
                shutil.copytree(EXAMPLE, folder, dirs_exist_ok=True)
                breaks(folder)
                status, said = check(folder)
                self.assertNotEqual(status, 0, said)
                errors = [line for line in said.splitlines() if line.startswith("CMake Error")]
                self.assertEqual(len(errors), 1, said)
                message = " ".join(said.split())
                self.assertIn(file, message)
                self.assertIn(rule, message)

    def test_the_example_carries_the_page_module_as_published(self):
        # A game copies the module into its web folder; the example's copy must be the module.
        with open(os.path.join(SOURCE, "sdk", "page", "quillmere-page.js"), "rb") as published, \
                open(os.path.join(EXAMPLE, "web", "quillmere-page.js"), "rb") as copied:
            self.assertEqual(copied.read(), published.read(),
                             "copy sdk/page/quillmere-page.js to docs/example/web/ again")


if __name__ == "__main__":
    unittest.main()
