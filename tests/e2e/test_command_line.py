"""The program's own options: answers that need no display, and mistakes that end at once."""

import json
import os
import subprocess
import unittest

from harness import START_PAGE, AppFolder, scaled, shell_lines, tearDownModule  # noqa: F401


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.app = AppFolder()
        self.addCleanup(self.app.close)

    def run_headless(self, *arguments):
        """Runs the program with no display at all: opening a window could only fail."""
        env = self.app.environment()
        env.pop("DISPLAY")
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.run([self.app.binary, *arguments], env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=scaled(20))

    def set_info(self, **entries):
        path = os.path.join(self.app.share, "info.json")
        with open(path) as source:
            info = json.load(source)
        info.update(entries)
        with open(path, "w") as target:
            json.dump(info, target)
        return info

    def test_own_options_need_no_display_and_are_never_option_values(self):
        program = self.app.binary

        with self.subTest("--help"):
            result = self.run_headless("--help")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(result.stdout.startswith("Usage: " + program + " "), result.stdout)
            self.assertIn("--web-folder DIR", result.stdout)
            self.assertEqual(result.stderr, "")

        with self.subTest("--version follows info.json"):
            # As shipped, then changed in this copy of the folder.
            for entries in ({}, {"DisplayVersion": "7.3.1-beta", "BuildVersion": "4242"}):
                info = self.set_info(**entries)
                result = self.run_headless("--version")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, "%s (%s)\n"
                                 % (info["DisplayVersion"], info["BuildVersion"]))
                self.assertEqual(result.stderr, "")

        # A mistake names itself and the way to help, on standard error only.
        mistakes = [
            (["--wach"], "unknown option '--wach'"),
            (["--watch"],
             "option '--watch' watches the folder of '--web-folder', which is missing"),
            (["--web-folder"], "option '--web-folder' needs a folder"),
        ]
        for arguments, message in mistakes:
            with self.subTest(arguments=arguments):
                result = self.run_headless(*arguments)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, "")
                # Under the one prefix of every diagnostic; the help is named as it was called.
                self.assertEqual(result.stderr,
                                 "quillmere: %s\nTry '%s --help'.\n" % (message, program))

        with self.subTest("-ShellEval --help"):
            # "--help" is the value of a launch option here: the page runs it as a script.
            code, lines, stderr = self.app.run(
                {"ShellEval": "--help", "ShellDelay": "0", "ShellQuit": "yes"})
            self.assertEqual(code, 0, stderr)
            self.assertFalse([line for line in lines if "Usage:" in line], lines)
            report = shell_lines(lines)
            self.assertEqual(report[0], "shell: loaded " + START_PAGE)
            self.assertTrue(report[1].startswith("shell: eval error "), lines)
            self.assertEqual(report[-1], "shell: quitting")


if __name__ == "__main__":
    unittest.main()
