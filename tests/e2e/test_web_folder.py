"""A developer's working copy served with --web-folder: its rules, reloading and watching."""

import json
import os
import shutil
import signal
import time
import unittest

from harness import (START_PAGE, AppTestCase, address_sanitized, eval_value, pause,  # noqa: F401
                     press, scaled, tearDownModule, wait_until, x11_windows)

EXAMPLE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                        "..", "..", "docs", "example", "web"))
LOAD_LINE = "page: fixture load"
PAGE = "<!doctype html><title>working copy</title><script>__shell.log('fixture load')</script>"
GROWN = "".join(chr(ord("a") + i % 26) for i in range(20000))
CUT = 300

# Fetches every path once, says so, waits until the test has cut grow.txt short (it makes
# go.txt then), and fetches grow.txt again.
FETCH_AROUND_A_CUT = """
const probe = async (path) => {
  const response = await fetch(path);
  return {status: response.status, length: response.headers.get('Content-Length'),
          text: await response.text()};
};
const results = {};
for (const path of %s) results[path] = await probe(path);
results.before = await probe('grow.txt');
__shell.log('fetched once');
while ((await fetch('go.txt')).status !== 200) await new Promise(r => setTimeout(r, 50));
results.after = await probe('grow.txt');
return results;
"""

BIG_SIZE = 512 * 1024 * 1024
BIG_MARKS = {123456789: "Q", BIG_SIZE - 1: "Z"}

# Waits for the test's go-ahead, then reads big.bin whole through a stream, counting its bytes
# and noting the marked ones, and asks for a range around the first mark.
FETCH_A_BIG_FILE = """
__shell.log('ready to fetch');
while ((await fetch('go.txt')).status !== 200) await new Promise(r => setTimeout(r, 50));
const marks = %s;
const whole = await fetch('big.bin');
const reader = whole.body.getReader();
let count = 0;
const seen = {};
for (;;) {
  const {done, value} = await reader.read();
  if (done) break;
  for (const at of marks)
    if (at >= count && at < count + value.length) seen[at] = String.fromCharCode(value[at - count]);
  count += value.length;
}
const part = await fetch('big.bin', {headers: {Range: 'bytes=123456780-123456799'}});
const bytes = new Uint8Array(await part.arrayBuffer());
return {status: whole.status, length: whole.headers.get('Content-Length'), count, seen,
        rangeStatus: part.status, contentRange: part.headers.get('Content-Range'),
        range: Array.from(bytes, b => b === 0 ? '.' : String.fromCharCode(b)).join('')};
"""

# Takes the first piece of big.bin, waits for the test's go-ahead (it cuts the file short
# meanwhile), and reads on to the end or the failure.
READ_ACROSS_A_CUT = """
const reader = (await fetch('big.bin')).body.getReader();
let count = (await reader.read()).value.length;
__shell.log('first piece');
while ((await fetch('go.txt')).status !== 200) await new Promise(r => setTimeout(r, 50));
try {
  for (;;) {
    const {done, value} = await reader.read();
    if (done) return {count, failed: false};
    count += value.length;
  }
} catch (error) {
  return {count, failed: true};
}
"""


