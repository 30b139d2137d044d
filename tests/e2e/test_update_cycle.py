"""A full update cycle with the real program: the offer dialog, the download, the swap of
the application folder and the relaunch of the new build."""

import os
import shutil
import tempfile
import unittest

import update_support as updates
from harness import (AppFolder, executable_inode, pause, press, tearDownModule,  # noqa: F401
                     wait_until, x11_windows)

# The first automatic check comes this long after launch; the test waits for it like a user.
FIRST_CHECK_WAIT = 45


@unittest.skipUnless(updates.engine_built(), "built without the update engine")
class UpdateCycle(unittest.TestCase):
    def setUp(self):
        self.server = updates.UpdateServer()
        self.addCleanup(self.server.close)
        self.app = AppFolder()
        self.addCleanup(self.app.close)
        self.feed_url = self.server.url("feed.json")
        updates.write_info(self.app.share, self.feed_url, "1", "0.1.0")

    def publish_build_2(self, index_html, marker=None):
        """A copy of the installed folder saying build 2, with its own page, on the server."""
        staging = tempfile.mkdtemp(prefix="quillmere-build-2-")
        self.addCleanup(shutil.rmtree, staging, True)
        new = os.path.join(staging, "app")
        shutil.copytree(self.app.prefix, new, symlinks=True)
        share = os.path.join(new, "share", "quillmere")
        updates.write_info(share, self.feed_url, "2", "0.2.0")
        with open(os.path.join(share, "web", "index.html"), "w") as page:
            page.write(index_html)
        if marker is not None:
            with open(os.path.join(share, "web", "marker.txt"), "w") as target:
                target.write(marker)
        data = updates.archive_of(new)
        url = self.server.put("quillmere-2.tar.gz", data)
        self.server.put("feed.json", updates.sign(updates.payload(
            [updates.item("2", "0.2.0", url, data, notes="New <b>rules</b> & a faster deal.")])))

    def start(self):
        running = self.app.start({}, env=self.server.environment())
        self.addCleanup(running.kill)
        return running

    def answer_offer_with_install(self, running):
        found = wait_until(lambda: "Update found: 0.2.0 (build 2)" in updates.update_lines(running),
                           timeout=FIRST_CHECK_WAIT)
        self.assertTrue(found, "no update was found: %s" % running.stderr()[-2000:])
        offer = wait_until(lambda: updates.window_named(running.pid, "Software Update"))
        self.assertTrue(offer, "the offer dialog did not appear")
        press(offer, "Return")  # "Install and Relaunch" is the default

    def read(self, *parts):
        with open(os.path.join(self.app.prefix, *parts)) as source:
            return source.read()

    def test_install_and_relaunch_replaces_the_folder_and_starts_the_new_build(self):
        self.publish_build_2("<!doctype html><title>build 2</title><p>the new build</p>")
        running = self.start()
        old_program = executable_inode(running.pid)
        self.answer_offer_with_install(running)

        swapped = wait_until(lambda: os.stat(self.app.binary).st_ino != old_program, timeout=30)
        self.assertTrue(swapped, "the folder was not replaced: %s" % running.stderr()[-2000:])
        # The new build is exec'd in the same process once the old one has quit.
        replaced = wait_until(
            lambda: executable_inode(running.pid) == os.stat(self.app.binary).st_ino, timeout=30)
        self.assertTrue(replaced, "the new build did not start: %s" % running.stderr()[-2000:])
        self.assertEqual(updates.update_lines(running), [
            "Update found: 0.2.0 (build 2)",
            "Update downloaded: build 2",
            "Installing build 2",
        ])
        self.assertIn('"BuildVersion": "2"', self.read("share", "quillmere", "info.json"))
        self.assertIn("the new build", self.read("share", "quillmere", "web", "index.html"))
        # The old tree is kept until the new build has loaded its page, then removed; the
        # staging folder is gone.
        self.assertTrue(wait_until(lambda: sorted(os.listdir(self.app.root)) == ["app", "home"],
                                   timeout=60), os.listdir(self.app.root))
        self.assertEqual(os.listdir(os.path.join(self.app.home, "cache", "quillmere", "updates")),
                         [])
        self.assertTrue(wait_until(lambda: x11_windows(running.pid), timeout=20),
                        "the new build shows no window")
        self.assertTrue(running.alive())

    def test_cancelling_the_quit_keeps_this_build_running_until_a_plain_quit(self):
        # A match is in progress the first time the page is asked, and over after that. The
        # page keeps reading a file of its own and says what it read.
        page = """<!doctype html><title>match</title><script>
          let asked = 0;
          window.__shell.on('check-game-active', () =>
            window.__shell.post('game-active-response', asked++ === 0));
          setInterval(() => fetch('marker.txt', {cache: 'no-store'})
            .then(r => r.text()).then(t => window.__shell.post('log', 'marker ' + t)), 300);
        </script>"""
        self.app.write_web("index.html", page)
        self.app.write_web("marker.txt", "build 1")
        self.publish_build_2(page, marker="build 2")
        running = self.start()
        old_program = executable_inode(running.pid)
        self.answer_offer_with_install(running)

        self.assertTrue(wait_until(lambda: "Installing build 2" in updates.update_lines(running),
                                   timeout=30))

        def confirmation():
            windows = x11_windows(running.pid)
            progress = updates.window_named(running.pid, "Updating")
            return len(windows) == 2 and progress is None and windows[-1]

        confirm = wait_until(confirmation, timeout=30)
        self.assertTrue(confirm, "the match-in-progress question did not appear")
        press(confirm, "Return")  # Return is Cancel
        pause(3)
        self.assertTrue(running.alive())
        self.assertEqual(executable_inode(running.pid), old_program)
        self.assertIn('"BuildVersion": "2"', self.read("share", "quillmere", "info.json"))
        # This build keeps serving its own files, not the new build's now in its folder.
        self.assertEqual(self.read("share", "quillmere", "web", "marker.txt"), "build 2")
        seen = len(running.lines())
        line = running.wait_for_line(lambda text: "marker " in text, after=seen)
        self.assertIn("marker build 1", line)

        # A later quit is a plain one: the process ends instead of becoming the new build.
        running.signal(15)
        self.assertEqual(running.wait(timeout=15), 0)


if __name__ == "__main__":
    unittest.main()
