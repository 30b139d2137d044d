"""--inspector turns on WebKit's developer tools; without it a player gets none of them."""

import re
import subprocess
import unittest

from harness import (AppTestCase, pause, press, tearDownModule, wait_until,  # noqa: F401
                     web_processes, window_geometry, x11_environment, x11_windows)

# The page says how tall its view is at load and whenever that changes.
PAGE = """<!doctype html><title>inspected</title><p>inspected page</p><script>
const height = () => __shell.log('height ' + innerHeight);
addEventListener('resize', height);
height();
</script>"""


def right_click(x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "3"],
                   env=x11_environment(), check=True)


def heights(lines):
    return [int(match.group(1)) for match in map(re.compile(r"page: height (\d+)$").match, lines)
            if match]


class Inspector(AppTestCase):
    web_files = {"index.html": PAGE}

    def launch(self, arguments):
        running = self.app.start({}, arguments=arguments)
        self.addCleanup(running.kill)
        running.wait_for_line(lambda line: line.startswith("page: height "))
        windows = wait_until(lambda: x11_windows(running.pid))
        self.assertEqual(len(windows), 1)
        return running, windows[0]

    def test_developer_tools_only_with_inspector(self):
        for inspector in (True, False):
            with self.subTest(inspector=inspector):
                running, window = self.launch(["--inspector"] if inspector else [])
                web_process_count = len(web_processes(running.pid))

                # A right click on the page: WebKit's context menu is a popover of its own.
                x, y, width, height = window_geometry(window)
                right_click(x + width // 2, y + height // 2)
                if inspector:
                    menu = wait_until(lambda: [w for w in x11_windows(running.pid)
                                               if w != window])
                    self.assertEqual(len(menu), 1, "no context menu")
                    press(menu[0], "Escape")
                    self.assertTrue(wait_until(lambda: x11_windows(running.pid) == [window]))
                else:
                    pause(1.5)
                    self.assertEqual(x11_windows(running.pid), [window], "a context menu opened")

                # Ctrl+Shift+I: the Web Inspector opens docked in the window, below the page,
                # with a web process of its own; the page's view gets shorter.
                before = heights(running.lines())[-1]
                press(window, "ctrl+shift+i")
                if inspector:
                    self.assertTrue(wait_until(lambda: len(web_processes(running.pid)) ==
                                               web_process_count + 1), "no inspector process")
                    self.assertTrue(wait_until(lambda: heights(running.lines())[-1] < before),
                                    "the page kept its height: %r" % running.lines())
                    self.assertEqual(x11_windows(running.pid), [window])
                else:
                    pause(2)
                    self.assertEqual(x11_windows(running.pid), [window],
                                     "Ctrl+Shift+I opened a window")
                    self.assertEqual(len(web_processes(running.pid)), web_process_count)
                    self.assertEqual(heights(running.lines())[-1], before)
                running.kill()


if __name__ == "__main__":
    unittest.main()