def peak_rss(pid):
    """The highest resident memory a process has had, in bytes."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    raise AssertionError("no VmHWM for %d" % pid)


class WebFolder(AppTestCase):
    """Serves a folder of the test's own, with a file and a link beside it, outside it."""

    def setUp(self):
        super().setUp()
        self.folder = os.path.join(self.app.root, "dev", "game")
        os.makedirs(os.path.join(self.folder, "sub"))
        self.write("index.html", PAGE)
        self.write("inside.txt", "inside")
        self.write("grow.txt", GROWN)
        outside = os.path.join(self.app.root, "dev", "outside.txt")
        with open(outside, "w") as target:
            target.write("outside")
        os.symlink(outside, os.path.join(self.folder, "link-out.txt"))
        os.symlink("inside.txt", os.path.join(self.folder, "link-in.txt"))

    def write(self, name, content):
        with open(os.path.join(self.folder, name), "w") as target:
            target.write(content)

    def serve(self, options, *arguments):
        running = self.app.start(options, arguments=["--web-folder", self.folder, *arguments])
        self.addCleanup(running.kill)
        return running

    def loads(self, running):
        return running.lines().count(LOAD_LINE)

    def expect_loads(self, running, count):
        """Waits for the page's count-th load, then a while longer to see that no more come."""
        self.assertTrue(wait_until(lambda: self.loads(running) >= count, timeout=10),
                        "load %d never came: %r" % (count, running.lines()))
        pause(1.5)
        self.assertEqual(self.loads(running), count, running.lines())

    def test_a_developer_run_keeps_its_storage_apart_from_the_installed_game(self):
        def storage(script, arguments=()):
            code, lines, stderr = self.app.run(
                {"ShellDelay": "0", "ShellQuit": "yes", "ShellEval": script}, arguments=arguments)
            self.assertEqual(code, 0, stderr)
            return eval_value(lines)

        developer = ["--web-folder", self.folder]
        storage("localStorage.setItem('player', 'installed'); return 1")
        self.assertEqual(storage("localStorage.setItem('developer', 'dev');"
                                 "return [localStorage.getItem('player'),"
                                 " localStorage.getItem('developer')]", developer), [None, "dev"])
        self.assertEqual(storage("return [localStorage.getItem('player'),"
                                 " localStorage.getItem('developer')]"), ["installed", None])
        # The developer's run keeps it again, in its own folders under the game's.
        self.assertEqual(storage("return localStorage.getItem('developer')", developer), "dev")
        for base in ("data", "cache"):
            self.assertTrue(os.path.isdir(os.path.join(self.app.home, base, "quillmere",
                                                       "web-folder")), base)

    def test_the_folder_is_served_under_the_same_rules(self):
        requests = {
            "inside.txt": (200, "inside"),
            "link-in.txt": (200, "inside"),  # a link that stays inside
            "link-out.txt": (403, ""),  # a link out of the folder
            "..%2Foutside.txt": (403, ""),  # "../", encoded so that it reaches the folder
            "sub/..%2F..%2Foutside.txt": (403, ""),
            "../outside.txt": (404, ""),  # the address itself drops "..": game://app/outside.txt
        }
        running = self.serve({"ShellEval": FETCH_AROUND_A_CUT % json.dumps(list(requests)),
                              "ShellDelay": "0"})
        running.wait_for_line(lambda line: line == "page: fetched once")
        with open(os.path.join(self.folder, "grow.txt"), "r+") as grown:
            grown.truncate(CUT)
        self.write("go.txt", "")
        running.wait_for_line(lambda line: line.startswith("shell: eval"))
        lines = running.lines()
        self.assertIn("shell: loaded " + START_PAGE, lines)
        self.assertEqual(self.loads(running), 1)
        results = eval_value(lines)

        for path, (status, text) in requests.items():
            with self.subTest(path=path):
                self.assertEqual((results[path]["status"], results[path]["text"]),
                                 (status, text))

        with self.subTest("a file cut short between two requests"):
            self.assertEqual(results["before"], {"status": 200, "length": str(len(GROWN)),
                                                 "text": GROWN})
            self.assertEqual(results["after"], {"status": 200, "length": str(CUT),
                                                "text": GROWN[:CUT]})

        with self.subTest("F5 and Ctrl+R reload the page"):
            window = x11_windows(running.pid)[0]
            press(window, "F5")
            self.expect_loads(running, 2)
            press(window, "ctrl+r")
            self.expect_loads(running, 3)
            self.assertEqual(running.lines().count("shell: loaded " + START_PAGE), 1)

        for name, make in (("missing", lambda path: None),
                           ("a file", lambda path: open(path, "w").close())):
            with self.subTest("a folder that is " + name):
                path = os.path.join(self.app.root, "not-a-folder-" + name.replace(" ", "-"))
                make(path)
                code, lines, stderr = self.app.run({}, timeout=20,
                                                   arguments=["--web-folder", path])
                self.assertEqual(code, 1, stderr)
                self.assertEqual(lines, [])
                ours = [line for line in stderr.splitlines() if line.startswith("quillmere")]
                self.assertEqual(ours, ["quillmere: the game files folder is missing: " + path])

        with self.subTest("a folder without index.html"):
            path = os.path.join(self.app.root, "no-start-page")
            os.makedirs(path)
            with open(os.path.join(path, "game.js"), "w") as script:
                script.write("// the start page is missing\n")
            code, lines, stderr = self.app.run({}, timeout=20, arguments=["--web-folder", path])
            self.assertEqual(code, 1, stderr)
            self.assertEqual(lines, [])
            ours = [line for line in stderr.splitlines() if line.startswith("quillmere")]
            self.assertEqual(ours, ["quillmere: the web folder has no index.html, the page's start: "
                                    + path])

    def test_a_large_file_is_served_in_pieces(self):
        # Sparse: half a gigabyte that costs no disk.
        with open(os.path.join(self.folder, "big.bin"), "wb") as big:
            big.truncate(BIG_SIZE)
            for at, mark in BIG_MARKS.items():
                big.seek(at)
                big.write(mark.encode())
        running = self.serve({"ShellEval": FETCH_A_BIG_FILE % json.dumps(list(BIG_MARKS)),
                              "ShellDelay": "0"})
        running.wait_for_line(lambda line: line == "page: ready to fetch")
        before = peak_rss(running.pid)
        self.write("go.txt", "")
        running.wait_for_line(lambda line: line.startswith("shell: eval"), timeout=300)
        growth = peak_rss(running.pid) - before
        results = eval_value(running.lines())

        self.assertEqual((results["status"], results["length"], results["count"]),
                         (200, str(BIG_SIZE), BIG_SIZE))
        self.assertEqual(results["seen"], {str(at): mark for at, mark in BIG_MARKS.items()})
        self.assertEqual((results["rangeStatus"], results["contentRange"], results["range"]),
                         (206, "bytes 123456780-123456799/%d" % BIG_SIZE,
                          "." * 9 + "Q" + "." * 10))
        print("peak resident size of the main process grew by %.1f MiB"
              % (growth / 1024 / 1024))
        # Read whole, the file would cost its size at least. Read in pieces, what stays is
        # what WebKit has read ahead and not yet passed on to the page's process: from tens to
        # a few hundred MiB, with how fast that process takes it. AddressSanitizer holds freed
        # memory back (its quarantine, 256 MiB), so the plain build's run checks the bound.
        if not address_sanitized(running.pid):
            self.assertLess(growth, BIG_SIZE, "peak resident size grew by %d" % growth)

    def test_a_file_cut_short_while_served_fails_its_load(self):
        # Reading the half gigabyte takes seconds; the cut comes right after the first piece.
        path = os.path.join(self.folder, "big.bin")
        with open(path, "wb") as big:
            big.truncate(BIG_SIZE)
        running = self.serve({"ShellEval": READ_ACROSS_A_CUT, "ShellDelay": "0"})
        running.wait_for_line(lambda line: line == "page: first piece")
        os.truncate(path, 1000)
        self.write("go.txt", "")
        running.wait_for_line(lambda line: line.startswith("shell: eval"), timeout=120)
        results = eval_value(running.lines())
        # Never a body that ends quietly short of the length it announced.
        self.assertTrue(results["failed"], results)
        self.assertLess(results["count"], BIG_SIZE)

    def test_watch_reloads_once_per_burst_of_changes(self):
        running = self.serve({"ShellEval": "return 1", "ShellDelay": "0"}, "--watch")
        running.wait_for_line(lambda line: line == "shell: eval 1")
        self.assertEqual(self.loads(running), 1)

        with self.subTest("saving a file"):
            self.write("index.html", PAGE + "<!-- saved -->")
            self.expect_loads(running, 2)

        with self.subTest("ten saves within a tenth of a second"):
            for n in range(10):
                self.write("inside.txt", "save %d" % n)
                time.sleep(0.01)  # not scaled: the saves must fall within the program's wait
            self.expect_loads(running, 3)

        with self.subTest("a file in folders made after launch"):
            later = os.path.join(self.folder, "later", "deeper")
            os.makedirs(later)
            pause(1.5)  # making the folders may reload on its own; count from after it
            before = self.loads(running)
            with open(os.path.join(later, "new.js"), "w") as target:
                target.write("// new\n")
            self.expect_loads(running, before + 1)

        with self.subTest("a folder deleted and made again"):
            for _ in range(2):
                shutil.rmtree(os.path.join(self.folder, "sub"))
                os.makedirs(os.path.join(self.folder, "sub", "deeper"))
                pause(1.5)  # the deletion and making reload on their own
                before = self.loads(running)
                with open(os.path.join(self.folder, "sub", "deeper", "new.js"), "w") as target:
                    target.write("// new\n")
                self.expect_loads(running, before + 1)

    def test_the_documented_example_keeps_the_contract(self):
        def launch():
            running = self.app.start(
                {"ShellLog": "yes", "ShellDelay": "0",
                 # A module script may run after the load has finished: wait for it.
                 "ShellEval": "const shown = () => document.getElementById('platform').textContent;"
                              "for (let i = 0; i < 100 && shown().startsWith('none'); i++)"
                              "  await new Promise((done) => setTimeout(done, 50));"
                              "return shown();"},
                arguments=["--web-folder", EXAMPLE])
            self.addCleanup(running.kill)
            running.wait_for_line(lambda line: line.startswith("shell: eval"))
            # The page module's send() resolves with the shell's reply.
            running.wait_for_line(lambda line: line == "page: example ready (reply null)")
            self.assertEqual(eval_value(running.lines()), "linux")
            return running

        with self.subTest("no match in progress: SIGTERM quits"):
            running = launch()
            running.signal(signal.SIGTERM)
            self.assertEqual(running.wait(timeout=10), 0, running.stderr())
            self.assertIn("page: message game-active-response false", running.lines())

        with self.subTest("New Game reaches the page and starts a match"):
            running = launch()
            window = x11_windows(running.pid)[0]
            press(window, "ctrl+n")
            running.wait_for_line(lambda line: line == "page: menu-command new-game")
            running.signal(signal.SIGTERM)
            running.wait_for_line(lambda line: line == "page: message game-active-response true")
            sheet = wait_until(lambda: len(x11_windows(running.pid)) == 2 and
                               x11_windows(running.pid))
            self.assertTrue(sheet, "no confirmation during the match")
            press(sheet[-1], "Return")  # Cancel
            self.assertTrue(wait_until(lambda: x11_windows(running.pid) == [window]))
            self.assertTrue(running.alive())


if __name__ == "__main__":
    unittest.main()
