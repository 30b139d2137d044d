"""docs/shipping-a-game.md, run as written: a game folder that is not Quillmere's is made from the
example, checked, built, released as version 1, installed to a folder, released as version 2 and
published on a loopback HTTPS server; the installed version 1 then finds version 2, installs it
and relaunches as version 2.

The page's commands run in a home folder of their own, with the repository at ~/src/quillmere.
Two addresses stand for the studio's site and are replaced here: the site's https address by the
loopback server's, and its folder on disk by the server's folder."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import update_support as updates
from harness import (BUILD_DIR, display, executable_inode, press, scaled,  # noqa: F401
                     tearDownModule, wait_until)

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DOCUMENT = os.path.join(REPOSITORY, "docs", "shipping-a-game.md")
SITE = "https://games.example.com/my-game"
SITE_FOLDER = "/var/www/my-game"
# The automatic check comes this long after launch at the latest; the test waits for it as a
# player would.
FIRST_CHECK_WAIT = 60


def commands(text):
    """The page's shell commands, in the order it gives them."""
    return re.findall(r"^```sh\n(.*?)^```$", text, flags=re.MULTILINE | re.DOTALL)


@unittest.skipUnless(updates.engine_built(), "built without the update engine")
class ShippingAGame(unittest.TestCase):
    def setUp(self):
        self.server = updates.UpdateServer()
        self.addCleanup(self.server.close)
        self.home = tempfile.mkdtemp(prefix="quillmere-studio-")
        self.addCleanup(shutil.rmtree, self.home, True)
        os.makedirs(os.path.join(self.home, "src"))
        os.symlink(REPOSITORY, os.path.join(self.home, "src", "quillmere"))
        for folder in ("data", "config", "cache", "state", "runtime"):
            os.makedirs(os.path.join(self.home, ".xdg", folder), mode=0o700)

    def environment(self):
        env = dict(os.environ)
        xdg = os.path.join(self.home, ".xdg")
        env.update({
            "HOME": self.home, "DISPLAY": display().name, "GDK_BACKEND": "x11",
            "XDG_DATA_HOME": os.path.join(xdg, "data"),
            "XDG_CONFIG_HOME": os.path.join(xdg, "config"),
            "XDG_CACHE_HOME": os.path.join(xdg, "cache"),
            "XDG_STATE_HOME": os.path.join(xdg, "state"),
            "XDG_RUNTIME_DIR": os.path.join(xdg, "runtime"),
            "NO_AT_BRIDGE": "1", "GTK_A11Y": "none",
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(xdg, "runtime", "no-bus"),
        })
        # The release's builds are made under the studio's home; the compiler cache finds them
        # again from one run to the next when paths are taken relative to it.
        env["CCACHE_BASEDIR"] = self.home
        env.pop("WAYLAND_DISPLAY", None)
        env.update(self.server.environment())
        return env

    def run_document(self):
        with open(DOCUMENT) as source:
            script = "\n".join(commands(source.read()))
        self.assertIn("release.sh", script)
        site_folder = os.path.join(self.server.root, "my-game")
        script = (script.replace(SITE, self.server.url("my-game"))
                  .replace(SITE_FOLDER, site_folder)
                  .replace("~/src/quillmere/build/", os.path.join(BUILD_DIR, "")))
        result = subprocess.run(["bash", "-euo", "pipefail", "-c", script],
                                env=self.environment(), capture_output=True, text=True,
                                timeout=scaled(3000))
        self.assertEqual(result.returncode, 0, "the page's commands failed:\n%s\n%s"
                         % (result.stdout[-4000:], result.stderr[-6000:]))
        return result.stdout

    def test_the_page_takes_a_game_from_its_folder_to_an_updating_install(self):
        output = self.run_document()
        # The page run from its folder by the game's own program, after its modules have run.
        self.assertIn('shell: eval ["Example Game","linux"]', output)
        self.assertIn("1.0.0 (1)", output)  # version 1 installed from its archive

        installed = os.path.join(self.home, "Games", "my-game")
        program = os.path.join(installed, "bin", "my-game")
        info = os.path.join(installed, "share", "my-game", "info.json")
        with open(info) as source:
            self.assertEqual(json.load(source)["BuildVersion"], "1")

        player = subprocess.Popen([program], env=self.environment(), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                  start_new_session=True)
        self.addCleanup(lambda: player.poll() is None and player.kill())
        old_program = executable_inode(player.pid)
        offer = wait_until(lambda: updates.window_named(player.pid, "Software Update"),
                           timeout=FIRST_CHECK_WAIT)
        self.assertTrue(offer, "version 2 was not offered")
        press(offer, "Return")  # "Install and Relaunch" is the default

        # The new build is started in the same process once the old one has quit.
        relaunched = wait_until(
            lambda: executable_inode(player.pid) not in (None, old_program) and
            executable_inode(player.pid) == os.stat(program).st_ino, timeout=60)
        self.assertTrue(relaunched, "version 2 did not start")
        with open(info) as source:
            installed_info = json.load(source)
        self.assertEqual((installed_info["BuildVersion"], installed_info["DisplayVersion"]),
                         ("2", "1.1.0"))
        version = subprocess.run([program, "--version"], capture_output=True, text=True,
                                 env=self.environment(), timeout=30)
        self.assertEqual(version.stdout.strip(), "1.1.0 (2)")
        self.assertIsNone(player.poll(), "version 2 ended")


if __name__ == "__main__":
    unittest.main()
