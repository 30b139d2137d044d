"""A broken information dictionary (share/quillmere/info.json) never stops the program.

It runs as if the file declared nothing, and says so on standard error at most once."""

import json
import os
import shutil
import unittest

from harness import START_PAGE, AppTestCase, tearDownModule  # noqa: F401

MiB = 1024 * 1024


def missing(path):
    os.remove(path)


def folder(path):
    os.remove(path)
    os.makedirs(os.path.join(path, "inside"))


def content(text):
    def write(path):
        with open(path, "w") as target:
            target.write(text)
    return write


class InformationDictionary(AppTestCase):
    web_files = {"index.html": "<!doctype html><title>info fixture</title>"}

    def test_a_broken_dictionary_leaves_a_working_program(self):
        info = os.path.join(self.app.share, "info.json")
        with open(info) as shipped:
            original = shipped.read()
        cases = [
            ("missing", missing),
            ("a folder", folder),
            ("not JSON", content("{\"Name\": \"Quillmere\",")),
            ("wrong types", content(json.dumps({"Name": 5, "DisplayVersion": [],
                                                "UpdateFeedURL": {}, "UpdatePublicKey": True}))),
            ("an array", content(json.dumps([{"Name": "Quillmere"}]))),
            ("64 MiB of spaces", content('{"Name": "Quillmere",' + " " * (64 * MiB) + '"x": 1}')),
            ("a 64 MiB string", content(json.dumps({"Name": "Quillmere", "x": "y" * (64 * MiB)}))),
        ]
        for name, make in cases:
            with self.subTest(name):
                if os.path.isdir(info):
                    shutil.rmtree(info)
                content(original)(info)
                make(info)
                code, lines, stderr = self.app.run({"ShellEval": "return 1", "ShellDelay": "0",
                                                    "ShellQuit": "yes"}, timeout=30)
                self.assertEqual(code, 0, stderr[-2000:])
                self.assertEqual([line for line in lines if line.startswith("shell: ")],
                                 ["shell: loaded " + START_PAGE, "shell: eval 1",
                                  "shell: quitting"])
                mentions = [line for line in stderr.splitlines() if "info.json" in line]
                self.assertLessEqual(len(mentions), 1, mentions)


if __name__ == "__main__":
    unittest.main()
