"""Animation frames come at the display's pace, and a WebGL page keeps drawing once its first
context has turned compositing on, however the display draws."""

import os
import unittest

from harness import (AppTestCase, eval_value, png_pixels, shell_lines,  # noqa: F401
                     tearDownModule)

# Xvfb refreshes 60 times a second; a burst runs frames a few milliseconds apart, and an engine
# that paints on a 16 ms timer runs 62.5 frames a second.
REFRESH_PERIOD_MS = 1000 / 60

# Frames from the load on, as a game that starts its loop at once sees them; one callback that
# throws, and one that is cancelled, must neither stop nor add frames.
FRAMES = """
const intervals = [];
let last = null;
let cancelledRan = false;
const cancelled = requestAnimationFrame(() => { cancelledRan = true; });
cancelAnimationFrame(cancelled);
requestAnimationFrame(() => { throw new Error('a game bug'); });
await new Promise((resolve) => {
  const tick = (now) => {
    if (last !== null) intervals.push(now - last);
    last = now;
    if (intervals.length < 120) requestAnimationFrame(tick); else resolve();
  };
  requestAnimationFrame(tick);
});
const mean = intervals.reduce((sum, each) => sum + each, 0) / intervals.length;
intervals.sort((a, b) => a - b);
return {median: intervals[60], mean, fastest: intervals[0], cancelledRan,
        visible: document.visibilityState, focused: document.hasFocus()};
"""

# Draws green with WebGL every frame for a second, then leaves the picture for the snapshot.
WEBGL = """
const canvas = document.createElement('canvas');
canvas.width = 200;
canvas.height = 200;
canvas.style.cssText = 'position:fixed;left:0;top:0';
document.body.appendChild(canvas);
const gl = canvas.getContext('webgl', {preserveDrawingBuffer: true});
let frames = 0;
const t0 = performance.now();
await new Promise((resolve) => {
  const tick = (now) => {
    gl.clearColor(0, 1, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    frames++;
    if (now - t0 < 1000) requestAnimationFrame(tick); else resolve();
  };
  requestAnimationFrame(tick);
});
await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
return {frames: frames > 2, count: frames};
"""


class FramePace(AppTestCase):
    web_files = {"index.html": "<!doctype html><title>Quillmere</title><body "
                               "style='margin:0;background:#000'></body>"}

    def test_frames_come_no_faster_than_the_display_refreshes(self):
        for rendering in (None, "software", "hardware"):
            with self.subTest(rendering=rendering or "chosen by the display"):
                self.app.use_rendering(rendering)
                value = eval_value(self.automation(FRAMES))
                # Generous: a loaded machine makes frames late, never early. Over two seconds
                # the frames may come a little early only once, not every time.
                self.assertGreater(value["median"], REFRESH_PERIOD_MS * 0.75, value)
                self.assertGreater(value["mean"], REFRESH_PERIOD_MS * 0.98, value)
                self.assertFalse(value["cancelledRan"], value)
                # What the page contract promises an automation run.
                self.assertEqual((value["visible"], value["focused"]), ("visible", True))

    def test_a_webgl_page_draws_after_its_first_context(self):
        for rendering in (None, "hardware"):
            with self.subTest(rendering=rendering or "chosen by the display"):
                self.app.use_rendering(rendering)
                path = os.path.join(self.app.root, "webgl.png")
                lines = self.automation(WEBGL, ShellSnapshot=path, ShellLog="yes")
                self.assertTrue(eval_value(lines)["frames"], lines)
                self.assertIn("shell: snapshot " + path, lines)
                told = any(line.startswith("page: message webgl-context") for line in lines)
                self.assertEqual(told, rendering is None, lines)
                width, height, channels, pixels = png_pixels(path)

                def pixel(x, y):
                    at = (y * width + x) * channels
                    return tuple(pixels[at:at + 3])
                self.assertEqual(pixel(100, 100), (0, 255, 0))
                self.assertEqual(pixel(width - 10, height - 10), (0, 0, 0))


if __name__ == "__main__":
    unittest.main()
