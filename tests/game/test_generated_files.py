"""A game folder's texts reach the files the build makes from them (the desktop entry, the
metainfo, the manual page, the changelog and the copyright file) as the same texts: each written
the way its file needs it, so that no character can add a field, a markup element or a troff
request. Each row of hostile texts is checked against every file's own validator, and each file is
read back to see the texts arrive unchanged."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
EXAMPLE = os.path.join(SOURCE, "docs", "example")
CMAKE = os.environ.get("QM_CMAKE", "cmake")

INTRODUCTION = ("Example Game carries texts that the files made from its folder give a meaning to, "
                "one kind of character at a time.")
# Each row: what it tries, desktop.json's entries, and the release notes.
ROWS = [
    ("markup characters", {
        "Summary": "Cards & <tricks> for two",
        "GenericName": "Cards & <Tricks>",
        "Description": ["Plays <b>well</b> & fast; with <script>alert(1)</script> in it.",
                        "A second paragraph, &amp; already escaped once."],
        "Developer": "Smith & Sons",
        "Homepage": "https://games.example.com/x?a=1&b=%3Cx%3E",
        "Keywords": ["cards & <tricks>", "a>b"],
        "Caption": "The <table> & its cards",
    }, "Faster dealing & a new <card> back."),
    ("backslashes", {
        "Summary": "Cards for C:\\games \\fB bold \\n no line",
        "GenericName": "Back\\slash Game",
        "Description": ["A \\fBbold\\fR claim and C:\\games\\x, \\\\ twice, \\s and \\; too."],
        "Developer": "Back\\slash Studio",
        "Homepage": "https://games.example.com/back-slash",
        "Keywords": ["back\\slash", "\\n"],
        "Caption": "A \\(em dash that is no dash",
    }, "Fixed C:\\games\\x and \\fBbold\\fR."),
    ("line starts, a leading minus and quotes", {
        "Summary": "Cards for two, not -rf or --help",
        "GenericName": "Card Game",
        "Description": ["Sentence one. .so /etc/passwd is no request. 'br neither. [a; b] c\\",
                        "Ends with a dot. -rf follows. \"Quoted\" text and .TH too."],
        "Developer": "0-day \"Quoted\" Games",
        "Homepage": "https://games.example.com/-x",
        "Keywords": ["-rf", "--help", ".so", "[a", "b]", "c\\"],
        "Caption": "-x: a caption with a leading minus",
    }, ".so /etc/passwd\n\n'br\n -- Fake Person <fake@example.com>  Mon, 01 Jan 2024 00:00:00 +0000\n"
       "fake (9.9) unstable; urgency=high"),
    ("brackets, which CPack reads as a list's", {
        "Summary": "Cards [beta] for two",
        "GenericName": "Card Game [Beta]",
        "Description": ["Early access [a bracketed stretch of words long enough to be wrapped if it were not"
                        " kept whole] and [x] [y]."],
        "Developer": "Studio [EU] Ltd.",
        "Homepage": "https://games.example.com/[x]",
        "Keywords": ["[beta]"],
        "Caption": "[The table]",
    }, "Fixed [a bug] and [another [nested] one]."),
    ("at signs", {
        "Summary": "Play @home with @QM_VENDOR@",
        "GenericName": "Card Game @ Home",
        "Description": ["Mail @QM_CONTACT@ or a@b.example; @ONLY@ is no variable."],
        "Developer": "Studio @ Home",
        "Homepage": "https://games.example.com/@home",
        "Keywords": ["@home", "@QM_PROGRAM_NAME@"],
        "Caption": "@QM_SUMMARY@",
    }, "@QM_DISPLAY_VERSION@ is no version."),
]


def words(text):
    return " ".join(text.split())


def desktop_list(text):
    """A desktop entry's list of strings, its escapes undone."""
    items, item, escaped = [], "", False
    for character in text:
        if escaped:
            item += {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(character, character)
            escaped = False
        elif character == "\\":
            escaped = True
        elif character == ";":
            items.append(item)
            item = ""
        else:
            item += character
    return items + ([item] if item else [])


def desktop_value(text):
    """A desktop entry's string value, its escapes undone."""
    return "".join(desktop_list(text.replace(";", "\\;")))


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **kwargs)


class GeneratedFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="generated-files-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, True)

    def configure(self, name, entries, notes):
        folder = os.path.join(self.scratch, name.replace(" ", "-"))
        game = os.path.join(folder, "game")
        shutil.copytree(EXAMPLE, game)
        with open(os.path.join(game, "desktop.json")) as source:
            listing = json.load(source)
        caption = entries.pop("Caption")
        # Software centres want a first paragraph of some length; the hostile ones follow it.
        entries["Description"] = [INTRODUCTION] + entries["Description"]
        listing.update(entries, License="GPL-3.0-or-later")
        listing["Screenshots"][0]["Caption"] = caption
        with open(os.path.join(game, "desktop.json"), "w") as target:
            json.dump(listing, target)
        notes_file = os.path.join(folder, "notes.txt")
        with open(notes_file, "w") as target:
            target.write(notes)
        build = os.path.join(folder, "build")
        result = run([CMAKE, "-S", SOURCE, "-B", build, "-G", "Ninja", "-DCMAKE_INSTALL_PREFIX=/usr",
                      "-DQM_BUILD_TESTS=OFF", "-DQM_BUILD_E2E_TESTS=OFF", "-DQM_BUILD_BENCHMARKS=OFF",
                      "-DQM_GAME=" + game, "-DQM_RELEASE_NOTES=" + notes_file])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return listing, caption, build

    def test_hostile_texts_arrive_unchanged_and_every_validator_accepts_them(self):
        for name, entries, notes in ROWS:
            with self.subTest(name):
                listing, caption, build = self.configure(name, dict(entries), notes)
                share = os.path.join(build, "share")
                program = "example-game"
                app_id = "app.quillmere.ExampleGame"
                paragraphs = [words(p) for p in listing["Description"]]
                note_paragraphs = [words(p) for p in re.split(r"\n\s*\n", notes.strip())]

                entry = os.path.join(share, "applications", app_id + ".desktop")
                checked = run(["desktop-file-validate", entry])
                self.assertEqual(checked.stdout + checked.stderr, "")
                with open(entry) as source:
                    fields = dict(line.split("=", 1) for line in source.read().splitlines()[1:])
                self.assertEqual(desktop_value(fields["Comment"]), listing["Summary"])
                self.assertEqual(desktop_value(fields["GenericName"]), listing["GenericName"])
                self.assertEqual(desktop_list(fields["Keywords"]), listing["Keywords"])

                metainfo = os.path.join(share, "metainfo", app_id + ".metainfo.xml")
                checked = run(["appstreamcli", "validate", "--no-net", "--strict", "--explain", metainfo])
                self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
                component = ElementTree.parse(metainfo).getroot()
                self.assertEqual(component.findtext("summary"), listing["Summary"])
                self.assertEqual(component.findtext("developer_name"), listing["Developer"])
                self.assertEqual(component.findtext("url"), listing["Homepage"])
                self.assertEqual([words(p.text) for p in component.findall("description/p")], paragraphs)
                self.assertEqual(component.findtext("screenshots/screenshot/caption"), caption)
                self.assertEqual([words(p.text) for p in component.findall("releases/release/description/p")],
                                 note_paragraphs)

                page = os.path.join(build, "resources", "man", program + ".1")
                checked = run(["man", "--warnings", "-E", "UTF-8", "-l", page],
                              env=dict(os.environ, MANWIDTH="1000", LC_ALL="C.UTF-8"))
                self.assertEqual((checked.returncode, checked.stderr), (0, ""))
                shown = words(checked.stdout)
                for text in paragraphs + [listing["Developer"], listing["Homepage"]]:
                    self.assertIn(text, shown)
                checked = run(["lexgrog", page])
                self.assertEqual(checked.stdout.strip(),
                                 '%s: "%s - %s"' % (page, program, listing["Summary"]))

                changelog = os.path.join(build, "resources", "debian", "changelog")
                checked = run(["dpkg-parsechangelog", "-l", changelog])
                self.assertEqual(checked.returncode, 0, checked.stderr)
                self.assertEqual(checked.stderr, "")
                parsed = checked.stdout
                # A name with a mail address's special characters is quoted, as in a mail header.
                maintainer = listing["Developer"]
                if re.search(r'[][()<>@,;:\\".]', maintainer):
                    maintainer = '"%s"' % maintainer.replace("\\", "\\\\").replace('"', '\\"')
                self.assertIn("\nMaintainer: %s <%s>\n" % (maintainer, listing["Contact"]), parsed)
                self.assertIn("\nVersion: 1.0.0\n", parsed)
                self.assertEqual(parsed.count("\nVersion:"), 1)
                changes = words(parsed.split("\nChanges:\n", 1)[1])
                for text in note_paragraphs:
                    self.assertIn(text, changes)

                with open(os.path.join(share, "doc", program, "copyright")) as source:
                    copyright_lines = source.read().splitlines()
                known = {"Format", "Upstream-Name", "Upstream-Contact", "Source", "Files", "Copyright",
                         "License", "Comment"}
                for line in copyright_lines:
                    if line and not line.startswith(" "):
                        self.assertIn(line.split(":", 1)[0], known, line)
                self.assertIn("Source: " + listing["Homepage"], copyright_lines)
                self.assertIn("Copyright: 2026 " + listing["Developer"], copyright_lines)
                self.assertIn("License: GPL-3+", copyright_lines)

    def test_a_second_games_translations_reach_its_entry_metainfo_and_catalogue(self):
        # Each language's texts as hostile as the rows above; the game folder alone gives them.
        translations = {
            "fr": {"Name": "Jeu & <exemple>", "GenericName": "Jeu de cartes \\ test",
                   "Summary": "Des cartes & des <levées> @QM_VENDOR@ [bêta]",
                   "Description": ["Un <b>jeu</b> & ses cartes; \\fB pas gras."],
                   "Keywords": ["cartes & <levées>", "back\\slash"],
                   "Menus": {"New Game": "Nouvelle \"partie\"", "Back\\slash": "Barre \\ oblique"}},
            "pt_BR": {"Summary": "Cartas para dois"},
        }
        listing, _, build = self.configure("translated", dict(ROWS[0][1]), "Notes.")
        game = os.path.join(os.path.dirname(build), "game")
        os.makedirs(os.path.join(game, "translations"))
        for language, entries in translations.items():
            with open(os.path.join(game, "translations", language + ".json"), "w") as target:
                json.dump(entries, target, ensure_ascii=False)
        result = run([CMAKE, build])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        share = os.path.join(build, "share")
        app_id = "app.quillmere.ExampleGame"
        french = translations["fr"]

        entry = os.path.join(share, "applications", app_id + ".desktop")
        checked = run(["desktop-file-validate", entry])
        self.assertEqual(checked.stdout + checked.stderr, "")
        with open(entry) as source:
            fields = dict(line.split("=", 1) for line in source.read().splitlines()[1:])
        self.assertEqual(desktop_value(fields["Name[fr]"]), french["Name"])
        self.assertEqual(desktop_value(fields["GenericName[fr]"]), french["GenericName"])
        self.assertEqual(desktop_value(fields["Comment[fr]"]), french["Summary"])
        self.assertEqual(desktop_list(fields["Keywords[fr]"]), french["Keywords"])
        self.assertEqual(desktop_value(fields["Comment[pt_BR]"]), "Cartas para dois")
        self.assertEqual(desktop_value(fields["Comment"]), listing["Summary"])

        metainfo = os.path.join(share, "metainfo", app_id + ".metainfo.xml")
        checked = run(["appstreamcli", "validate", "--no-net", "--strict", "--explain", metainfo])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        component = ElementTree.parse(metainfo).getroot()
        lang = "{http://www.w3.org/XML/1998/namespace}lang"
        self.assertEqual({e.get(lang): e.text for e in component.findall("summary")},
                         {None: listing["Summary"], "fr": french["Summary"], "pt-BR": "Cartas para dois"})
        self.assertEqual({e.get(lang): e.text for e in component.findall("name")},
                         {None: "Example Game", "fr": french["Name"]})
        self.assertEqual([p.text for p in component.findall("description/p") if p.get(lang) == "fr"],
                         french["Description"])

        # The menu titles and the summary, in the catalogue the program reads.
        catalogue = os.path.join(build, "game-po", "fr.po")
        checked = run(["msgfmt", "--check", "--output-file=/dev/null", catalogue])
        self.assertEqual((checked.returncode, checked.stderr), (0, ""))
        checked = run(["msgexec", "-i", catalogue, "sh", "-c", 'printf "%s\\n" "$MSGEXEC_MSGID"; cat; echo'])
        pairs = checked.stdout.split("\n")
        for english, translated in [*french["Menus"].items(), (listing["Summary"], french["Summary"])]:
            self.assertIn(english, pairs)
            self.assertEqual(pairs[pairs.index(english) + 1], translated)


if __name__ == "__main__":
    unittest.main()
