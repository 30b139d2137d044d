"""The web process killed again and again, at random moments, in one run of the program.

Each time the start page comes back, the one-time load step stays done, and the program keeps
answering its menus, quits normally and holds its memory."""

import os
import random
import signal
import sys
import time
import unittest

from harness import (AppTestCase, address_sanitized, pause, press, rss,  # noqa: F401
                     tearDownModule, wait_until, web_processes, x11_windows)

MiB = 1024 * 1024
SPIN_MS = 1500
LOAD_MS = 400

# The page takes a while to load, so that a kill can fall in the middle of it. Once loaded, New
# Game keeps the shell's call into the page busy, Scores raises an alert and Card Counts a
# confirmation: three more ways for the web process to die in the middle of something.
PAGE = """<!doctype html><title>kill fixture</title><script>
window.__shell.log('loading');
const loaded = Date.now() + %d;
while (Date.now() < loaded) {}
window.__shell.on('menu-command', (args) => {
  window.__shell.log('menu-command ' + JSON.stringify(args));
  if (args[0] === 'new-game') {
    const end = Date.now() + %d;
    while (Date.now() < end) {}
  } else if (args[0] === 'show-scores') {
    alert('Scores');
  } else if (args[0] === 'show-card-counts') {
    confirm('Card counts?');
  }
});
window.__shell.log('started');
</script>""" % (LOAD_MS, SPIN_MS)

LONG_EVAL = "const end = Date.now() + 4000; while (Date.now() < end) {} return 'finished'"
LOADING = "page: loading"
STARTED = "page: started"
NEW_GAME = 'page: menu-command ["new-game"]'

# The moment of each kill after the first, in turn. "load" falls while the page that the
# previous kill brought back is still loading.
MOMENTS = ["idle", "mid-eval", "alert", "load", "confirm"]
# The launch script's kill, then one at each moment. Ends that follow each other quickly are
# answered with growing waits (0, 1, 2, 4, 8, 16 s), so more kills would mostly wait.
KILLS = 1 + len(MOMENTS)
DIALOG_KEYS = {"alert": "ctrl+s", "confirm": "ctrl+k"}


class WebProcessKills(AppTestCase):
    web_files = {"index.html": PAGE}

    def setUp(self):
        super().setUp()
        self.seed = int(os.environ.get("QM_E2E_SEED") or random.randrange(1 << 32))
        self.random = random.Random(self.seed)
        self.killed = set()
        self.kills = []

    def pause(self, longest):
        # Not on the time scale: the moment falls inside the page's own busy loops, which last
        # as long on the page's clock in every build.
        time.sleep(self.random.uniform(0, longest))

    def kill_web_process(self, moment):
        """Kills the current web process; gives the output's length at that moment."""
        found = wait_until(lambda: [pid for pid in web_processes(self.running.pid)
                                    if pid not in self.killed], timeout=20, step=0.02)
        self.assertTrue(found, "no web process to kill (%s, %s)" % (moment, self.context()))
        mark = len(self.running.lines())
        for pid in found:
            os.kill(pid, signal.SIGKILL)
            self.killed.add(pid)
        self.kills.append(moment)
        return mark

    def context(self):
        return "seed %d, kills so far %r, %s, last lines %r" % (
            self.seed, self.kills, self.running.describe_state(), self.running.lines()[-6:])

    def wait_for_start(self, after):
        # The reload may wait up to 16 s (the back-off) before the page starts loading again.
        self.running.wait_for_line(lambda line: line == STARTED, timeout=40, after=after)
        self.assertTrue(self.running.alive(), self.context())

    def dismiss_leftover_dialogs(self):
        for window in x11_windows(self.running.pid):
            if window != self.window:
                press(window, "Return")
        self.assertTrue(wait_until(lambda: x11_windows(self.running.pid) == [self.window]),
                        "a dialog stays: %s" % self.context())
        self.assertTrue(self.running.alive(), self.context())

    def menu_command(self, key):
        """Presses a menu's key until the page reports the command."""
        for _ in range(3):
            here = len(self.running.lines())
            press(self.window, key)
            # Without a window manager, GTK now and then drops the first press of a key whose
            # last release went to a dialog (no action is even activated); press again then.
            if wait_until(lambda: any(line.startswith("page: menu-command ")
                                      for line in self.running.lines()[here:]), timeout=3):
                return
        self.fail("the page never saw %s: %s" % (key, self.context()))

    def bring_about(self, moment, mark):
        """Waits for the page that follows the kill at mark, then for the moment to kill it."""
        if moment == "load":
            self.running.wait_for_line(lambda line: line == LOADING, timeout=40, after=mark)
            self.pause(LOAD_MS / 1000 * 0.75)
            return
        self.wait_for_start(mark)
        self.dismiss_leftover_dialogs()
        if moment == "idle":
            self.pause(0.5)
        elif moment == "mid-eval":
            self.menu_command("ctrl+n")
            self.pause(SPIN_MS / 1000 * 0.6)
        else:
            self.menu_command(DIALOG_KEYS[moment])
            shown = wait_until(lambda: len(x11_windows(self.running.pid)) == 2)
            self.assertTrue(shown, "no %s dialog: %s" % (moment, self.context()))
            self.pause(0.5)

    def test_the_page_comes_back_after_each_kill(self):
        self.running = running = self.app.start({"ShellEval": LONG_EVAL, "ShellDelay": "0"})
        self.addCleanup(running.kill)
        self.wait_for_start(0)
        self.window = x11_windows(running.pid)[0]

        # The first kill ends the launch script while it runs.
        running.wait_for_line(lambda line: line.startswith("shell: loaded"))
        self.pause(1.5)
        mark = self.kill_web_process("launch script")
        self.wait_for_start(mark)
        pause(1)
        memory_first = rss(running.pid)

        for number in range(2, KILLS + 1):
            moment = MOMENTS[(number - 2) % len(MOMENTS)]
            self.bring_about(moment, mark)
            mark = self.kill_web_process(moment)

        self.wait_for_start(mark)
        self.dismiss_leftover_dialogs()
        pause(1)
        memory_last = rss(running.pid)
        print("\nUI process RSS after reload 1: %.1f MiB, after reload %d: %.1f MiB (seed %d)"
              % (memory_first / MiB, KILLS, memory_last / MiB, self.seed), file=sys.stderr)

        lines = running.lines()
        self.assertEqual(sum(line.startswith("shell: loaded") for line in lines), 1, lines)
        # AddressSanitizer holds freed memory back (its quarantine, 256 MiB) to catch late uses,
        # so under it the growth says nothing; the plain build's run checks the bound.
        if not address_sanitized(running.pid):
            self.assertLess(memory_last - memory_first, 100 * MiB, self.context())

        here = len(running.lines())
        self.menu_command("ctrl+n")
        self.assertIn(NEW_GAME, running.lines()[here:])
        pause(SPIN_MS / 1000)

        # The page never answers whether a match runs, and its process dies while the
        # program waits for that answer: the program still quits.
        running.signal(signal.SIGTERM)
        self.pause(0.3)
        self.kill_web_process("quit handshake")
        self.assertEqual(running.wait(timeout=20), 0, self.context())


if __name__ == "__main__":
    unittest.main()
