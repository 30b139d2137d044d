"""The window and the engine features a game folder asks for, in the real program.

The second game, docs/example, has a resizable window that may go full screen and asks for
threads: it is built from its folder alone, and its program runs with pages of this module's
own. The card game's folder asks for none of it; where a test needs the card game's menu bar or a
feature the example doesn't ask for, the entries are put into a copy of the card game's folder.

Full screen needs a window manager, which Xvfb alone does not have: this module runs openbox on
its display."""

import json
import os
import shutil
import subprocess
import tarfile
import tempfile
import unittest

import harness
from harness import (SCREEN, WAYLAND, AppFolder, build_game, eval_value, pause, press, scaled,
                     wait_until, window_geometry, x11_environment, x11_windows)

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
EXAMPLE = os.path.join(SOURCE, "docs", "example")
with open(os.path.join(EXAMPLE, "info.json")) as _source:
    EXAMPLE_INFO = json.load(_source)
_example_build = None


def example_game():
    """The example's program and resources, built from its folder once for the module."""
    global _example_build
    if _example_build is None:
        _example_build = build_game(EXAMPLE)
    return _example_build
# The Stockfish release whose multi-threaded build the engine test runs.
STOCKFISH = "stockfish@19.0.0"

# Reports to standard output through the bridge's "log" messages, which the shell always prints.
SAY = """
function say(text) {
  window.webkit.messageHandlers.shell.postMessage(JSON.stringify({type: 'log', payload: text}));
}
"""

WINDOW_PAGE = """<!doctype html><title>window</title>
<style>html, body { margin: 0; height: 100%; background: #234; }</style>
<body><script>""" + SAY + """
addEventListener('resize', () => say('resize ' + innerWidth + 'x' + innerHeight));
document.addEventListener('fullscreenchange', () =>
  say('fullscreenchange ' + (document.fullscreenElement ? 'in' : 'out')));
document.addEventListener('click', () => {
  // A page without full screen has no requestFullscreen at all.
  const page = document.documentElement;
  (page.requestFullscreen ? page.requestFullscreen() : Promise.reject())
    .then(() => say('full screen granted'), () => say('full screen refused'));
  navigator.clipboard.readText().then(() => say('clipboard granted'),
                                      () => say('clipboard refused'));
});
say('ready ' + innerWidth + 'x' + innerHeight);
</script>"""

SHARED_PAGE = """<!doctype html><title>shared memory</title><script>
window.share = async function () {
  const cells = new Int32Array(new SharedArrayBuffer(8));
  const worker = new Worker('worker.js');
  const answer = new Promise((resolve) => { worker.onmessage = (event) => resolve(event.data); });
  worker.postMessage(cells.buffer);
  // The worker writes 42 into the first cell, then sleeps on the second until this wakes it.
  const deadline = Date.now() + 10000;
  while (Atomics.load(cells, 0) !== 42 && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
  Atomics.store(cells, 1, 7);
  Atomics.notify(cells, 1);
  const response = await fetch('worker.js');
  return {seen: Atomics.load(cells, 0), worker: await answer,
          isolated: window.crossOriginIsolated,
          opener: response.headers.get('Cross-Origin-Opener-Policy'),
          embedder: response.headers.get('Cross-Origin-Embedder-Policy')};
};
window.bare = function () {
  return {sharedArrayBuffer: typeof SharedArrayBuffer, isolated: window.crossOriginIsolated,
          storage: typeof navigator.storage};
};
</script>"""

SHARED_WORKER = """
onmessage = (event) => {
  const cells = new Int32Array(event.data);
  Atomics.store(cells, 0, 42);
  const woken = Atomics.wait(cells, 1, 0, 10000);
  postMessage(woken + ' ' + Atomics.load(cells, 1));
};
"""

# Counts the threads the engine starts (each one is a worker of its own) before loading it.
ENGINE_WRAPPER = """
var started = 0;
var RealWorker = self.Worker;
self.Worker = function (url, options) {
  started += 1;
  return new RealWorker(url, options);
};
self.addEventListener('message', function (event) {
  if (event.data === 'threads?') {
    postMessage('threads ' + started);
  }
});
importScripts('%s');
"""

ENGINE_PAGE = """<!doctype html><title>engine</title><script>
window.think = function (threads) {
  return new Promise((resolve) => {
    const engine = new Worker('engine.js#%s');
    let best = null;
    engine.onerror = (event) => resolve({error: String(event.message)});
    engine.onmessage = (event) => {
      const line = String(event.data);
      if (line === 'uciok') {
        engine.postMessage('setoption name Threads value ' + threads);
        engine.postMessage('isready');
      } else if (line === 'readyok') {
        engine.postMessage('position startpos');
        engine.postMessage('go depth 10');
      } else if (line.startsWith('bestmove')) {
        best = line;
        engine.postMessage('threads?');
      } else if (line.startsWith('threads ')) {
        resolve({best: best, threads: Number(line.slice(8))});
      }
    };
    engine.postMessage('uci');
  });
};
</script>"""


