"""The update log lines, exactly as written, from automation runs asked to check at once."""

import unittest

import update_support as updates
from harness import AppFolder, pause, tearDownModule, wait_until, x11_windows  # noqa: F401


@unittest.skipUnless(updates.engine_built(), "built without the update engine")
class UpdateLines(unittest.TestCase):
    def setUp(self):
        self.server = updates.UpdateServer()
        self.addCleanup(self.server.close)
        self.app = AppFolder()
        self.addCleanup(self.app.close)

    def check(self, feed_name, count=1):
        """Runs with ShellCheckForUpdates; gives the update lines once count have come."""
        updates.write_info(self.app.share, self.server.url(feed_name), "1", "0.1.0")
        running = self.app.start({"ShellCheckForUpdates": "yes"}, env=self.server.environment())
        self.addCleanup(running.kill)
        came = wait_until(lambda: len(updates.update_lines(running)) >= count, timeout=30)
        self.assertTrue(came, running.stderr()[-2000:])
        return running, updates.update_lines(running)

    def test_a_found_update_goes_no_further_than_its_line_and_shows_nothing(self):
        data = b"not fetched"
        self.server.put("feed.json", updates.sign(updates.payload([
            updates.item("2", "2.0 %s %n 100%", self.server.url("build-2.tar.gz"), data)])))
        running, lines = self.check("feed.json")
        self.assertEqual(lines, ["Update found: 2.0 %s %n 100% (build 2)"])
        pause(2)
        self.assertEqual(updates.update_lines(running), lines)
        self.assertEqual(len(x11_windows(running.pid)), 1, "automation shows no dialog")

    def test_a_feed_with_nothing_newer(self):
        self.server.put("feed.json", updates.sign(updates.payload([
            updates.item("1", "0.1.0", self.server.url("build-1.tar.gz"), b"x")])))
        self.assertEqual(self.check("feed.json")[1], ["No update"])

    def test_a_refused_feed_and_an_error_text_holding_a_percent_sign(self):
        envelope = updates.sign(updates.payload([]))
        self.server.put("forged.json", envelope.replace(b'"signature":"', b'"signature":"AAAA'))
        self.assertEqual(self.check("forged.json")[1], [
            "Update stopped: the update feed's signature does not match this application's key"])

        address = self.server.url("no%25such%s")
        self.assertEqual(self.check("no%25such%s")[1], [
            "Update stopped: the server answered 404 for %s" % address])


if __name__ == "__main__":
    unittest.main()
