"""Hostile messages on the page bridge, each posted 100 times in the real web view.

Every message gets exactly one reply: "null" when it is a valid message that asks for one (it
has an id), no value otherwise. Nothing crashes and the program's memory stays bounded."""

import json
import signal
import sys
import unittest

from harness import (TIMEOUT_SCALE, AppTestCase, address_sanitized, eval_value, rss,  # noqa: F401
                     tearDownModule)

MiB = 1024 * 1024
REPEAT = 100
# The 16 MiB posts are each a copy of 16 MiB to the UI process: twenty of them still show a
# message kept after its reply (20 × 16 MiB is over the growth bound below).
REPEATS = {"size limit": 20}
NO_VALUE = "no value"


def text(json_text):
    """A message written by hand as JSON text, for what JSON.stringify cannot write."""
    return json.dumps(json_text)


def sized(size, kind):
    """A message of exactly size bytes, of type kind, with an id and a payload of x's."""
    return ("(() => { const head = '{\"type\":\"%s\",\"id\":1,\"payload\":\"', "
            "tail = '\"}'; return head + 'x'.repeat(%d - head.length - tail.length) + tail; })()"
            % (kind, size))


LIMIT = 16 * MiB


# Each group runs in one program: (case, a JavaScript expression giving the message text,
# the reply every post of it must get).
GROUPS = {
    "bulk": [
        ("10 MB payload",
         "JSON.stringify({type: 'bulk', payload: 'x'.repeat(10 * 1000 * 1000), id: 1})", "null"),
    ],
    # The largest message that is read, and one byte more, which is refused unread whatever
    # its type.
    "size limit": [
        ("16 MiB", sized(LIMIT, "big"), "null"),
        ("16 MiB + 1", sized(LIMIT + 1, "big"), NO_VALUE),
        ("16 MiB + 1 log", sized(LIMIT + 1, "log"), NO_VALUE),
    ],
    "deep": [
        ("100,000-deep arrays",
         text('{"type":"deep","payload":') + " + '['.repeat(100000) + ']'.repeat(100000) + "
         + text(',"id":1}'), NO_VALUE),
    ],
    "lone surrogates": [
        ("high in payload", r"JSON.stringify({type: 'text', payload: '\ud800', id: 1})", "null"),
        ("low in payload", r"JSON.stringify({type: 'text', payload: 'a\udc00b', id: 1})", "null"),
        ("type", r"JSON.stringify({type: '\ud800', id: 1})", "null"),
        ("inside type", r"JSON.stringify({type: 'a\udc00b', payload: '\ud800', id: 1})", "null"),
        ("without id", r"JSON.stringify({type: '\ud800', payload: 'a\udc00b'})", NO_VALUE),
    ],
    "kinds of type": [
        ("null", text('{"type":null,"id":1}'), NO_VALUE),
        ("true", text('{"type":true,"id":1}'), NO_VALUE),
        ("1", text('{"type":1,"id":1}'), NO_VALUE),
        ("1.5", text('{"type":1.5,"id":1}'), NO_VALUE),
        ("string", text('{"type":"text","id":1}'), "null"),
        ("array", text('{"type":[],"id":1}'), NO_VALUE),
        ("object", text('{"type":{},"id":1}'), NO_VALUE),
        ("missing", text('{"payload":"x","id":1}'), NO_VALUE),
    ],
    "numbers": [
        ("1e400", text('{"type":"n","payload":1e400,"id":1}'), NO_VALUE),
        ("-0", text('{"type":"n","payload":-0,"id":1}'), "null"),
        ("2^64", text('{"type":"n","payload":18446744073709551616,"id":1}'), "null"),
    ],
}

# Posts each case's text REPEAT times, one after another, and counts the replies by value. A
# post that gets no reply in time ends that case, so a lost reply shows as a short count.
SCRIPT = """
const shell = window.webkit.messageHandlers.shell;
const cases = [%s];
const late = {}, refused = {};
const counts = {};
for (const [name, text] of cases) {
  const tally = counts[name] = {};
  for (let i = 0; i < %d; i++) {
    const timer = new Promise(resolve => setTimeout(() => resolve(late), %d));
    const reply = await Promise.race([shell.postMessage(text).catch(() => refused), timer]);
    const key = reply === late ? 'no reply' : reply === refused ? 'rejected' :
        reply === undefined ? '%s' : String(reply);
    tally[key] = (tally[key] || 0) + 1;
    if (reply === late) break;
  }
}
return counts;
"""


class HostileMessages(AppTestCase):
    web_files = {"index.html": "<!doctype html><title>hostile fixture</title>"}

    def test_each_message_gets_one_reply_and_nothing_breaks(self):
        for group, cases in GROUPS.items():
            with self.subTest(group):
                repeat = REPEATS.get(group, REPEAT)
                script = SCRIPT % (", ".join("[%s, %s]" % (json.dumps(name), expression)
                                             for name, expression, _ in cases),
                                   repeat, 10000 * TIMEOUT_SCALE, NO_VALUE)
                # The delay leaves time to measure the program before the first post.
                running = self.app.start({"ShellEval": script, "ShellDelay": "1"})
                self.addCleanup(running.kill)
                running.wait_for_line(lambda line: line.startswith("shell: loaded"))
                before = rss(running.pid)
                line = running.wait_for_line(lambda line: line.startswith("shell: eval"),
                                             timeout=300)
                after = rss(running.pid)
                print("\n%s: UI process RSS %.1f MiB before, %.1f MiB after"
                      % (group, before / MiB, after / MiB), file=sys.stderr)

                self.assertEqual(eval_value([line]),
                                 {name: {reply: repeat} for name, _, reply in cases})
                self.assertTrue(running.alive(), running.describe_state())
                self.assertFalse([line for line in running.lines() if line.startswith("page: ")])
                # AddressSanitizer holds freed memory back (its quarantine, 256 MiB) to catch
                # late uses, so under it the growth says nothing; the plain build's run checks
                # the bound.
                if not address_sanitized(running.pid):
                    self.assertLess(after - before, 256 * MiB)
                running.signal(signal.SIGTERM)
                self.assertEqual(running.wait(timeout=10), 0)


if __name__ == "__main__":
    unittest.main()
