"""The shell in the player's language: under French, German and Japanese locales, generated for
the run alone (localedef into a private LOCPATH, the machine's own locales untouched), the menu
titles, the quit sheet and the update windows are read from the accessibility tree in that
language, while the automation's lines stay as they are."""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest

import update_support as updates
from a11y_support import AccessibilityBus, named
from harness import AppFolder, press, tearDownModule, wait_until, x11_windows  # noqa: F401

LOCALES = None

# What each player reads: the quit sheet's title and buttons, the menu bar's titles.
EXPECTED = {
    "fr_FR.UTF-8": {
        "sheet": "Quitter Quillmere\u00a0?", "buttons": ["Quitter", "Annuler"],
        "menus": ["Quillmere", "Fichier", "Édition", "Options", "Affichage", "Fenêtre", "Aide"],
    },
    "de_DE.UTF-8": {
        "sheet": "Quillmere beenden?", "buttons": ["Beenden", "Abbrechen"],
        "menus": ["Quillmere", "Datei", "Bearbeiten", "Optionen", "Ansicht", "Fenster", "Hilfe"],
    },
    "ja_JP.UTF-8": {
        "sheet": "Quillmere を終了しますか？", "buttons": ["終了", "キャンセル"],
        "menus": ["Quillmere", "ファイル", "編集", "オプション", "表示", "ウィンドウ", "ヘルプ"],
    },
}

# What each player reads of the update windows: the offer's title, choices and heading, and the
# error a feed the server doesn't have gives.
UPDATES = {
    "fr_FR.UTF-8": {
        "offer": "Mise à jour logicielle",
        "choices": ["Ignorer cette version", "Me le rappeler plus tard", "Installer et relancer"],
        "heading": "Une nouvelle version de Quillmere est disponible\u00a0!",
        "error": "Erreur de mise à jour\u00a0!",
        "server answered": "Le serveur a répondu 404 pour %s.",
    },
    "de_DE.UTF-8": {
        "offer": "Softwareaktualisierung",
        "choices": ["Diese Version überspringen", "Später erinnern",
                    "Installieren und neu starten"],
        "heading": "Eine neue Version von Quillmere ist verfügbar!",
        "error": "Aktualisierungsfehler!",
        "server answered": "Der Server antwortete mit 404 auf %s.",
    },
    "ja_JP.UTF-8": {
        "offer": "ソフトウェアの更新",
        "choices": ["このバージョンをスキップ", "後で通知", "インストールして再起動"],
        "heading": "Quillmere の新しいバージョンが利用できます！",
        "error": "更新エラー！",
        "server answered": "サーバーは %s に対して 404 を返しました。",
    },
}

QUIT_FIXTURE = """<!doctype html><title>quit fixture</title><script>
  window.__shell.on('check-game-active', () => window.__shell.post('game-active-response', true));
  window.webkit.messageHandlers.shell.postMessage(JSON.stringify({type: 'menu-language', id: 1}))
    .then((tag) => window.__shell.log('ready ' + navigator.language + ' ' + JSON.parse(tag)));
</script>"""


def setUpModule():
    global LOCALES
    LOCALES = tempfile.mkdtemp(prefix="quillmere-locales-")
    for name in EXPECTED:
        source = name.split(".")[0]
        # localedef warns (status 1) about the system's own sources; the locale is made anyway.
        subprocess.run(["localedef", "--inputfile=" + source, "--charmap=UTF-8",
                        os.path.join(LOCALES, name)], capture_output=True)
        if not os.path.isdir(os.path.join(LOCALES, name)):
            shutil.rmtree(LOCALES, ignore_errors=True)
            raise unittest.SkipTest("localedef can't make %s: install the locales package" % name)




