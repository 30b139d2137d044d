"""The game as a player with a screen reader or only a keyboard meets it: the accessibility tree
read with pyatspi from a private accessibility bus, and keys typed as a keyboard would."""

import re
import signal
import unittest

import update_support as updates
from a11y_support import AccessibilityBus, find, named
from harness import AppFolder, pause, press, tearDownModule, wait_until, x11_windows  # noqa: F401

CARD = re.compile(r"^[1-9] of (spades|hearts|clubs|diamonds)(, trump)?(, (not )?playable)?$")


def focused(node):
    return [n for n in find(node, lambda n: "focused" in n["states"])]


def card_of(label):
    """The card a hand card's name speaks of: "7 of hearts, trump, playable" → "7 of hearts"."""
    return label.split(",")[0]


class AccessibleTestCase(unittest.TestCase):
    def setUp(self):
        self.heard = []
        self.bus = AccessibilityBus()
        self.addCleanup(self.bus.close)
        self.app = AppFolder()
        self.addCleanup(self.app.close)

    def launch(self, env=None):
        """The program as a player starts it, on the accessibility bus."""
        self.running = self.app.start({}, env={**(env or {}), **self.bus.environment})
        self.addCleanup(self.running.kill)
        self.reader = self.bus.reader(self.running.pid)
        return self.running

    def read_page(self):
        """The tree once the page's document is in it."""
        tree = wait_until(lambda: (lambda read: read if read["page"] else None)(self.reader.read()),
                          timeout=20, step=0.3)
        self.assertTrue(tree, "the page's document never reached the accessibility bus")
        return tree

    def listen(self):
        """Every announcement heard so far. The game goes on while the tree is read and the live
        region keeps only its last few lines, so each reading adds what it finds."""
        status = named(self.read_page()["page"], "status bar")
        self.assertEqual(len(status), 1, "one live region")
        self.assertEqual(status[0].get("live"), "polite")
        for line in status[0]["children"]:
            if line.get("text") and line["text"] not in self.heard:
                self.heard.append(line["text"])
        return self.heard

    def wait_to_hear(self, pattern):
        heard = wait_until(lambda: any(re.search(pattern, line) for line in self.listen()),
                           timeout=20, step=0.2)
        self.assertTrue(heard, "never announced %r; heard %r" % (pattern, self.heard))


class ScreenReader(AccessibleTestCase):
    def test_the_tree_holds_the_game_and_its_actions_play_it(self):
        running = self.launch()
        running.wait_for_line(lambda line: line == "page: ready")
        tree = self.read_page()
        self.assertTrue(named(tree["window"], "frame"), "no window in the tree")
        self.assertEqual(tree["page"]["name"], "Quillmere")
        buttons = named(tree["page"], "push button", "New Game")
        self.assertTrue(buttons, "no New Game button by its name")
        self.assertTrue(all("press" in b["actions"] for b in buttons))

        # Pressed through the tree, as a screen reader presses it: the page starts a match and
        # tells the shell so over the bridge.
        self.assertTrue(self.reader.act("push button", "New Game", "press"))
        running.wait_for_line(lambda line: line == "page: match started")
        self.wait_to_hear(r"New match, first to 10 tricks\. Trumps are \w+\. Your lead\.")

        page = self.read_page()["page"]
        hand = named(page, "tool bar", "Your hand")
        self.assertEqual(len(hand), 1)
        cards = [card["name"] for card in named(hand[0], "push button")]
        self.assertEqual(len(cards), 6, cards)
        for name in cards:
            self.assertRegex(name, CARD)
            self.assertTrue(name.endswith(", playable"), "every card may lead: %r" % name)
        self.assertTrue(named(page, "image", "Computer's hand: 6 cards"))
        self.assertTrue(find(page, lambda n: n["role"] == "image" and n["name"].startswith("Stock: 24 cards")))

        # A card by its name: played, then what the computer plays and the score are heard.
        self.assertTrue(self.reader.act("push button", cards[0], "press"))
        self.wait_to_hear(r"You play the %s\." % card_of(cards[0]))
        self.wait_to_hear(r"The computer plays the [1-9] of \w+\.")
        # Whoever wins it: "You take the trick." or "The computer takes the trick."
        self.wait_to_hear(r"(You take|The computer takes) the trick[^.]*\. "
                          r"Score: you [01], the computer [01]\.")


