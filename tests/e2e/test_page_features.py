"""Everything a game page may use keeps working, and looks the same, however the display draws.

Without a GPU the program draws its window with GTK's cairo renderer and the page without
accelerated compositing; "Rendering": "hardware" in info.json keeps the engine's defaults, as
the program drew before it chose. Both ways must run the same page alike."""

import json
import os
import unittest

from harness import (AppTestCase, eval_value, pixel_differences, png_pixels,  # noqa: F401
                     tearDownModule)

# (module (func (export "add") (param i32 i32) (result i32) local.get 0 local.get 1 i32.add))
ADD_WASM = bytes([0, 97, 115, 109, 1, 0, 0, 0, 1, 7, 1, 96, 2, 127, 127, 1, 127, 3, 2, 1, 0, 7,
                  7, 1, 3, 97, 100, 100, 0, 0, 10, 9, 1, 7, 0, 32, 0, 32, 1, 106, 11])

PAGE = """<!doctype html><html><head><meta charset="utf-8"><style>
  body { margin: 0; background: #13472a; color: #f3f1e7; font: 20px "DejaVu Sans"; }
  .card { width: 200px; height: 100px; margin: 20px; border-radius: 20px;
          background: linear-gradient(45deg, #c0392b, #f2c94c); box-shadow: 4px 4px 10px #000; }
  @keyframes slide { from { transform: translateX(0); } to { transform: translateX(40px); } }
</style></head><body>
<div class="card"></div><canvas id="table" width="300" height="150"></canvas>
<p>Quillmere &#9824;&#9829;&#9830;&#9827;</p>
<script>
  const g = document.getElementById('table').getContext('2d');
  g.fillStyle = '#fff'; g.beginPath(); g.arc(150, 75, 60, 0, 7); g.fill();
  g.fillStyle = '#1d2026'; g.fillText('canvas', 130, 80);
</script></body></html>
"""

# Each feature tried for real; the value says which of them worked.
FEATURES = """
const results = {};
const canvas = document.createElement('canvas');
canvas.width = canvas.height = 4;
const g = canvas.getContext('2d');
g.fillStyle = '#ff0000';
g.fillRect(0, 0, 4, 4);
const dot = g.getImageData(1, 1, 1, 1).data;
results.canvas2d = dot[0] === 255 && dot[1] === 0 && dot[3] === 255;

const gl = document.createElement('canvas').getContext('webgl');
if (gl) {
  gl.clearColor(0, 1, 0, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  const read = new Uint8Array(4);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, read);
  results.webgl = read[0] === 0 && read[1] === 255;
} else {
  results.webgl = false;
}

const inline = await WebAssembly.instantiate(new Uint8Array(%(wasm)s));
const streamed = await WebAssembly.instantiateStreaming(fetch('add.wasm'));
results.webassembly = inline.instance.exports.add(2, 3) === 5 &&
    streamed.instance.exports.add(20, 22) === 42;

// Automation mutes what reaches the speakers, so the signal is read before the output.
const audio = new OfflineAudioContext(1, 4410, 44100);
const tone = audio.createOscillator();
const probe = audio.createAnalyser();
tone.connect(probe);
probe.connect(audio.destination);
tone.start();
const rendered = await audio.startRendering();
const samples = new Float32Array(probe.fftSize);
probe.getFloatTimeDomainData(samples);
results.webaudio = rendered.length === 4410 && samples.some(v => Math.abs(v) > 0.01);

const moving = document.createElement('div');
document.body.appendChild(moving);
results.cssAnimation = await new Promise(done => {
  moving.addEventListener('animationend', () => done(true));
  setTimeout(() => done(false), 5000);
  moving.style.animation = 'slide 0.2s linear 1';
});

localStorage.setItem('quillmere-feature', 'kept');
results.localStorage = localStorage.getItem('quillmere-feature') === 'kept';
return results;
""" % {"wasm": json.dumps(list(ADD_WASM))}


class PageFeatures(AppTestCase):
    web_files = {"index.html": PAGE, "add.wasm": ADD_WASM}

    def test_everything_a_game_may_use_works_however_the_display_draws(self):
        for rendering in (None, "software", "hardware"):
            with self.subTest(rendering=rendering or "chosen by the display"):
                self.app.use_rendering(rendering)
                value = eval_value(self.automation(FEATURES))
                self.assertEqual(value, {"canvas2d": True, "webgl": True, "webassembly": True,
                                         "webaudio": True, "cssAnimation": True,
                                         "localStorage": True})

    def test_the_page_looks_the_same_drawn_either_way(self):
        pictures = {}
        for rendering in ("software", "hardware"):
            self.app.use_rendering(rendering)
            path = os.path.join(self.app.root, rendering + ".png")
            lines = self.automation(delay="1", ShellSnapshot=path)
            self.assertIn("shell: snapshot " + path, lines)
            pictures[rendering] = png_pixels(path)
        software, hardware = pictures["software"], pictures["hardware"]
        self.assertEqual(software[:2], hardware[:2])
        # Compositing on the GPU and painting on the processor round the edges of shapes and
        # letters a little differently; nothing else may differ.
        differing, largest = pixel_differences(software, hardware)
        total = software[0] * software[1]
        self.assertLess(differing, total // 100, "%d of %d pixels differ" % (differing, total))
        self.assertLessEqual(largest, 64)


if __name__ == "__main__":
    unittest.main()
