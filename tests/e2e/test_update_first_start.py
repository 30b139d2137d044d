"""A new build that dies before its page at its first start, in every way it can: the old build,
which installed it and whose code is known to run, watches that start from outside it, puts
itself back, marks the new build bad and starts again, so the player is left with a game."""

import os
import shutil
import stat
import tempfile
import unittest

import update_support as updates
from harness import AppFolder, press, tearDownModule, wait_until, x11_windows  # noqa: F401

FIRST_CHECK_WAIT = 45
# The old build's watcher gives the new one this long to load its page (instead of a minute).
WINDOW = 3

ENDED = ("Build 2 ended before loading its page at its first start; build 1 is back in its "
         "place, and build 2 won't be offered again")
MISSED = ("Build 2 did not load its page within %d seconds at its first start; build 1 is "
          "back in its place, and build 2 won't be offered again" % WINDOW)

# How build 2's program fails, as (what bin/quillmere holds, or None for the real program
# without its game files) and the line the watcher writes.
CASES = [
    # The real program, which stops at once with status 1, before any page.
    ("exits at once", None, ENDED),
    ("killed by a signal", b"#!/bin/sh\nkill -KILL $$\n", ENDED),
    # Not a program the kernel can run: the relaunch's exec fails.
    ("can't be executed", b"\x7fELF but nothing of one\n", ENDED),
    ("never loads its page", b"#!/bin/sh\nexec sleep 600\n", MISSED),
]


@unittest.skipUnless(updates.engine_built(), "built without the update engine")
class FirstStart(unittest.TestCase):
    def prepare(self, program):
        server = updates.UpdateServer()
        self.addCleanup(server.close)
        app = AppFolder()
        self.addCleanup(app.close)
        feed_url = server.url("feed.json")
        updates.write_info(app.share, feed_url, "1", "0.1.0")
        app.write_web("index.html", "<!doctype html><title>build 1</title><p>build 1")
        staging = tempfile.mkdtemp(prefix="quillmere-build-2-")
        self.addCleanup(shutil.rmtree, staging, True)
        new = os.path.join(staging, "app")
        shutil.copytree(app.prefix, new, symlinks=True)
        share = os.path.join(new, "share", "quillmere")
        updates.write_info(share, feed_url, "2", "0.2.0")
        if program is None:
            shutil.rmtree(os.path.join(share, "web"))
        else:
            binary = os.path.join(new, "bin", "quillmere")
            with open(binary, "wb") as target:
                target.write(program)
            os.chmod(binary, stat.S_IRWXU | stat.S_IRGRP | stat.S_IXGRP | stat.S_IROTH |
                     stat.S_IXOTH)
        data = updates.archive_of(new)
        url = server.put("quillmere-2.tar.gz", data)
        server.put("feed.json", updates.sign(updates.payload(
            [updates.item("2", "0.2.0", url, data)])))
        return server, app

    def dies_at_its_first_start(self, program, line):
        server, app = self.prepare(program)
        running = app.start({}, env={**server.environment(),
                                     "QUILLMERE_TEST_PROOF_WINDOW": str(WINDOW)})
        self.addCleanup(running.kill)
        # Cleanups run last first: the watcher and the build it started share the program's
        # output, so they go first.
        self.addCleanup(updates.end_programs_in, app.root)
        found = wait_until(lambda: "Update found: 0.2.0 (build 2)" in updates.update_lines(running),
                           timeout=FIRST_CHECK_WAIT)
        self.assertTrue(found, "no update was found: %s" % running.stderr()[-2000:])
        offer = wait_until(lambda: updates.window_named(running.pid, "Software Update"))
        self.assertTrue(offer, "the offer dialog did not appear")
        press(offer, "Return")
        # The process that became build 2 ends (or is ended once it missed its window).
        self.assertIsNotNone(updates.ended(running, timeout=60), running.stderr()[-3000:])

        # Without anyone starting it again, build 1 is back and running.
        def back():
            state = updates.state(app)
            if "pendingInstall" in state or state.get("badBuilds") != ["2"]:
                return None
            started = [pid for pid in updates.programs_in(app.prefix) if x11_windows(pid)]
            return started[0] if started else None

        again = wait_until(back, timeout=60)
        self.assertTrue(again, "build 1 did not come back: state %s, output %s"
                        % (updates.state(app), running.stderr()[-3000:]))
        self.assertEqual(updates.installed_build(app), "1")
        with open(os.path.join(app.share, "web", "index.html")) as page:
            self.assertIn("build 1", page.read())
        state = updates.state(app)
        self.assertEqual(state["lastInstall"]["result"], "rolled back")
        self.assertIn(line, running.stderr())
        # One line tells the rollback, in the style of the others.
        self.assertEqual(sum(1 for text in running.stderr().splitlines()
                             if "won't be offered again" in text), 1, running.stderr()[-3000:])
        self.assertTrue(wait_until(lambda: sorted(os.listdir(app.root)) == ["app", "home"],
                                   timeout=30), os.listdir(app.root))
        updates.end_programs_in(app.root)

        # The feed still offers build 2; this installation never takes it again.
        check = app.start({"ShellCheckForUpdates": "yes"}, env=server.environment())
        self.addCleanup(check.kill)
        self.assertTrue(wait_until(lambda: updates.update_lines(check), timeout=30),
                        check.stderr()[-2000:])
        self.assertEqual(updates.update_lines(check), ["No update"])

    def test_every_way_a_new_build_can_die_before_its_page_leaves_build_1_running(self):
        for name, program, line in CASES:
            with self.subTest(name):
                self.dies_at_its_first_start(program, line)


if __name__ == "__main__":
    unittest.main()