class Keyboard(AccessibleTestCase):
    def test_a_match_is_played_from_the_keyboard_and_the_menu_bar_gives_it_back(self):
        running = self.launch()
        running.wait_for_line(lambda line: line == "page: ready")
        window = x11_windows(running.pid)[0]
        self.read_page()

        press(window, "Tab")
        self.assertEqual([n["name"] for n in focused(self.read_page()["page"])
                          if n["role"] == "push button"], ["New Game"])
        press(window, "Return")
        running.wait_for_line(lambda line: line == "page: match started")

        # The match goes on in your hand; the arrows move between its cards.
        def focused_card():
            cards = [n["name"] for n in focused(self.read_page()["page"]) if CARD.match(n["name"])]
            return cards[0] if cards else None

        first = wait_until(focused_card)
        self.assertTrue(first, "the keyboard is not in your hand")
        press(window, "Right")
        second = wait_until(lambda: focused_card() != first and focused_card())
        self.assertTrue(second, "Right did not move to the next card")
        press(window, "space")
        self.wait_to_hear(r"You play the %s\." % card_of(second))

        # F10 opens the menu bar; Escape closes it and the keyboard is back in the page, in
        # your hand, not on the bar's titles.
        press(window, "F10")
        self.assertTrue(wait_until(lambda: len(x11_windows(running.pid)) == 2), "no menu opened")
        press(window, "Escape")
        self.assertTrue(wait_until(lambda: len(x11_windows(running.pid)) == 1))
        back = wait_until(lambda: [n for n in focused(self.reader.read()["window"])
                                   if n["role"] == "filler"])
        self.assertTrue(back, "the page did not get the keyboard back: %r"
                        % focused(self.reader.read()["window"]))
        self.assertFalse([n for n in focused(self.reader.read()["window"])
                          if n["role"] == "menu item"])
        self.assertTrue(wait_until(focused_card), "the keyboard is not back in your hand")

        # The menus' keys still work while the page has the keyboard.
        started = len(running.lines())
        press(window, "ctrl+n")
        running.wait_for_line(lambda line: line == 'page: menu-command ["new-game"]', after=started)
        running.wait_for_line(lambda line: line == "page: match started", after=started)


QUIT_FIXTURE = """<!doctype html><title>quit fixture</title><script>
  window.__shell.on('check-game-active', () => window.__shell.post('game-active-response', true));
  window.__shell.log('ready');
</script>"""


class Dialogs(AccessibleTestCase):
    def test_the_quit_sheet_is_named_and_return_still_cancels(self):
        self.app.write_web("index.html", QUIT_FIXTURE)
        running = self.launch()
        running.wait_for_line(lambda line: line == "page: ready")
        running.signal(signal.SIGTERM)
        sheet = wait_until(lambda: len(x11_windows(running.pid)) == 2 and x11_windows(running.pid))
        self.assertTrue(sheet, "no confirmation appeared")

        dialog = wait_until(lambda: named(self.reader.read()["window"], "dialog"))
        self.assertTrue(dialog, "the sheet is not in the tree")
        self.assertEqual(dialog[0]["name"], "Quit Quillmere?")
        buttons = named(dialog[0], "push button")
        self.assertEqual([b["name"] for b in buttons], ["Quit", "Cancel"])
        self.assertEqual([b["name"] for b in focused(dialog[0])], ["Cancel"])

        press(sheet[-1], "Return")
        self.assertTrue(wait_until(lambda: len(x11_windows(running.pid)) == 1))
        pause(0.5)
        self.assertTrue(running.alive())

    @unittest.skipUnless(updates.engine_built(), "built without the update engine")
    def test_the_update_offer_is_reached_named_and_answered_from_the_keyboard(self):
        server = updates.UpdateServer()
        self.addCleanup(server.close)
        updates.write_info(self.app.share, server.url("feed.json"), "1", "0.1.0")
        # The archive is never put on the server: a download would end in a line of its own.
        server.put("feed.json", updates.sign(updates.payload([
            updates.item("2", "0.2.0", server.url("quillmere-2.tar.gz"), b"never fetched")])))
        running = self.launch(server.environment())
        running.wait_for_line(lambda line: line == "page: ready")
        window = x11_windows(running.pid)[0]

        # The application menu's second item, from the keyboard.
        press(window, "F10")
        self.assertTrue(wait_until(lambda: len(x11_windows(running.pid)) == 2), "no menu opened")
        press(x11_windows(running.pid)[-1], "Down", "Return")
        offer = wait_until(lambda: updates.window_named(running.pid, "Software Update"))
        self.assertTrue(offer, "the offer did not appear: %s" % updates.update_lines(running))

        dialog = wait_until(lambda: [n for n in named(self.reader.read()["window"], "frame")
                                     if n["name"] == "Software Update"])
        self.assertTrue(dialog, "the offer is not in the tree")
        self.assertEqual([b["name"] for b in named(dialog[0], "push button")],
                         ["Skip This Version", "Remind Me Later", "Install and Relaunch"])
        self.assertEqual([n["name"] for n in focused(dialog[0])], ["Install and Relaunch"])

        # Escape answers as the close button does: remind me later, nothing downloaded.
        press(offer, "Escape")
        self.assertTrue(wait_until(lambda: not updates.window_named(running.pid, "Software Update")))
        pause(0.5)
        self.assertTrue(running.alive())
        self.assertEqual(updates.update_lines(running), ["Update found: 0.2.0 (build 2)"])


if __name__ == "__main__":
    unittest.main()
