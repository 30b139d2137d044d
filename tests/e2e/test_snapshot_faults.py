"""Snapshots saved where they cannot go, and over a file that is already there.

A failed snapshot reports one error line, quits normally and leaves whatever stood at the path
as it was. A saved one is written beside the path and renamed over it, so the path holds the
whole new picture and nothing else is left in the folder."""

import os
import stat
import subprocess
import unittest

from harness import AppTestCase, decode_png, tearDownModule  # noqa: F401

PNG_END = b"\0\0\0\0IEND\xaeB`\x82"


def snapshot_in(test, folder, name):
    """Runs a snapshot to folder/name; gives the output lines."""
    code, lines, stderr = test.app.run({"ShellSnapshot": os.path.join(folder, name),
                                        "ShellDelay": "0", "ShellQuit": "yes"}, timeout=30)
    test.assertEqual(code, 0, stderr[-2000:])
    return lines


def listing(folder):
    return sorted(os.listdir(folder))


class SnapshotFaults(AppTestCase):
    web_files = {"index.html": "<!doctype html><title>snapshot fixture</title>"
                               "<body style='background: teal'>"}

    def scratch(self, name):
        folder = os.path.join(self.app.root, name)
        os.makedirs(folder)
        return folder

    def full_device(self):
        folder = self.scratch("device")
        subprocess.run(["mknod", os.path.join(folder, "shot.png"), "c", "1", "7"], check=True)

        def untouched():
            info = os.lstat(os.path.join(folder, "shot.png"))
            self.assertTrue(stat.S_ISCHR(info.st_mode))
            self.assertEqual((os.major(info.st_rdev), os.minor(info.st_rdev)), (1, 7))
        return folder, "shot.png", untouched

    def immutable_folder(self):
        folder = self.scratch("immutable")
        with open(os.path.join(folder, "old.png"), "wb") as old:
            old.write(b"old picture")
        # Root may write anywhere; only the immutable attribute stops it.
        if subprocess.run(["chattr", "+i", folder], capture_output=True).returncode != 0:
            self.skipTest("chattr +i is not supported here")
        self.addCleanup(subprocess.run, ["chattr", "-i", folder], capture_output=True)

        def untouched():
            with open(os.path.join(folder, "old.png"), "rb") as old:
                self.assertEqual(old.read(), b"old picture")
        return folder, "old.png", untouched

    def path_is_a_folder(self):
        folder = self.scratch("folder")
        os.makedirs(os.path.join(folder, "shot.png"))
        with open(os.path.join(folder, "shot.png", "inside.txt"), "w") as inside:
            inside.write("kept")

        def untouched():
            self.assertEqual(listing(os.path.join(folder, "shot.png")), ["inside.txt"])
        return folder, "shot.png", untouched

    def parent_is_a_file(self):
        folder = self.scratch("parent")
        with open(os.path.join(folder, "plain"), "w") as plain:
            plain.write("a file, not a folder")

        def untouched():
            with open(os.path.join(folder, "plain")) as plain:
                self.assertEqual(plain.read(), "a file, not a folder")
        return folder, os.path.join("plain", "shot.png"), untouched

    def fifo_without_reader(self):
        folder = self.scratch("fifo")
        os.mkfifo(os.path.join(folder, "shot.png"))

        def untouched():
            self.assertTrue(stat.S_ISFIFO(os.lstat(os.path.join(folder, "shot.png")).st_mode))
        return folder, "shot.png", untouched

    def another_users_link_in_a_shared_folder(self):
        # A link that another user left in a folder like /tmp, to a file of the player's own.
        if os.geteuid() != 0:
            self.skipTest("making another user's link needs root")
        folder = self.scratch("shared")
        os.chmod(folder, 0o1777)
        own = os.path.join(self.app.root, "own.txt")
        with open(own, "w") as target:
            target.write("the player's own file")
        os.symlink(own, os.path.join(folder, "shot.png"))
        os.lchown(os.path.join(folder, "shot.png"), 4242, 4242)

        def untouched():
            self.assertEqual(os.readlink(os.path.join(folder, "shot.png")), own)
            with open(own) as target:
                self.assertEqual(target.read(), "the player's own file")
        return folder, "shot.png", untouched

    def test_a_failed_snapshot_reports_once_and_leaves_the_path_alone(self):
        cases = [self.full_device, self.immutable_folder, self.path_is_a_folder,
                 self.parent_is_a_file, self.fifo_without_reader,
                 self.another_users_link_in_a_shared_folder]
        for make in cases:
            with self.subTest(make.__name__):
                folder, name, untouched = make()
                before = listing(folder)
                lines = snapshot_in(self, folder, name)
                errors = [line for line in lines if line.startswith("shell: snapshot error ")]
                self.assertEqual(len(errors), 1, lines)
                self.assertEqual(lines[lines.index(errors[0]):], [errors[0], "shell: quitting"])
                untouched()
                self.assertEqual(listing(folder), before)

    def test_a_refused_snapshot_names_its_reason(self):
        # A chain of links, the second another user's in a folder like /tmp.
        if os.geteuid() != 0:
            self.skipTest("making another user's link needs root")
        folder = self.scratch("shared")
        os.chmod(folder, 0o1777)
        other = os.path.join(self.app.root, "other.png")
        with open(other, "w") as target:
            target.write("another user's file")
        os.symlink(os.path.join(folder, "hop"), os.path.join(folder, "shot.png"))
        os.symlink(other, os.path.join(folder, "hop"))
        os.lchown(os.path.join(folder, "hop"), 4242, 4242)
        lines = snapshot_in(self, folder, "shot.png")
        path = os.path.join(folder, "shot.png")
        self.assertIn("shell: snapshot error couldn't write %s: the link hop on its way is "
                      "another user's, in a folder everyone may write to" % path, lines)
        with open(other) as target:
            self.assertEqual(target.read(), "another user's file")

    def test_an_existing_file_is_replaced_whole(self):
        folder = self.scratch("existing")
        old_bytes = b"old picture " * 100000  # longer than the new one
        with open(os.path.join(folder, "shot.png"), "wb") as old:
            old.write(old_bytes)
        # A second name for the old file shows whether it was overwritten in place.
        os.link(os.path.join(folder, "shot.png"), os.path.join(folder, "kept.png"))

        lines = snapshot_in(self, folder, "shot.png")
        self.assertIn("shell: snapshot " + os.path.join(folder, "shot.png"), lines)
        path = os.path.join(folder, "shot.png")
        with open(path, "rb") as new:
            self.assertTrue(new.read().endswith(PNG_END))
        self.assertEqual(decode_png(path)[:2], (1024, 768))
        with open(os.path.join(folder, "kept.png"), "rb") as kept:
            self.assertEqual(kept.read(), old_bytes)
        self.assertEqual(listing(folder), ["kept.png", "shot.png"])


if __name__ == "__main__":
    unittest.main()
