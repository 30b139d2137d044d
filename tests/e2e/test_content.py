"""The game:// file service as the page sees it through fetch()."""

import json
import os
import unittest

from harness import AppTestCase, eval_value, tearDownModule  # noqa: F401

DATA = bytes(i % 251 for i in range(1000))
PNG = b"\x89PNG\r\n\x1a\n" + b"\0" * 8

FETCH_ALL = r"""
const requests = %s;
const results = [];
for (const [path, range] of requests) {
  let response;
  try {
    response = await fetch(path, range ? {headers: {Range: range}} : {});
  } catch (error) {
    results.push({path, range, error: String(error)});
    continue;
  }
  const body = new Uint8Array(await response.arrayBuffer());
  let sum = 0;
  for (const byte of body) sum = (sum * 31 + byte) %% 1000000007;
  const headers = {};
  for (const [name, value] of response.headers) headers[name] = value;
  results.push({path, range, status: response.status, headers, length: body.length, sum,
                first: body.length ? body[0] : null});
}
return results;
"""


def checksum(data):
    total = 0
    for byte in data:
        total = (total * 31 + byte) % 1000000007
    return total


class GameContent(AppTestCase):
    web_files = {
        "index.html": "<!doctype html><title>fixture</title><p>fixture page</p>",
        "data.bin": DATA,
        "empty.txt": "",
        "a b.png": PNG,
        "logo.PNG": PNG,
        "js/app.js": "export const x = 1;\n",
        "page.htm": "<p>htm</p>",
        "blob.qqqzz": b"\1\2\3",
        "100%.png": PNG,
        "a%zz.txt": "zz",
    }

    def fetch_all(self, requests):
        with open(os.path.join(self.app.share, "secret.txt"), "w") as secret:
            secret.write("outside the web folder")
        os.symlink(os.path.join(self.app.share, "secret.txt"),
                   os.path.join(self.app.web, "link-out.txt"))
        os.symlink("data.bin", os.path.join(self.app.web, "link-in.bin"))
        lines = self.automation(FETCH_ALL % json.dumps(requests))
        results = eval_value(lines)
        return {(r["path"], r["range"]): r for r in results}

    def test_paths_types_and_refusals(self):
        html = "text/html; charset=utf-8"
        text = "text/plain; charset=utf-8"
        binary = "application/octet-stream"
        index_length = len(self.web_files["index.html"])
        # Each path and what it answers: (status, content type, length), or a refusal's status.
        cases = {
            "/": (200, html, index_length),
            "/index.html?v=3#top": (200, html, index_length),
            "/js/../index.html": (200, html, index_length),
            "/a%20b.png": (200, "image/png", len(PNG)),
            "/logo.PNG": (200, "image/png", len(PNG)),
            "/empty.txt": (200, text, 0),
            "/page.htm": (200, "text/html", len("<p>htm</p>")),  # from the system's registry
            "/blob.qqqzz": (200, binary, 3),
            "/js/app.js": (200, "text/javascript; charset=utf-8", len("export const x = 1;\n")),
            "/link-in.bin": (200, binary, 1000),
            "/js": (404,),
            "/missing.js": (404,),
            "/index.html%00.png": (404,),
            # Escapes that are not escapes, which a URI parser refuses: the file named so.
            "/100%.png": (200, "image/png", len(PNG)),
            "/a%zz.txt": (200, text, 2),
            "/missing%zz.js": (404,),
            "/%2e%2e%2fsecret.txt": (403,),
            "/js/%2E%2E%2F%2e%2e%2Fsecret.txt": (403,),
            "/js%2F..": (403,),
            "/link-out.txt": (403,),
        }
        got = self.fetch_all([[path, None] for path in cases])

        for path, (status, *served) in cases.items():
            result = got[(path, None)]
            self.assertNotIn("error", result, path)
            self.assertEqual(result["status"], status, path)
            headers = result["headers"]
            if status in (403, 404):
                self.assertEqual(headers.get("content-length"), "0", path)
                self.assertNotIn("content-type", headers, path)
                self.assertNotIn("accept-ranges", headers, path)
                self.assertNotIn("cache-control", headers, path)
                self.assertEqual(result["length"], 0, path)
                continue
            content_type, length = served
            self.assertEqual(headers.get("content-type"), content_type, path)
            self.assertEqual(headers.get("accept-ranges"), "bytes", path)
            self.assertEqual(headers.get("cache-control"), "no-cache", path)
            self.assertEqual(headers.get("content-length"), str(length), path)
            self.assertNotIn("content-range", headers, path)
            self.assertEqual(result["length"], length, path)

    def test_byte_ranges(self):
        cases = {
            "bytes=0-99": (0, 99), "bytes=0-0": (0, 0), "bytes=900-": (900, 999),
            "bytes=-100": (900, 999), "bytes=-5000": (0, 999), "bytes=990-2000": (990, 999),
            "bytes=500-abc": (500, 999), "bytes=+5-+9": (5, 9),
            "bytes=0-" + "9" * 20: (0, 999),
            "bytes=1000-": None, "bytes=5-2": None, "bytes=-0": None, "bytes=abc": None,
            "bytes=0-1,5-6": None, "Bytes=0-1": None, "items=0-1": None,
        }
        got = self.fetch_all([["/data.bin", value] for value in cases])
        for value, expected in cases.items():
            result = got[("/data.bin", value)]
            headers = result["headers"]
            if expected is None:
                self.assertEqual(result["status"], 200, value)
                self.assertNotIn("content-range", headers, value)
                self.assertEqual(result["sum"], checksum(DATA), value)
                continue
            start, last = expected
            self.assertEqual(result["status"], 206, value)
            self.assertEqual(headers["content-range"], "bytes %d-%d/1000" % (start, last), value)
            self.assertEqual(headers["content-length"], str(last - start + 1), value)
            self.assertEqual(headers["content-type"], "application/octet-stream", value)
            self.assertEqual(result["sum"], checksum(DATA[start:last + 1]), value)


if __name__ == "__main__":
    unittest.main()
