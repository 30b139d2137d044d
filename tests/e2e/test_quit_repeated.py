"""The quit handshake, ten times over, with pages that answer badly.

The page has half a second to say whether a match runs; only its first answer within that time
counts. A silent or late page lets the program quit; a match asks once, and Return cancels."""

import signal
import time
import unittest

from harness import (TIMEOUT_SCALE, AppFolder, AppTestCase, pause, press,  # noqa: F401
                     tearDownModule, wait_until, x11_windows)

REPETITIONS = 10
ANSWERED_AGAIN = "page: answered again"


def page(on_check):
    return ("<!doctype html><title>quit fixture</title><script>"
            "window.__shell.on('check-game-active', () => { %s });</script>" % on_check)


SILENT = page("")
LATE = page("setTimeout(() => window.__shell.post('game-active-response', false), 1000);")
TWICE = page("window.__shell.post('game-active-response', true);"
             "window.__shell.post('game-active-response', true);")
# The second answer comes while the confirmation is up (it shows within the second).
AGAIN_DURING_SHEET = page(
    "window.__shell.post('game-active-response', true);"
    "setTimeout(() => { window.__shell.post('game-active-response', false);"
    "window.__shell.log('answered again'); }, %d);" % (1000 * TIMEOUT_SCALE))


class QuitHandshakeRepeated(AppTestCase):
    def launch(self, fixture):
        self.app.write_web("index.html", fixture)
        running = self.app.start({"ShellEval": "return 1", "ShellDelay": "0"})
        self.addCleanup(running.kill)
        running.wait_for_line(lambda line: line == "shell: eval 1")
        return running

    def test_a_page_without_a_match_answer_lets_the_program_quit(self):
        # Two programs at a time, each in its own folder, to halve the waiting for launches.
        folders = [self.app, AppFolder()]
        self.addCleanup(folders[1].close)
        for name, fixture in [("silent", SILENT), ("late answer", LATE)]:
            for folder in folders:
                folder.write_web("index.html", fixture)
            for first in range(0, REPETITIONS, len(folders)):
                with self.subTest(name, repetitions=(first, first + 1)):
                    programs = [folder.start({"ShellEval": "return 1", "ShellDelay": "0"})
                                for folder in folders]
                    for running in programs:
                        self.addCleanup(running.kill)
                        running.wait_for_line(lambda line: line == "shell: eval 1")
                    sent = time.monotonic()
                    for running in programs:
                        running.signal(signal.SIGTERM)
                    windows, ended = {}, {}

                    def all_ended():
                        for running in programs:
                            if running.alive():
                                windows[running.pid] = max(windows.get(running.pid, 0),
                                                           len(x11_windows(running.pid)))
                            else:
                                ended.setdefault(running.pid, time.monotonic())
                        return len(ended) == len(programs)

                    wait_until(all_ended, timeout=10, step=0.02)
                    for running in programs:
                        self.assertEqual(running.wait(timeout=10), 0)
                        self.assertGreaterEqual(ended[running.pid] - sent, 0.45)
                        self.assertLessEqual(windows.get(running.pid, 0), 1,
                                             "a confirmation window appeared")

    def test_a_match_asks_once_and_return_cancels(self):
        for name, fixture in [("two answers", TWICE),
                              ("an answer while the sheet is up", AGAIN_DURING_SHEET)]:
            with self.subTest(name):
                running = self.launch(fixture)
                window = x11_windows(running.pid)
                self.assertEqual(len(window), 1)
                for repetition in range(REPETITIONS):
                    here = len(running.lines())
                    running.signal(signal.SIGTERM)
                    shown = wait_until(lambda: len(x11_windows(running.pid)) == 2)
                    self.assertTrue(shown, "no confirmation (repetition %d)" % repetition)
                    if fixture is AGAIN_DURING_SHEET:
                        self.assertNotIn(ANSWERED_AGAIN, running.lines()[here:],
                                         "the second answer came before the confirmation")
                        running.wait_for_line(lambda line: line == ANSWERED_AGAIN, after=here)
                    pause(0.5)
                    windows = x11_windows(running.pid)
                    self.assertEqual(len(windows), 2, "repetition %d" % repetition)
                    self.assertTrue(running.alive(), running.describe_state())
                    sheet = [other for other in windows if other not in window]
                    press(sheet[0], "Return")  # Return is Cancel
                    self.assertTrue(wait_until(lambda: x11_windows(running.pid) == window),
                                    "the confirmation stays (repetition %d)" % repetition)
                    pause(0.3)
                    self.assertTrue(running.alive(), running.describe_state())
                running.kill()


if __name__ == "__main__":
    unittest.main()
