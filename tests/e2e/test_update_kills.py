"""The install survives a kill at each of its steps: the program is killed outright (SIGKILL,
by the test-only hook of builds with the end-to-end tests) at a named step, and the next start
finds one whole, working build, and the update state says what happened."""

import os
import shutil
import tempfile
import unittest

import update_support as updates
from harness import AppFolder, press, tearDownModule, wait_until, x11_windows  # noqa: F401

FIRST_CHECK_WAIT = 45
KILL_VARIABLE = "QUILLMERE_TEST_KILL_AT"

# Step, the build the folder holds at the next start, and the state's last install then (None:
# the install had not begun to change anything, so there is nothing to say).
KILL_TABLE = [
    ("downloaded", "1", None),            # the archive is in the cache
    ("unpacking", "1", None),             # the staging folder is half full
    ("before-flush", "1", None),          # unpacked and checked, nothing flushed
    ("after-flush", "1", None),           # flushed, nothing recorded
    ("recorded", "1", "interrupted"),     # the pending install recorded, not yet exchanged
    ("exchanged", "2", "proven"),         # exchanged; the old tree still has the staging name
    ("swapped", "2", "proven"),           # exchanged and the old tree kept
    ("relaunching", "2", "proven"),       # the old program was about to quit
    ("proving", "1", "rolled back"),      # the new build died right at its first start
    ("page-loaded", "1", "rolled back"),  # ... or as its page loaded, before the proof
]


@unittest.skipUnless(updates.engine_built(), "built without the update engine")
class UpdateKills(unittest.TestCase):
    def prepare(self):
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
        with open(os.path.join(share, "web", "index.html"), "w") as page:
            page.write("<!doctype html><title>build 2</title><p>build 2")
        data = updates.archive_of(new)
        url = server.put("quillmere-2.tar.gz", data)
        server.put("feed.json", updates.sign(updates.payload(
            [updates.item("2", "0.2.0", url, data)])))
        return server, app

    def install(self, running):
        found = wait_until(lambda: "Update found: 0.2.0 (build 2)" in updates.update_lines(running),
                           timeout=FIRST_CHECK_WAIT)
        self.assertTrue(found, "no update was found: %s" % running.stderr()[-2000:])
        offer = wait_until(lambda: updates.window_named(running.pid, "Software Update"))
        self.assertTrue(offer, "the offer dialog did not appear")
        press(offer, "Return")

    def kill_at(self, step, expected_build, expected_result):
        server, app = self.prepare()
        running = app.start({}, env={**server.environment(), KILL_VARIABLE: step})
        self.addCleanup(running.kill)
        self.install(running)
        # Cleanups run last first: the watcher and what it started go before the program.
        self.addCleanup(updates.end_programs_in, app.root)
        self.assertEqual(updates.ended(running, timeout=90), -9,
                         "not killed at %s: %s" % (step, running.stderr()[-2000:]))
        if expected_result == "rolled back":
            # Killed at its first start, the new build is rolled back by the old build's
            # watcher, which starts build 1 again; that copy is ended, and the next start is
            # the player's, which must find the same.
            self.assertTrue(wait_until(lambda: "pendingInstall" not in updates.state(app),
                                       timeout=60), updates.state(app))
            updates.end_programs_in(app.root)

        # The next start, as the player would: the program in the application folder.
        again = app.start({}, env=server.environment())
        self.addCleanup(again.kill)

        def settled():
            state = updates.state(app)
            if "pendingInstall" in state:
                return False
            if expected_result is not None:
                last = state.get("lastInstall", {})
                if last.get("result") != expected_result:
                    return False
            return x11_windows(again.pid)

        self.assertTrue(wait_until(settled, timeout=60),
                        "%s: state %s, output %s" % (step, updates.state(app), again.stderr()[-3000:]))
        self.assertTrue(again.alive())
        self.assertEqual(updates.installed_build(app), expected_build)
        self.assertTrue(os.access(app.binary, os.X_OK))
        with open(os.path.join(app.share, "web", "index.html")) as page:
            self.assertIn("build " + expected_build, page.read())
        state = updates.state(app)
        if expected_result is None:
            self.assertNotIn("lastInstall", state)
        else:
            self.assertEqual(state["lastInstall"]["build"], "2")
        self.assertEqual(state.get("badBuilds"),
                         ["2"] if expected_result == "rolled back" else [])
        # Whatever the install left beside the folder is gone once the next start has settled.
        self.assertTrue(wait_until(lambda: sorted(os.listdir(app.root)) == ["app", "home"],
                                   timeout=30),
                        "%s left %s" % (step, os.listdir(app.root)))
        again.kill()

    def test_a_kill_at_any_step_of_an_install_leaves_one_whole_working_build(self):
        for step, build, result in KILL_TABLE:
            with self.subTest(step=step):
                self.kill_at(step, build, result)


if __name__ == "__main__":
    unittest.main()