class Translated(unittest.TestCase):
    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(LOCALES, ignore_errors=True)

    def setUp(self):
        self.bus = AccessibilityBus()
        self.addCleanup(self.bus.close)
        self.app = AppFolder()
        self.addCleanup(self.app.close)

    def launch(self, locale, env=None):
        running = self.app.start({}, env={**(env or {}), **self.bus.environment,
                                          "LOCPATH": LOCALES, "LANG": locale})
        self.addCleanup(running.kill)
        return running, self.bus.reader(running.pid)

    def check_for_updates(self, running):
        """The application menu's second item, "Check for Updates…", from the keyboard."""
        running.wait_for_line(lambda line: line.startswith("page: ready"))
        window = x11_windows(running.pid)[0]
        press(window, "F10")
        self.assertTrue(wait_until(lambda: len(x11_windows(running.pid)) == 2), "no menu opened")
        press(x11_windows(running.pid)[-1], "Down", "Return")

    def test_the_menus_and_the_quit_sheet_speak_the_players_language(self):
        self.app.write_web("index.html", QUIT_FIXTURE)
        for locale, expected in EXPECTED.items():
            with self.subTest(locale=locale):
                running, reader = self.launch(locale)
                self.addCleanup(running.kill)
                # The page is told the player's locale and the menus' language; its lines stay
                # as the page wrote them.
                tag = locale.split(".")[0].replace("_", "-")
                running.wait_for_line(
                    lambda line: line == "page: ready %s %s" % (tag, tag.split("-")[0]))
                # The shell's own titles from its catalogue, "Options" from the game's folder.
                bar = named(reader.read()["window"], "menu bar")
                self.assertEqual(len(bar), 1, "one menu bar")
                self.assertEqual([n["name"] for n in bar[0]["children"] if n["role"] == "menu item"],
                                 expected["menus"])
                running.signal(signal.SIGTERM)
                dialog = wait_until(lambda: named(reader.read()["window"], "dialog"))
                self.assertTrue(dialog, "the sheet is not in the tree")
                self.assertEqual(dialog[0]["name"], expected["sheet"])
                self.assertEqual([b["name"] for b in named(dialog[0], "push button")],
                                 expected["buttons"])
                running.kill()
                running.wait()

    def test_a_mistake_on_the_command_line_is_told_in_the_players_language(self):
        told = {
            "fr_FR.UTF-8": "quillmere: option inconnue «\u00a0--wach\u00a0»\n"
                           "Essayez «\u00a0%s --help\u00a0».\n",
            "de_DE.UTF-8": "quillmere: unbekannte Option »--wach«\nVersuchen Sie »%s --help«.\n",
            "ja_JP.UTF-8": "quillmere: 不明なオプション '--wach'\n"
                           "詳しくは '%s --help' を実行してください。\n",
        }
        for locale, expected in told.items():
            with self.subTest(locale=locale):
                env = {**self.app.environment(), "LOCPATH": LOCALES, "LANG": locale}
                env.pop("DISPLAY")
                result = subprocess.run([self.app.binary, "--wach"], env=env,
                                        stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                        timeout=20)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr, expected % self.app.binary)

    @unittest.skipUnless(updates.engine_built(), "built without the update engine")
    def test_the_update_offer_speaks_the_players_language(self):
        server = updates.UpdateServer()
        self.addCleanup(server.close)
        updates.write_info(self.app.share, server.url("feed.json"), "1", "0.1.0")
        server.put("feed.json", updates.sign(updates.payload([
            updates.item("2", "0.2.0", server.url("quillmere-2.tar.gz"), b"never fetched")])))
        self.app.write_web("index.html", QUIT_FIXTURE)
        for locale, expected in UPDATES.items():
            with self.subTest(locale=locale):
                running, reader = self.launch(locale, server.environment())
                self.check_for_updates(running)
                title = expected["offer"]
                offer = wait_until(lambda: updates.window_named(running.pid, title))
                self.assertTrue(offer, "no offer: %s" % updates.update_lines(running))
                dialog = wait_until(lambda: [n for n in named(reader.read()["window"], "frame")
                                             if n["name"] == title])
                self.assertTrue(dialog, "the offer is not in the tree")
                self.assertEqual([b["name"] for b in named(dialog[0], "push button")],
                                 expected["choices"])
                self.assertIn(expected["heading"], [n["name"] for n in named(dialog[0], "label")])
                # The system log's lines stay English, for whoever reads the log.
                self.assertEqual(updates.update_lines(running), ["Update found: 0.2.0 (build 2)"])
                running.kill()
                running.wait()

    @unittest.skipUnless(updates.engine_built(), "built without the update engine")
    def test_an_update_error_speaks_the_players_language_and_is_logged_in_english(self):
        server = updates.UpdateServer()
        self.addCleanup(server.close)
        # A feed the server doesn't have: the check the player asked for ends in an error.
        address = server.url("no-such-feed.json")
        updates.write_info(self.app.share, address, "1", "0.1.0")
        self.app.write_web("index.html", QUIT_FIXTURE)
        for locale, expected in UPDATES.items():
            with self.subTest(locale=locale):
                running, reader = self.launch(locale, server.environment())
                self.check_for_updates(running)
                dialog = wait_until(lambda: [n for n in named(reader.read()["window"], "dialog")
                                             if n["name"] == expected["error"]])
                self.assertTrue(dialog, "no error: %s" % updates.update_lines(running))
                self.assertIn(expected["server answered"] % address,
                              [n["name"] for n in named(dialog[0], "label")])
                self.assertEqual(updates.update_lines(running),
                                 ["Update stopped: the server answered 404 for %s" % address])
                running.kill()
                running.wait()


if __name__ == "__main__":
    unittest.main()
