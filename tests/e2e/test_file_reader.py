"""Small text files read from outside: a script file and the bridge script.

Whatever stands at the path (a folder, a FIFO nobody writes, an endless device, a file too big
or not UTF-8), reading it must neither block nor grow without bound."""

import os
import shutil
import unittest

from harness import START_PAGE, AppTestCase, tearDownModule  # noqa: F401

MiB = 1024 * 1024
# Reading /dev/zero without a cap would take the machine's memory; stop well before.
MEMORY_LIMIT = 2 * 1024 * MiB
PROMPTLY = 20


# Each maker puts something at a path and gives the path to read.
def make_folder(path):
    os.makedirs(os.path.join(path, "inside"))
    return path


def make_fifo(path):
    os.mkfifo(path)
    return path


def write(content):
    def make(path):
        with open(path, "wb") as target:
            target.write(content)
        return path
    return make


def remove(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)


class ScriptFile(AppTestCase):
    web_files = {"index.html": "<!doctype html><title>reader fixture</title>"}

    def run_script_file(self, make):
        path = make(os.path.join(self.app.root, "script.js"))
        running = self.app.start({"ShellEvalFile": path, "ShellDelay": "0", "ShellQuit": "yes"},
                                 rss_limit=MEMORY_LIMIT)
        code = running.wait(timeout=PROMPTLY)
        self.assertIsNone(running.killed_for_memory,
                          "the program grew past %d MiB" % (MEMORY_LIMIT // MiB))
        self.assertEqual(code, 0, running.stderr()[-2000:])
        return running.lines()

    def test_what_cannot_be_read_as_a_small_text_file_means_no_script(self):
        cases = [
            ("a folder", make_folder),
            ("a FIFO nobody writes", make_fifo),
            ("an endless device", lambda path: "/dev/zero"),
            ("a file over the size cap",
             write(b"return 'too big'\n//" + b"x" * (20 * MiB) + b"\n")),
            ("invalid UTF-8", write(b"return 'caf\xe9'\n")),
        ]
        for name, make in cases:
            with self.subTest(name):
                remove(os.path.join(self.app.root, "script.js"))
                self.assertEqual(self.run_script_file(make),
                                 ["shell: loaded " + START_PAGE, "shell: quitting"])

    def test_an_empty_file_is_a_script_that_returns_nothing(self):
        self.assertEqual(self.run_script_file(write(b"")),
                         ["shell: loaded " + START_PAGE, "shell: eval undefined",
                          "shell: quitting"])


class BridgeScript(AppTestCase):
    web_files = {"index.html": "<!doctype html><title>reader fixture</title>"}

    def test_an_unreadable_bridge_leaves_the_page_without_it(self):
        bridge = os.path.join(self.app.share, "bridge.js")
        for name, make in [("a folder", make_folder), ("a FIFO nobody writes", make_fifo)]:
            with self.subTest(name):
                remove(bridge)
                make(bridge)
                running = self.app.start({"ShellEval": "return typeof window.__shell",
                                          "ShellDelay": "0", "ShellQuit": "yes"})
                self.assertEqual(running.wait(timeout=PROMPTLY), 0, running.stderr()[-2000:])
                self.assertEqual(running.lines(), ["shell: loaded " + START_PAGE,
                                                   'shell: eval "undefined"', "shell: quitting"])


if __name__ == "__main__":
    unittest.main()
