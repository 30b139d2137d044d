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
        for folder in (os.path.join(SOURCE, "games", "quillmere"), EXAMPLE,
                       os.path.join(SOURCE, "tests", "game", "gpl-game")):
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
                os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
                with open(os.path.join(folder, name), "wb") as target:
                    target.write(content)
            return apply

        def translation(name, entries):
            def apply(folder):
                os.makedirs(os.path.join(folder, "translations"), exist_ok=True)
                with open(os.path.join(folder, "translations", name), "w") as target:
                    json.dump(entries, target)
            return apply

        cases = [
            # what breaks the folder, the file named, words of the rule
            ("a translation named after no language", translation("French.json", {}),
             "translations/French.json", "named after its language"),
            ("a translation of a text the folder has no such", translation("fr.json", {"Tagline": "x"}),
             "translations/fr.json", '"Tagline" is no translated text'),
            ("a translated summary with a line break",
             translation("fr.json", {"Summary": "Cartes\nConflicts: xdotool"}),
             "translations/fr.json", '"Summary"'),
            ("a translated keyword with a semicolon", translation("de.json", {"Keywords": ["a;b"]}),
             "translations/de.json", '"Keywords"'),
            ("menu titles that are a list", translation("fr.json", {"Menus": ["Partie"]}),
             "translations/fr.json", '"Menus" must map'),
            ("a menu title translated to a number", translation("fr.json", {"Menus": {"Scores": 7}}),
             "translations/fr.json", "one line of text"),
            ("a translation that is not JSON", write("translations/fr.json", b"{"),
             "translations/fr.json", "not JSON"),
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
            # A line break would start a field of its own in the package's control file.
            ("a homepage with a line break",
             listing(Homepage="https://games.example.com/x\nConflicts: xdotool"), "desktop.json",
             '"Homepage"'),
            ("a summary with a line break", listing(Summary="Cards\nConflicts: xdotool"),
             "desktop.json", '"Summary"'),
            ("a summary with a tab", listing(Summary="Cards\tfor two"), "desktop.json", '"Summary"'),
            ("a generic name with an escape", listing(GenericName="Card \x1b[31mGame"),
             "desktop.json", '"GenericName"'),
            ("a developer with a carriage return", listing(Developer="Studio\rLtd"),
             "desktop.json", '"Developer"'),
            ("a developer with a comma", listing(Developer="Studio, Ltd"), "desktop.json",
             '"Developer"'),
            ("a contact with a line break", listing(Contact="games@example.com\nX: y"),
             "desktop.json", '"Contact"'),
            ("a paragraph with a line break", listing(Description=["One.\nTwo."]), "desktop.json",
             '"Description"'),
            ("a keyword with a delete", listing(Keywords=["cards\x7f"]), "desktop.json",
             '"Keywords"'),
            ("a caption with a line break",
             listing(Screenshots=[{"Image": "screenshots/example.png", "Caption": "A\nB"}]),
             "desktop.json", "Caption"),
            ("a summary that is blank", listing(Summary="   "), "desktop.json", '"Summary"'),
            ("a summary ending in a backslash", listing(Summary="Cards \\"), "desktop.json",
             "must not end in"),
            ("an unclosed bracket", listing(Summary="Cards [beta"), "desktop.json",
             "closed by a ]"),
            ("an unclosed bracket closed in the next paragraph",
             listing(Description=["Cards; [beta", "closed] here"]), "desktop.json", "closed by a ]"),
            ("info.json that is not JSON", write("info.json", b'{\n  "Name": "x",\n  "Id": \n}\n'),
             "info.json:4:1", "line 4, column 1"),
            ("desktop.json that is not JSON", write("desktop.json", b'{"Summary": "x",,}'),
             "desktop.json:1:", "not JSON"),
            ("an icon rsvg-convert can't draw",
             write("icon.svg", b'<svg xmlns="http://www.w3.org/2000/svg"><rect'), "icon.svg",
             "can't draw"),
            ("a feed over http", info(UpdateFeedURL="http://games.example.com/feed.json",
                                      UpdatePublicKey="gKSKMOFcTPsKwiAXUBB4el7Y4Uvd6Jnu2xD0/PHu6xw="),
             "info.json", "plain http"),
            ("a public key that is not one",
             info(UpdateFeedURL="https://games.example.com/feed.json", UpdatePublicKey="c2VjcmV0"),
             "info.json", "32-byte Ed25519"),
            ("a public key that is 33 bytes",
             info(UpdateFeedURL="https://games.example.com/feed.json",
                  UpdatePublicKey="gKSKMOFcTPsKwiAXUBB4el7Y4Uvd6Jnu2xD0/PHu6xwA"),
             "info.json", "32-byte Ed25519"),
            ("a feed without its key", info(UpdateFeedURL="https://games.example.com/feed.json"),
             "info.json", "come together"),
            ("a window that is no object", info(Window=[1024, 768]), "info.json",
             '"Window" must be an object'),
            ("a misspelt window entry", info(Window={"Widht": 800}), "info.json",
             '"Widht", which is none of'),
            ("a page too small to show", info(Window={"Width": 20}), "info.json",
             "a whole number of pixels"),
            ("a page side that is no whole number", info(Window={"Height": 600.5}), "info.json",
             "a whole number of pixels"),
            ("a minimum above the page's size",
             info(Window={"Width": 800, "Resizable": True, "MinimumWidth": 900}), "info.json",
             "no more than the page's Width"),
            ("a minimum for a window that can't be resized", info(Window={"MinimumHeight": 300}),
             "info.json", '"Resizable": true'),
            ("full screen as text", info(Window={"FullScreen": "yes"}), "info.json",
             "must be true or false"),
            ("an engine feature the shell doesn't know", info(Engine={"WebGPU": True}),
             "info.json", '"WebGPU", which is none of'),
            ("threads as a number", info(Engine={"Threads": 1}), "info.json",
             "must be true or false"),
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

    def test_each_broken_menu_rule_names_the_file_the_item_and_the_rule(self):
        def menus(*items, menu="Options"):
            return {"menus": [{"menu": menu, "items": list(items)}]}

        def command(title, name, **more):
            return dict(title=title, command=name, **more)

        def group(*chosen):
            return {"command": "level", "choices": [
                dict(title=title, **({"chosen": True} if title in chosen else {}))
                for title in ("Easy", "Hard")]}

        cases = [
            # the file's content, words naming the item, words of the rule
            ("a key taken twice",
             menus(command("A", "a", key="Ctrl+B"), command("B", "b", key="Ctrl+B")),
             'Options › "B"', 'the key "Ctrl+B" is taken twice: Options › "A" has it'),
            ("the same key written in another order",
             menus(command("A", "a", key="Ctrl+Shift+B"), command("B", "b", key="Shift+Ctrl+B")),
             'Options › "B"', "is taken twice"),
            ("a key the shell keeps", menus(command("Quit", "quit", key="Ctrl+Q")),
             'Options › "Quit"', "is one the shell keeps for itself"),
            ("the menu bar's key", menus(command("Menu", "menu", key="F10")), '"Menu"',
             "is one the shell keeps for itself"),
            ("a group with no choice", menus(group()), 'Options › "level"',
             'the group has no choice marked "chosen"'),
            ("a group with two", menus(group("Easy", "Hard")), 'Options › "level"',
             'the group has 2 choices marked "chosen"'),
            ("an unknown menu", menus(menu="Edit"), '"Edit"',
             "is no menu a game's items stand in"),
            ("a menu of its own named as the shell's", {"menus": [{"title": "Help", "items": []}]},
             '"Help"', "the shell has a menu of this title"),
            ("an empty title", menus(command("", "a")), 'Options › "a"', "the title is empty"),
            ("a title of blanks", menus(command("  ", "a")), 'Options ›',
             "the title is empty"),
            ("a title of two lines", menus(command("A\nB", "a")), "Options", "line break"),
            ("a command in capitals", menus(command("New", "NewGame")), 'Options › "New"',
             'the command "NewGame" is not lower-case words joined by hyphens'),
            ("a command with a blank", menus(command("New", "new game")), '"New"',
             "not lower-case words joined by hyphens"),
            ("a letter without Ctrl", menus(command("New", "new", key="N")), '"New"',
             'the key "N" is not a key'),
            ("a nested item",
             menus({"title": "More", "items": [command("Deep", "deep", key="Ctrl+Q")]}),
             'Options › "More" › "Deep"', "keeps for itself"),
            ("a misspelt member", menus({"tittle": "A", "command": "a"}), 'Options › "a"',
             'has "tittle", which such an item does not have'),
            ("a menu twice", {"menus": [{"menu": "View", "items": []},
                                        {"menu": "View", "items": []}]},
             "View", "the menu is described twice"),
        ]
        for name, content, item, rule in cases:
            with self.subTest(name):
                folder = tempfile.mkdtemp(prefix="game-folder-")
                self.addCleanup(shutil.rmtree, folder, True)
                shutil.copytree(EXAMPLE, folder, dirs_exist_ok=True)
                with open(os.path.join(folder, "menus.json"), "w") as target:
                    json.dump(content, target, ensure_ascii=False)
                status, said = check(folder)
                self.assertNotEqual(status, 0, said)
                errors = [line for line in said.splitlines() if line.startswith("CMake Error")]
                self.assertEqual(len(errors), 1, said)
                message = " ".join(said.split())
                self.assertIn("menus.json: ", message)
                self.assertIn(item, message)
                self.assertIn(rule, message)

    def test_a_menus_file_that_is_no_json_names_the_line_and_column(self):
        folder = tempfile.mkdtemp(prefix="game-folder-")
        self.addCleanup(shutil.rmtree, folder, True)
        shutil.copytree(EXAMPLE, folder, dirs_exist_ok=True)
        with open(os.path.join(folder, "menus.json"), "w") as target:
            target.write('{\n  "menus": [\n    {"menu": "File",, }\n  ]\n}\n')
        status, said = check(folder)
        self.assertNotEqual(status, 0, said)
        self.assertIn("menus.json: not JSON: Line 3, Column 21", " ".join(said.split()))

    def test_a_game_without_a_menus_file_has_the_shells_items_alone(self):
        folder = tempfile.mkdtemp(prefix="game-folder-")
        self.addCleanup(shutil.rmtree, folder, True)
        shutil.copytree(EXAMPLE, folder, dirs_exist_ok=True)
        os.remove(os.path.join(folder, "menus.json"))
        status, said = check(folder)
        self.assertEqual(status, 0, said)

    def test_the_example_carries_the_page_module_as_published(self):
        # A game copies the module into its web folder; the example's copy must be the module.
        with open(os.path.join(SOURCE, "sdk", "page", "quillmere-page.js"), "rb") as published, \
                open(os.path.join(EXAMPLE, "web", "quillmere-page.js"), "rb") as copied:
            self.assertEqual(copied.read(), published.read(),
                             "copy sdk/page/quillmere-page.js to docs/example/web/ again")


if __name__ == "__main__":
    unittest.main()
