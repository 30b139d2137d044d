"""What a page may not do in the real web view: save files, or cost unbounded memory."""

import os
import unittest

from harness import AppTestCase, tearDownModule  # noqa: F401

# Three ways a page may start a download from its own load script, with names and contents of
# its choosing: a data: address and a blob: address with the download attribute, and a
# navigation to a file the engine won't show. Each is refused before anything is written.
DOWNLOADING_PAGE = """<!doctype html><title>downloads</title>
<script>
const log = (text) => window.webkit.messageHandlers.shell.postMessage(
    JSON.stringify({type: 'log', payload: text}));
const save = (href, name) => {
  const a = document.createElement('a');
  a.href = href;
  a.download = name;
  document.body.appendChild(a);
  a.click();
};
window.addEventListener('load', () => {
  // One at a time: a navigation started in a frame cancels the one before it.
  save('data:text/plain,echo%20from-data', '.bashrc');
  setTimeout(() => save(URL.createObjectURL(new Blob(['echo from-blob'])), 'from-blob.sh'), 500);
  setTimeout(() => { location.href = 'game://app/tool.bin'; }, 1000);
  setTimeout(() => log('tried'), 2500);
});
</script>
"""


def files_under(folder):
    found = []
    for root, _, names in os.walk(folder):
        found += [os.path.relpath(os.path.join(root, name), folder) for name in names]
    return found


def read(path):
    if not os.path.isfile(path) or os.path.islink(path):
        return b""  # sockets and the like
    with open(path, "rb") as source:
        return source.read()


class Downloads(AppTestCase):
    web_files = {"index.html": DOWNLOADING_PAGE, "tool.bin": b"\x7fELF\x00from-navigation"}

    def test_every_download_is_refused_with_one_line_and_nothing_is_saved(self):
        downloads = os.path.join(self.app.home, "Downloads")
        os.makedirs(downloads)
        with open(os.path.join(self.app.home, "config", "user-dirs.dirs"), "w") as dirs:
            dirs.write('XDG_DOWNLOAD_DIR="%s"\n' % downloads)
        running = self.app.start({})
        self.addCleanup(running.kill)
        running.wait_for_line(lambda line: line == "page: tried")
        running.kill()

        refused = [line for line in running.stderr().splitlines()
                   if line.startswith("quillmere: refused a download of ")]
        addresses = sorted(line[len("quillmere: refused a download of "):] for line in refused)
        self.assertTrue(addresses and addresses[0].startswith("blob:game://app/"), addresses)
        self.assertEqual(addresses[1], "data:text/plain,echo%20from-data")
        # This WebKit doesn't take the navigation for a download at all; where one does, it is
        # refused like the others.
        self.assertIn(addresses[2:], [[], ["game://app/tool.bin"]])
        saved = [name for name in files_under(self.app.home)
                 if name.endswith((".bashrc", ".sh", "tool.bin")) or
                 any(mark in read(os.path.join(self.app.home, name))
                     for mark in (b"echo from-", b"from-navigation"))]
        self.assertEqual(saved, [])
        self.assertEqual(os.listdir(downloads), [])


if __name__ == "__main__":
    unittest.main()
