"""Each fact the architecture document's table places in one file is written there and nowhere
else: the test reads the table, takes the files a row names, and looks for the fact's spellings
among the string literals of the program's code (src/, the benchmarks and the fuzz targets), with
comments left out. A fact written a second time fails here, naming where."""

import os
import re
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CODE_FOLDERS = ("src", "bench", os.path.join("tests", "fuzz"))
# The bare engine the benchmarks measure against shares nothing with the program on purpose.
APART = (os.path.join("bench", "floor"),)

# A row of the table, by the start of its first cell, and what writes its fact in code: a
# literal's whole text, or a pattern it matches.
FACTS = {
    "The application folder's layout": ["info.json", "desktop.json"],
    "The scheme's name and host": ["game", "app"],
    "The start page": ["index.html"],
    "The page protocol's names": ["menu-command", "check-game-active", "game-active-response",
                                  "log", "webgl-context"],
    "Launch option names": [re.compile(r"^Shell")],
    "Content types": [re.compile(r"^(text|image|audio|font|application)/[a-z0-9.+-]*[a-z0-9]"
                                 r"(; charset=utf-8)?$")],
    "The update texts": ["Update Error!", re.compile("up to date!")],
}

TOKENS = re.compile(r'''R"(?P<delimiter>[^(\s]*)\((?P<raw>.*?)\)(?P=delimiter)"'''
                    r'''|//[^\n]*|/\*.*?\*/'''
                    r'''|"(?P<text>(?:\\.|[^"\\\n])*)"'''
                    r"""|'(?:\\.|[^'\\\n])*'""", re.S)


def literals(path):
    """The ordinary string literals of a C++ file (raw ones hold scripts, not facts)."""
    with open(path, encoding="utf-8") as source:
        text = source.read()
    return [m.group("text") for m in TOKENS.finditer(text) if m.group("text") is not None]


def code_files():
    for folder in CODE_FOLDERS:
        for directory, _, names in os.walk(os.path.join(ROOT, folder)):
            if os.path.relpath(directory, ROOT).startswith(APART):
                continue
            for name in names:
                if name.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(directory, name), ROOT)


def table_rows():
    """{first cell: the files its second cell names, relative to the repository}."""
    with open(os.path.join(ROOT, "docs", "architecture.md"), encoding="utf-8") as source:
        document = source.read()
    section = document.split("## Where each fact lives", 1)[1].split("\n## ", 1)[0]
    rows = {}
    for line in section.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) == 2 and not cells[0].startswith(("Fact", "---")):
            named = re.findall(r"`([A-Za-z0-9_./-]+\.(?:h|cpp))`", cells[1])
            rows[cells[0]] = {os.path.join("src", path) for path in named}
    return rows


def matches(spelling, literal):
    if isinstance(spelling, str):
        return literal == spelling
    return spelling.search(literal) is not None


class FactsAreWrittenOnce(unittest.TestCase):
    def test_each_fact_is_written_only_where_the_table_says(self):
        rows = table_rows()
        written = {path: literals(os.path.join(ROOT, path)) for path in code_files()}
        for start, spellings in FACTS.items():
            with self.subTest(start):
                row = [cell for cell in rows if cell.startswith(start)]
                self.assertEqual(len(row), 1, "the table has no one row for %r" % start)
                homes = rows[row[0]]
                self.assertTrue(homes, "the row %r names no file" % start)
                for spelling in spellings:
                    found = sorted(path for path, texts in written.items()
                                   if any(matches(spelling, text) for text in texts))
                    pattern = getattr(spelling, "pattern", spelling)
                    self.assertTrue(found, "%r is written nowhere" % pattern)
                    strays = [path for path in found if path not in homes]
                    self.assertEqual(strays, [], "%r is also written in %s, besides %s"
                                     % (pattern, strays, sorted(homes)))


if __name__ == "__main__":
    unittest.main()
