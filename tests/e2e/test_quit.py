"""Quitting asks the page, and the window stands where it should."""

import signal
import time
import unittest

from harness import (SCREEN, AppTestCase, pause, press, tearDownModule, wait_until,  # noqa: F401
                     window_geometry, x11_windows)


def page(answer):
    """A page whose match state is fixed; None leaves check-game-active unanswered."""
    listener = "" if answer is None else """
      window.__shell.on('check-game-active', () =>
        window.__shell.post('game-active-response', %s));""" % answer
    return "<!doctype html><title>quit fixture</title><script>%s</script>" % listener


class QuitHandshake(AppTestCase):
    def launch(self, answer):
        self.app.write_web("index.html", page(answer))
        running = self.app.start({"ShellEval": "return 1", "ShellDelay": "0"})
        self.addCleanup(running.kill)
        running.wait_for_line(lambda line: line == "shell: eval 1")
        return running

    def test_sigterm_quits_when_no_match_is_in_progress(self):
        running = self.launch("false")
        running.signal(signal.SIGTERM)
        self.assertEqual(running.wait(timeout=10), 0)

    def test_a_silent_page_quits_after_half_a_second(self):
        running = self.launch(None)
        sent = time.monotonic()
        running.signal(signal.SIGHUP)
        self.assertEqual(running.wait(timeout=10), 0)
        self.assertGreaterEqual(time.monotonic() - sent, 0.45)

    def test_a_match_in_progress_asks_first(self):
        running = self.launch("true")
        self.assertEqual(len(x11_windows(running.pid)), 1)
        running.signal(signal.SIGTERM)
        sheet = wait_until(lambda: len(x11_windows(running.pid)) == 2 and x11_windows(running.pid))
        self.assertTrue(sheet, "no confirmation appeared")
        running.signal(signal.SIGINT)  # asked again while confirming: nothing new
        pause(1)
        self.assertTrue(running.alive())
        self.assertEqual(len(x11_windows(running.pid)), 2)
        press(sheet[-1], "Return")  # Return is Cancel
        self.assertTrue(wait_until(lambda: len(x11_windows(running.pid)) == 1))
        pause(0.5)
        self.assertTrue(running.alive())


class Placement(AppTestCase):
    web_files = {"index.html": "<title>placement</title>"}

    def test_automation_puts_the_window_beyond_the_right_edge(self):
        running = self.app.start({"ShellEval": "return 1", "ShellDelay": "0"})
        self.addCleanup(running.kill)
        running.wait_for_line(lambda line: line == "shell: eval 1")
        windows = x11_windows(running.pid)
        self.assertEqual(len(windows), 1)
        x, y, width, height = window_geometry(windows[0])
        self.assertEqual(x, SCREEN[0] + 2000)
        self.assertEqual(y, SCREEN[1] - height)
        self.assertGreaterEqual((width, height), (1024, 768))

    def test_a_normal_launch_is_centred_on_the_screen(self):
        running = self.app.start({})
        self.addCleanup(running.kill)
        windows = wait_until(lambda: x11_windows(running.pid), timeout=20)
        self.assertEqual(len(windows), 1)
        x, y, width, height = wait_until(
            lambda: window_geometry(windows[0])[0] > 0 and window_geometry(windows[0]))
        self.assertAlmostEqual(x, (SCREEN[0] - width) / 2, delta=1)
        self.assertAlmostEqual(y, (SCREEN[1] - height) / 2, delta=1)


if __name__ == "__main__":
    unittest.main()
