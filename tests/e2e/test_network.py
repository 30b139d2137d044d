"""Where a page may connect: its own files, data: and blob: addresses, and the origins its game
declares in info.json, and nowhere else, loopback and the local network included."""

import http.server
import json
import os
import threading
import unittest

from harness import AppTestCase, eval_value, tearDownModule  # noqa: F401

PAGE = """<!doctype html><title>network</title>
<script>window.inlineRan = true;</script>
"""

WORKER = "postMessage('worker ' + (1 + 1));"

# Every way the review reached a server on 127.0.0.1; each settles to what happened.
REACH = """
const base = 'http://127.0.0.1:%d';
const outcome = {};
const attempt = async (name, work) => {
  try { outcome[name] = await work(); } catch (error) { outcome[name] = 'blocked'; }
};
await attempt('get', async () => (await fetch(base + '/get')).text());
await attempt('post', async () => {
  await fetch(base + '/post', {method: 'POST', mode: 'no-cors', body: 'body'});
  return 'sent';
});
await attempt('socket', () => new Promise((resolve) => {
  const socket = new WebSocket('ws://127.0.0.1:%d/socket');
  socket.onopen = () => resolve('open');
  socket.onerror = () => resolve('blocked');
}));
await attempt('beacon', async () => navigator.sendBeacon(base + '/beacon', 'body') ? 'queued' : 'blocked');
await attempt('script', () => new Promise((resolve) => {
  const script = document.createElement('script');
  script.src = base + '/script.js';
  script.onload = () => resolve('loaded');
  script.onerror = () => resolve('blocked');
  document.head.append(script);
}));
await new Promise(resolve => setTimeout(resolve, 700));
return outcome;
"""


class Recorder(http.server.BaseHTTPRequestHandler):
    """Answers everything, readable from any origin, and writes down what reached it."""

    def answer(self):
        self.server.reached.append((self.command, self.path))
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        body = b"window.scriptRan = true;" if self.path.endswith(".js") else b"reached"
        self.send_response(200)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_GET = do_POST = answer

    def log_message(self, *arguments):
        pass


class Network(AppTestCase):
    web_files = {"index.html": PAGE, "worker.js": WORKER}

    def setUp(self):
        super().setUp()
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Recorder)
        self.server.reached = []
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)
        self.port = self.server.server_address[1]

    def declare(self, origins):
        path = os.path.join(self.app.share, "info.json")
        with open(path) as info:
            values = json.load(info)
        values["Origins"] = origins
        with open(path, "w") as info:
            json.dump(values, info)

    def reach(self):
        return eval_value(self.automation(REACH % (self.port, self.port)))

    def test_an_undeclared_loopback_server_is_never_reached(self):
        outcome = self.reach()
        self.assertEqual(self.server.reached, [])
        self.assertEqual({name: outcome[name] for name in ("get", "post", "socket", "script")},
                         {"get": "blocked", "post": "blocked", "socket": "blocked",
                          "script": "blocked"})

    def test_a_declared_origin_is_reached(self):
        self.declare(["http://127.0.0.1:%d" % self.port, "https://api.example.com"])
        outcome = self.reach()
        self.assertEqual((outcome["get"], outcome["script"]), ("reached", "loaded"))
        self.assertIn(("GET", "/get"), self.server.reached)
        self.assertIn(("POST", "/post"), self.server.reached)

    def test_the_games_own_code_still_runs(self):
        # Inline scripts, eval, workers, WebAssembly and data: addresses are the game's own.
        lines = self.automation("""
            const worker = await new Promise((resolve) => {
              const w = new Worker('worker.js');
              w.onmessage = (event) => resolve(event.data);
              w.onerror = () => resolve('blocked');
            });
            const blobWorker = await new Promise((resolve) => {
              const url = URL.createObjectURL(new Blob(["postMessage('blob')"]));
              const w = new Worker(url);
              w.onmessage = (event) => resolve(event.data);
              w.onerror = () => resolve('blocked');
            });
            // The smallest module: an exported function that gives 42.
            const wasm = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 127,
                3, 2, 1, 0, 7, 5, 1, 1, 102, 0, 0, 10, 6, 1, 4, 0, 65, 42, 11]);
            const { instance } = await WebAssembly.instantiate(wasm);
            const image = await new Promise((resolve) => {
              const img = new Image();
              img.onload = () => resolve('loaded');
              img.onerror = () => resolve('blocked');
              img.src = 'data:image/gif;base64,R0lGODlhAQABAAAAACw=';
            });
            return {inline: window.inlineRan === true, evaluated: eval('1 + 1'),
                    made: new Function('return 3')(), worker, blobWorker,
                    wasm: instance.exports.f(), image};
        """)
        self.assertEqual(eval_value(lines), {
            "inline": True, "evaluated": 2, "made": 3, "worker": "worker 2", "blobWorker": "blob",
            "wasm": 42, "image": "loaded"})


if __name__ == "__main__":
    unittest.main()