def x11(*command):
    return subprocess.run(list(command), env=x11_environment(),
                          capture_output=True, text=True)


def as_game(app, **entries):
    """Gives the application folder's info.json the entries (the example's "Window", say)."""
    path = os.path.join(app.share, "info.json")
    with open(path) as source:
        info = json.load(source)
    info.update(entries)
    with open(path, "w") as target:
        json.dump(info, target)


_window_manager = None


def setUpModule():
    global _window_manager
    if WAYLAND or shutil.which("openbox") is None:
        return
    home = tempfile.mkdtemp(prefix="quillmere-openbox-")
    _window_manager = (subprocess.Popen(
        ["openbox", "--sm-disable"], env={**x11_environment(), "HOME": home},
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL), home)
    wait_until(lambda: "window id" in x11("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout)


def tearDownModule():
    global _window_manager
    if _window_manager is not None:
        process, home = _window_manager
        process.terminate()
        process.wait(timeout=scaled(10))
        shutil.rmtree(home, ignore_errors=True)
        _window_manager = None
    harness.tearDownModule()


class GameWindow(unittest.TestCase):
    """The example's window, as a player uses it."""

    def setUp(self):
        if _window_manager is None:
            self.skipTest("full screen needs openbox on the X display (scripts/install-deps.sh)")

    def launch(self, example=True, **info):
        """The example's program (or the card game's), its info.json given `info` on top."""
        self.app = AppFolder({"index.html": WINDOW_PAGE}, game=example_game() if example else None)
        self.addCleanup(self.app.close)
        if info:
            as_game(self.app, **info)
        running = self.app.start({})
        self.addCleanup(running.kill)
        ready = running.wait_for_line(lambda line: line.startswith("page: ready "))
        self.window = wait_until(lambda: x11_windows(running.pid))[0]
        return running, ready[len("page: ready "):]

    def wait_for(self, running, text, after):
        return running.wait_for_line(lambda line: line == "page: " + text, after=after)

    def click_page(self):
        x, y, width, height = window_geometry(self.window)
        x11("xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1")

    def test_f11_fills_the_screen_and_f11_or_escape_gives_the_window_back(self):
        # The example's resizable window, and one of a fixed size.
        for window in (None, {"Width": 800, "Height": 600, "FullScreen": True}):
            with self.subTest(window=window):
                self.full_screen_and_back(window)

    def full_screen_and_back(self, window):
        running, size = self.launch(**({"Window": window} if window else {}))
        window = window or EXAMPLE_INFO["Window"]
        self.assertEqual(size, "%dx%d" % (window["Width"], window["Height"]))
        _, _, _, windowed_height = window_geometry(self.window)
        for leave in ("F11", "Escape"):
            with self.subTest(leave=leave):
                mark = len(running.lines())
                press(self.window, "F11")
                # The page grows to the whole screen: the menu bar is gone too.
                self.wait_for(running, "resize %dx%d" % SCREEN, mark)
                self.assertEqual(window_geometry(self.window), (0, 0) + SCREEN)
                mark = len(running.lines())
                press(self.window, leave)
                self.wait_for(running, "resize " + size, mark)
                self.assertTrue(wait_until(lambda: window_geometry(self.window)[2:] == (
                    window["Width"], windowed_height)), window_geometry(self.window))
        running.kill()

    def test_view_enter_full_screen_is_the_same_as_f11(self):
        # The card game's menu bar, whose View title stands where the click goes.
        running, _ = self.launch(example=False, Window=EXAMPLE_INFO["Window"])
        x, y, _, _ = window_geometry(self.window)
        x11("xdotool", "mousemove", str(x + 235), str(y + 12), "click", "1")  # "View"
        popovers = wait_until(lambda: [w for w in x11_windows(running.pid) if w != self.window])
        self.assertTrue(popovers, "the View menu did not open")
        pause(0.5)  # let it draw
        # "Enter Full Screen" is its last item, below Scores, Card Counts and a separator.
        px, py, _, height = window_geometry(popovers[0])
        x11("xdotool", "mousemove", str(px + 60), str(py + height - 25), "click", "1")
        self.wait_for(running, "resize %dx%d" % SCREEN, 0)
        self.assertEqual(window_geometry(self.window), (0, 0) + SCREEN)

    def test_the_pages_own_full_screen_is_the_windows_and_ends_with_it(self):
        running, _ = self.launch()
        self.click_page()
        self.wait_for(running, "full screen granted", 0)
        self.wait_for(running, "fullscreenchange in", 0)
        self.wait_for(running, "resize %dx%d" % SCREEN, 0)
        self.assertEqual(window_geometry(self.window), (0, 0) + SCREEN)
        # The player's click may read the clipboard.
        self.wait_for(running, "clipboard granted", 0)
        mark = len(running.lines())
        press(self.window, "F11")
        self.wait_for(running, "fullscreenchange out", mark)

    def test_a_resizable_window_gives_the_page_its_new_size_down_to_its_smallest(self):
        running, _ = self.launch()
        window = EXAMPLE_INFO["Window"]
        menu_bar = window_geometry(self.window)[3] - window["Height"]
        mark = len(running.lines())
        x11("xdotool", "windowsize", str(self.window), "800", str(600 + menu_bar))
        self.wait_for(running, "resize 800x600", mark)
        mark = len(running.lines())
        x11("xdotool", "windowsize", str(self.window), "100", "100")
        self.wait_for(running, "resize %dx%d" % (window["MinimumWidth"], window["MinimumHeight"]),
                      mark)

    def test_the_card_games_window_stays_as_it_was(self):
        running, size = self.launch(example=False)
        self.assertEqual(size, "1024x768")
        before = window_geometry(self.window)
        press(self.window, "F11")
        self.click_page()
        self.wait_for(running, "full screen refused", 0)
        pause(0.5)
        self.assertEqual(window_geometry(self.window), before)
        self.assertFalse([line for line in running.lines() if line.startswith("page: resize")])


class OutsideAddress(unittest.TestCase):
    """The engine's switches stay the game's: a browser it starts does not inherit them."""

    def test_the_browser_started_for_a_link_gets_no_shared_memory_switch(self):
        if WAYLAND:
            self.skipTest("the player's click is made with X11's test extension")
        app = AppFolder({"index.html": "<!doctype html><style>a { display: block; height: 100vh; }"
                                       "</style><a href='https://example.org/rules'>rules</a>"
                                       "<script>" + SAY + "say('ready');</script>"})
        self.addCleanup(app.close)
        as_game(app, Engine=EXAMPLE_INFO["Engine"])
        opened = os.path.join(app.home, "opened.txt")
        handler = os.path.join(app.home, "stand-in-browser")
        with open(handler, "w") as script:
            script.write('#!/bin/sh\necho "$1 ${JSC_useSharedArrayBuffer:-unset}" >> "%s"\n'
                         % opened)
        os.chmod(handler, 0o700)
        applications = os.path.join(app.home, "data", "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "stand-in-browser.desktop"), "w") as entry:
            entry.write("[Desktop Entry]\nType=Application\nName=Stand-in browser\n"
                        "Exec=%s %%u\nMimeType=x-scheme-handler/https;\nNoDisplay=true\n"
                        % handler)
        with open(os.path.join(app.home, "config", "mimeapps.list"), "w") as defaults:
            defaults.write("[Default Applications]\n"
                           "x-scheme-handler/https=stand-in-browser.desktop\n")
        running = app.start({})
        self.addCleanup(running.kill)
        running.wait_for_line(lambda line: line == "page: ready")
        window = wait_until(lambda: x11_windows(running.pid))[0]
        x, y, width, height = window_geometry(window)
        x11("xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1")

        def record():
            if not os.path.exists(opened):
                return ""
            with open(opened) as lines:
                return lines.read()
        self.assertEqual(wait_until(lambda: record().endswith("\n") and record()),
                         "https://example.org/rules unset\n")


class SmallScreen(unittest.TestCase):
    """A laptop's 1366×768 screen, on an X server of its own, without a window manager."""

    def test_the_card_games_window_is_made_to_fit_and_centred(self):
        if WAYLAND:
            self.skipTest("the compositor places and sizes windows on Wayland")
        read_end, write_end = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                   "1366x768x24", "-nolisten", "tcp"], pass_fds=[write_end],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.addCleanup(server.wait, scaled(10))
        self.addCleanup(server.terminate)
        with os.fdopen(read_end) as source:
            name = ":" + source.readline().strip()
        app = AppFolder({"index.html": "<!doctype html><script>" + SAY + """
            addEventListener('load', () => say('ready ' + innerWidth + 'x' + innerHeight));
            </script>"""})
        self.addCleanup(app.close)
        running = app.start({}, env={"DISPLAY": name})
        self.addCleanup(running.kill)
        # The menu bar takes its share of the 768 rows; the page gets the rest.
        ready = running.wait_for_line(lambda line: line.startswith("page: ready "))
        width, height = (int(side) for side in ready[len("page: ready "):].split("x"))
        self.assertEqual(width, 1024)
        self.assertLess(height, 768)
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(running.pid)],
                               env={**os.environ, "DISPLAY": name}, capture_output=True,
                               text=True)
        window = int(found.stdout.split()[0])
        geometry = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True,
                                  text=True, env={**os.environ, "DISPLAY": name}).stdout
        values = dict(line.strip().split(":", 1) for line in geometry.splitlines()
                      if ":" in line)
        self.assertEqual((int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                          int(values["Width"]), int(values["Height"])), (171, 0, 1024, 768))


