"""The game played by ear: Debian's screen reader, Orca, speaking through speech-dispatcher, and
a match played from the keyboard as a blind player plays it. What Orca says is what is checked."""

import re
import signal
import subprocess
import unittest

from harness import AppFolder, display, press, tearDownModule, wait_until, x11_windows  # noqa: F401
from orca_support import Orca

CARD = r"[1-9] of (spades|hearts|clubs|diamonds)"
# What the toolkit calls its widgets, which a player must never hear.
CLASS_NAME = re.compile(r"\b(Gtk|WebKit)\w+")


def focus_window(window):
    """Gives the window the keyboard focus, as a window manager would when it comes up."""
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window)],
                   env={"DISPLAY": display().name, "PATH": "/usr/bin:/bin"}, capture_output=True)


class ByEar(unittest.TestCase):
    def setUp(self):
        self.orca = Orca()
        self.addCleanup(self.orca.close)
        self.app = AppFolder()
        self.addCleanup(self.app.close)

    def launch(self):
        running = self.app.start({}, env=self.orca.environment)
        self.addCleanup(running.kill)
        running.wait_for_line(lambda line: line == "page: ready")
        return running

    def hear(self, pattern, timeout=20):
        """Waits for the pattern to be said after what was heard before; gives the utterance."""
        index = self.orca.wait_to_hear(pattern, after=self.mark, timeout=timeout)
        self.mark = index + 1
        return self.orca.heard()[index]

    def hear_each(self, *patterns, timeout=20):
        """Waits for each pattern to be said after what was heard before, in any order."""
        found = [self.orca.wait_to_hear(p, after=self.mark, timeout=timeout) for p in patterns]
        self.mark = max(found) + 1

    def no_class_names(self):
        spoken = [line for line in self.orca.heard() if CLASS_NAME.search(line)]
        self.assertEqual(spoken, [], "the toolkit's names were spoken")

    def test_a_match_is_played_by_ear_from_the_keyboard(self):
        self.mark = len(self.orca.heard())
        running = self.launch()
        # Heard from launch, before any key: the window's web view, by the game's name.
        self.hear(r"^Quillmere\.?$")
        window = x11_windows(running.pid)[0]

        press(window, "Tab")
        self.hear(r"^New Game, button$")
        press(window, "Return")
        running.wait_for_line(lambda line: line == "page: match started")
        self.hear(r"^New match, first to 10 tricks\. Trumps are \w+\. Your lead\.$")

        press(window, "Right")
        card = re.match(CARD, self.hear(r"^%s(, trump)?, playable, button$" % CARD)).group(0)
        press(window, "space")
        self.hear(r"^You play the %s\.$" % card)
        self.hear(r"^The computer plays the %s\.$" % CARD)
        self.hear(r"^(You take|The computer takes) the trick\. "
                  r"Score: you [01], the computer [01]\.")

        # F10 opens the bar on its first menu, which is said by its title, as is the next one the
        # arrows go to, each with the item that has the focus.
        press(window, "F10")
        self.assertTrue(wait_until(lambda: len(x11_windows(running.pid)) == 2), "no menu opened")
        self.hear(r"^Quillmere menu$")
        self.hear(r"^About Quillmere\.?$")
        press(x11_windows(running.pid)[-1], "Right")
        self.hear(r"^File menu$")
        self.hear(r"^New Game\.?$")
        press(x11_windows(running.pid)[-1], "Escape")
        self.assertTrue(wait_until(lambda: len(x11_windows(running.pid)) == 1))

        # Quitting during the match: the sheet is read by its question, and its focused button.
        running.signal(signal.SIGTERM)
        self.assertTrue(wait_until(lambda: len(x11_windows(running.pid)) == 2), "no sheet")
        focus_window(x11_windows(running.pid)[-1])
        self.hear(r"Quit Quillmere\?")
        self.hear(r"^Cancel push button")
        self.no_class_names()

    def test_a_bare_page_with_only_standard_aria_is_read(self):
        # No bridge, no page module: only what a browser game would have.
        self.app.write_web("index.html", BARE_PAGE)
        self.mark = len(self.orca.heard())
        running = self.launch()
        window = x11_windows(running.pid)[0]
        self.hear(r"^Quillmere\.?$")
        press(window, "Tab")
        self.hear(r"^Deal, button$")
        press(window, "Tab")
        self.hear(r"^Sound, check box, checked$")
        press(window, "space")
        self.hear(r"^Sound, check box, not checked$|^Sound off\.$")
        press(window, "shift+Tab")
        self.hear(r"^Deal, button$")
        press(window, "Return")
        # The status region's addition, and the alert, which cuts in before the polite sentence
        # has had its turn.
        self.hear_each(r"^Five cards dealt\.$", r"^Time is up!$")
        # The same sentence again is said again.
        press(window, "Return")
        self.hear(r"^Five cards dealt\.$")
        self.no_class_names()


BARE_PAGE = """<!doctype html>
<html lang="en"><title>Bare</title>
<button id="deal">Deal</button>
<label><input type="checkbox" id="sound" checked> Sound</label>
<div role="status" id="status" style="position:absolute;left:-9999px"></div>
<div id="alerts"></div>
<script>
  const status = document.getElementById('status');
  let dealt = 0;
  document.getElementById('deal').addEventListener('click', () => {
    const line = document.createElement('p');
    line.textContent = 'Five cards dealt.';
    status.append(line);
    if (++dealt === 1) setTimeout(() => {
      const alert = document.createElement('div');
      alert.setAttribute('role', 'alert');
      alert.textContent = 'Time is up!';
      document.getElementById('alerts').append(alert);
    }, 300);
  });
  document.getElementById('sound').addEventListener('change', (event) => {
    const line = document.createElement('p');
    line.textContent = event.target.checked ? 'Sound on.' : 'Sound off.';
    status.append(line);
  });
  window.webkit.messageHandlers.shell.postMessage(JSON.stringify({type: 'log', payload: 'ready'}));
</script>
"""


if __name__ == "__main__":
    unittest.main()