class Engine(unittest.TestCase):
    """Shared memory between the page and its workers, for a game that asks for threads."""

    def run_page(self, script, info=None, files=None, arguments=(), example=False):
        app = AppFolder(files or {"index.html": SHARED_PAGE, "worker.js": SHARED_WORKER},
                        game=example_game() if example else None)
        self.addCleanup(app.close)
        if info:
            as_game(app, **info)
        code, lines, stderr = app.run({"ShellEval": script, "ShellDelay": "0",
                                       "ShellQuit": "yes"}, timeout=90, arguments=arguments)
        self.assertEqual(code, 0, stderr[-2000:])
        return eval_value(lines), stderr

    def test_the_page_and_its_worker_share_memory_through_atomics(self):
        value, _ = self.run_page("return await share()", example=True)
        self.assertEqual(value, {"seen": 42, "worker": "ok 7", "isolated": True,
                                 "opener": "same-origin", "embedder": "require-corp"})

    def test_the_card_game_has_neither_shared_memory_nor_the_isolation(self):
        value, stderr = self.run_page(
            "const r = bare(); try { await navigator.clipboard.readText(); r.clipboard = 'read'; }"
            " catch (e) { r.clipboard = e.name; } return r;")
        self.assertEqual(value, {"sharedArrayBuffer": "undefined", "isolated": False,
                                 "storage": "undefined", "clipboard": "NotAllowedError"})

    def test_storage_gives_the_origin_private_file_system(self):
        value, _ = self.run_page(
            "const root = await navigator.storage.getDirectory();"
            "const file = await root.getFileHandle('save', {create: true});"
            "const writable = await file.createWritable(); await writable.write('move 12');"
            "await writable.close();"
            "await root.getDirectoryHandle('slots', {create: true});"
            "const names = []; for await (const name of root.keys()) names.push(name);"
            "const estimate = await navigator.storage.estimate();"
            "return [names.sort(), await (await file.getFile()).text(), typeof estimate.quota];",
            {"Engine": {"Storage": True}})
        self.assertEqual(value, [["save", "slots"], "move 12", "number"])

    def test_stockfish_from_npm_thinks_with_more_than_one_thread(self):
        scratch = tempfile.mkdtemp(prefix="quillmere-stockfish-")
        self.addCleanup(shutil.rmtree, scratch, True)
        if shutil.which("npm") is None:
            self.skipTest("npm is not installed, so Stockfish can't be fetched")
        try:
            packed = subprocess.run(["npm", "pack", "--silent", STOCKFISH], cwd=scratch,
                                    capture_output=True, text=True, timeout=300)
        except subprocess.TimeoutExpired:
            self.skipTest("the npm registry did not answer in time")
        if packed.returncode != 0:
            self.skipTest("the npm registry can't be reached: " + packed.stderr.strip()[-300:])
        web = os.path.join(scratch, "web")
        os.makedirs(web)
        with tarfile.open(os.path.join(scratch, packed.stdout.split()[-1])) as archive:
            # Only the lite multi-threaded build, each file written under its own base name.
            for member in archive.getmembers():
                if (member.isfile() and member.name.startswith("package/bin/") and
                        member.name.endswith(("-lite.js", "-lite.wasm"))):
                    with open(os.path.join(web, os.path.basename(member.name)), "wb") as target:
                        shutil.copyfileobj(archive.extractfile(member), target)
        script = next(name for name in os.listdir(web) if name.endswith("-lite.js"))
        wasm = script[:-len(".js")] + ".wasm"
        with open(os.path.join(web, "engine.js"), "w") as target:
            target.write(ENGINE_WRAPPER % script)
        with open(os.path.join(web, "index.html"), "w") as target:
            target.write(ENGINE_PAGE % wasm)
        value, stderr = self.run_page("return await think(4)", files={"index.html": ""},
                                      arguments=("--web-folder", web), example=True)
        self.assertNotIn("error", value, stderr[-2000:])
        self.assertRegex(value["best"], r"^bestmove [a-h][1-8][a-h][1-8]")
        # The engine's own thread and its search threads, each a worker of its own.
        self.assertGreaterEqual(value["threads"], 3)


if __name__ == "__main__":
    unittest.main()
