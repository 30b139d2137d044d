"""The machinery of the side-by-side benchmark: the bench page and its scripts, the two programs,
one checked run of a program with its peak memory and CPU time, and the measure of a busy
machine. bench/run-side-by-side and bench/launch-timeline are its commands."""

import array
import json
import os
import random
import re
import shlex
import signal
import subprocess
import sys
import threading
import time
import zlib

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
REPO_DIR = os.path.dirname(BENCH_DIR)
sys.path.insert(0, os.path.join(REPO_DIR, "tests", "e2e"))
import harness  # noqa: E402  (the application folder and Xvfb, as the end-to-end tests make them)

FLOOR_BINARY = os.path.join("bench", "floor", "webkit_floor")
START_URI = "game://app/index.html"
# Quillmere's automation runs put its window beyond the right edge of the screen; the floor's
# goes there too, so both do the same work.
DEFAULT_FLOOR = "floor -FloorOffscreen yes"
MIB = 1 << 20
RUN_TIMEOUT = 90
POLL_INTERVAL = 0.01      # seconds between reads of a process's VmHWM
SCAN_INTERVAL = 0.1       # seconds between looks for new child processes
LINGER_LIMIT = 10         # seconds a child process may outlive the program before it is killed

# The bench page's assets: images, scripts and style sheets, 200 in all.
IMAGES, SCRIPTS, STYLES = 120, 40, 40
RANGE_COUNT = 64
RANGE_LENGTH = MIB
BIG_FILES = {"ranges-1g": ("big-1g.bin", 1 << 30), "ranges-16m": ("big-16m.bin", 16 * MIB)}
BRIDGE_TRIPS = 10000
RAF_SECONDS = 3

# argv[0] names of WebKit's helper processes, by the role reported for them.
HELPERS = {"WebKitWebProcess": "web", "WebKitNetworkProcess": "network"}
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


class BenchFailure(Exception):
    """A run gave a wrong result or none: the comparison cannot go on."""


def say(text):
    print(text, file=sys.stderr, flush=True)


# --- the bench page ---------------------------------------------------------------------------

def png(width, height, seed):
    """A small RGB PNG with noisy content, so it compresses like a real picture."""
    rng = random.Random(seed)
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(((x * 4 + seed) & 255, (y * 3) & 255, rng.randrange(256)))

    def chunk(kind, data):
        body = kind + data
        return len(data).to_bytes(4, "big") + body + zlib.crc32(body).to_bytes(4, "big")

    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes((8, 2, 0, 0, 0))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def image_size(index):
    return 48 + index % 32, 64 + index % 48


def bench_web_files():
    """index.html and the 200 assets, all deterministic."""
    files = {"index.html": "<!doctype html>\n<meta charset=\"utf-8\">\n<title>bench</title>\n"
                           "<body></body>\n"}
    for index in range(IMAGES):
        files["assets/img-%03d.png" % index] = png(*image_size(index), seed=index)
    for index in range(SCRIPTS):
        padding = ",".join(str((index * 7919 + k * 104729) % 100003) for k in range(600))
        files["assets/script-%03d.js" % index] = (
            "var __pad%d = [%s];\nwindow.__assets.push(%d);\n" % (index, padding, index))
    for index in range(STYLES):
        rules = "".join(".x%d-%d { margin: %dpx; padding: %dpx; }\n" % (index, k, k % 9, k % 5)
                        for k in range(50))
        files["assets/style-%03d.css" % index] = ":root { --a%d: %d; }\n%s" % (index, index, rules)
    return files


def range_offsets(size):
    """64 random offsets of 1 MiB ranges, 8-byte aligned, the same in every session."""
    rng = random.Random(size)
    return [rng.randrange(0, (size - RANGE_LENGTH) // 8 + 1) * 8 for _ in range(RANGE_COUNT)]


def write_words(handle, offset, length):
    """Bytes whose every 8-byte little-endian word holds its own offset in the file."""
    words = array.array("Q", range(offset, offset + length, 8))
    if sys.byteorder != "little":
        words.byteswap()
    handle.seek(offset)
    handle.write(words.tobytes())


def make_big_file(path, size):
    """A sparse file: only the ranges the page asks for hold data, and those the page checks."""
    with open(path, "wb") as handle:
        handle.truncate(size)
        if size <= 64 * MIB:
            write_words(handle, 0, size)
        else:
            for offset in range_offsets(size):
                write_words(handle, offset, RANGE_LENGTH)


# --- what the page runs, one script per quantity -------------------------------------------------

STARTUP_SCRIPT = "return {ok: document.title === 'bench', title: document.title};"

ASSETS_SCRIPT = """
const pad = (i) => String(i).padStart(3, '0');
window.__assets = [];
const loads = [];
const fragment = document.createDocumentFragment();
const track = (element, address) => {
  loads.push(new Promise((resolve, reject) => {
    element.onload = resolve;
    element.onerror = () => reject(new Error('could not load ' + address));
  }));
  return element;
};
const t0 = performance.now();
for (let i = 0; i < %(images)d; i++) {
  const address = 'assets/img-' + pad(i) + '.png';
  const image = track(new Image(), address);
  image.src = address;
  fragment.appendChild(image);
}
for (let i = 0; i < %(scripts)d; i++) {
  const address = 'assets/script-' + pad(i) + '.js';
  const script = track(document.createElement('script'), address);
  script.src = address;
  fragment.appendChild(script);
}
for (let i = 0; i < %(styles)d; i++) {
  const address = 'assets/style-' + pad(i) + '.css';
  const link = track(document.createElement('link'), address);
  link.rel = 'stylesheet';
  link.href = address;
  fragment.appendChild(link);
}
document.body.appendChild(fragment);
await Promise.all(loads);
const ms = performance.now() - t0;
const sizes = %(sizes)s;
const wrongImages = Array.from(document.images).filter((image, i) =>
    image.naturalWidth !== sizes[i][0] || image.naturalHeight !== sizes[i][1]).length;
const scripts = window.__assets.slice().sort((a, b) => a - b).join(',');
const root = getComputedStyle(document.documentElement);
let wrongStyles = 0;
for (let i = 0; i < %(styles)d; i++) {
  if (root.getPropertyValue('--a' + i).trim() !== String(i)) wrongStyles++;
}
const expected = Array.from({length: %(scripts)d}, (_, i) => i).join(',');
return {ok: loads.length === %(total)d && wrongImages === 0 && scripts === expected &&
            wrongStyles === 0 && document.images.length === %(images)d,
        ms, count: loads.length, wrongImages, wrongStyles, origin: location.protocol};
"""

RANGES_SCRIPT = """
const name = %(name)s, total = %(size)d, length = %(length)d, offsets = %(offsets)s;
let ms = 0;
const wrong = [];
for (const offset of offsets) {
  const last = offset + length - 1;
  const t0 = performance.now();
  const response = await fetch(name, {headers: {Range: 'bytes=' + offset + '-' + last}});
  const body = await response.arrayBuffer();
  ms += performance.now() - t0;
  const range = response.headers.get('Content-Range');
  if (response.status !== 206 || body.byteLength !== length ||
      range !== 'bytes ' + offset + '-' + last + '/' + total) {
    wrong.push({offset, status: response.status, bytes: body.byteLength, range});
    continue;
  }
  const words = new Uint32Array(body);
  for (let j = 0; j < words.length; j += 2) {
    const position = offset + j * 4;
    if (words[j] !== position %% 4294967296 || words[j + 1] !== Math.floor(position / 4294967296)) {
      wrong.push({offset, at: position});
      break;
    }
  }
}
return {ok: wrong.length === 0, ms, ranges: offsets.length, wrong: wrong.slice(0, 3)};
"""

BRIDGE_SCRIPT = """
const handler = window.webkit.messageHandlers.shell;
let wrong = 0, example = null;
const t0 = performance.now();
for (let id = 0; id < %(trips)d; id++) {
  const reply = await handler.postMessage(JSON.stringify({type: 'bench', id}));
  if (reply !== 'null') { wrong++; example = String(reply); }
}
const ms = performance.now() - t0;
return {ok: wrong === 0, ms, trips: %(trips)d, wrong, example};
"""

RAF_SCRIPT = """
const style = document.createElement('style');
style.textContent = '@keyframes spin { to { transform: rotate(360deg); } }' +
    '.spin { width: 120px; height: 120px; background: #c33; animation: spin 1s linear infinite; }';
document.head.appendChild(style);
const box = document.createElement('div');
box.className = 'spin';
const canvas = document.createElement('canvas');
canvas.width = 480;
canvas.height = 320;
document.body.append(box, canvas);
const context = canvas.getContext('2d');
let frames = 0;
const t0 = performance.now();
await new Promise((resolve) => {
  const tick = (now) => {
    frames++;
    context.fillStyle = 'hsl(' + (frames * 7 %% 360) + ', 60%%, 50%%)';
    context.fillRect(0, 0, canvas.width, canvas.height);
    for (let i = 0; i < 50; i++) {
      context.beginPath();
      context.arc((i * 37 + frames * 3) %% canvas.width, (i * 53) %% canvas.height, 12, 0, 6.283);
      context.fillStyle = 'hsl(' + (i * 19 %% 360) + ', 70%%, 60%%)';
      context.fill();
    }
    if (now - t0 < %(seconds)d * 1000) requestAnimationFrame(tick); else resolve();
  };
  requestAnimationFrame(tick);
  setTimeout(resolve, %(seconds)d * 1000 + 500);  // a hidden page never calls back
});
const seconds = (performance.now() - t0) / 1000;
return {ok: true, fps: frames / seconds, frames, hidden: document.hidden, x: window.screenX, y: window.screenY};
"""

# Frame pacing and rate of two kinds of game page: what a game sees as its frame callbacks.
# Timings start after a second of warming up; the interval spread is the 90th percentile less
# the 10th.
FRAMES_MEASURE = """
const intervals = [];
let last = null, t0 = null, frames = 0;
const warmUp = 1000, span = %(seconds)d * 1000;
const begun = performance.now();
await new Promise((resolve) => {
  const tick = (now) => {
    draw(now);
    if (now - begun >= warmUp) {
      if (t0 === null) t0 = now; else { frames++; intervals.push(now - last); }
      last = now;
    }
    if (t0 === null || now - t0 < span) requestAnimationFrame(tick); else resolve();
  };
  requestAnimationFrame(tick);
  setTimeout(resolve, warmUp + span + 5000);  // a hidden page never calls back
});
const seconds = (last - t0) / 1000;
intervals.sort((a, b) => a - b);
const at = (share) => intervals[Math.min(intervals.length - 1, Math.floor(share * intervals.length))];
return {ok: frames > 10 && check(), fps: frames / seconds, median: at(0.5), spread: at(0.9) - at(0.1),
        fastest: intervals[0], hidden: document.hidden};
"""

# A card table in DOM and CSS: thirty cards that move, turn and fade, each by a style the script
# sets every frame, as a tile or card game draws.
DOM_FRAMES_SCRIPT = """
const table = document.createElement('div');
table.style.cssText = 'position:relative;width:960px;height:640px;background:#13472a';
document.body.appendChild(table);
const cards = [];
for (let i = 0; i < 30; i++) {
  const card = document.createElement('div');
  card.textContent = 'A\u2660';
  card.style.cssText = 'position:absolute;width:70px;height:100px;border-radius:8px;' +
      'background:linear-gradient(#fff,#ddd);box-shadow:2px 2px 6px #000;font:20px sans-serif';
  table.appendChild(card);
  cards.push(card);
}
const draw = (now) => {
  cards.forEach((card, i) => {
    const a = now / 1000 + i;
    card.style.transform = 'translate(' + (440 + 380 * Math.cos(a)) + 'px,' +
        (270 + 250 * Math.sin(a * 1.3)) + 'px) rotate(' + (a * 40 %% 360) + 'deg)';
    card.style.opacity = 0.5 + 0.5 * Math.sin(a);
  });
};
const check = () => cards.length === 30;
""" + FRAMES_MEASURE

# A WebGL scene: five hundred lit, spinning cubes in one draw call per frame, as a small 3D game.
WEBGL_FRAMES_SCRIPT = """
const canvas = document.createElement('canvas');
canvas.width = 960;
canvas.height = 640;
document.body.appendChild(canvas);
const gl = canvas.getContext('webgl');
const compile = (kind, text) => {
  const shader = gl.createShader(kind);
  gl.shaderSource(shader, text);
  gl.compileShader(shader);
  return shader;
};
const program = gl.createProgram();
gl.attachShader(program, compile(gl.VERTEX_SHADER,
    'attribute vec3 p; attribute vec3 n; attribute vec3 o; uniform float t; varying float l;' +
    'void main() { float a = t + o.z * 7.0; mat3 r = mat3(cos(a),0,sin(a), 0,1,0, -sin(a),0,cos(a));' +
    ' vec3 q = r * p * 0.04 + o; l = 0.3 + 0.7 * max(dot(r * n, normalize(vec3(1,1,1))), 0.0);' +
    ' gl_Position = vec4(q.xy, q.z * 0.5, 1.0); }'));
gl.attachShader(program, compile(gl.FRAGMENT_SHADER,
    'precision mediump float; varying float l; void main() { gl_FragColor = vec4(l, l * 0.6, 0.2, 1); }'));
gl.linkProgram(program);
gl.useProgram(program);
const faces = [[0,0,1],[0,0,-1],[0,1,0],[0,-1,0],[1,0,0],[-1,0,0]];
const data = [];
for (let k = 0; k < 500; k++) {
  const o = [((k %% 25) / 12.5 - 1) * 0.95, (Math.floor(k / 25) / 10 - 1) * 0.95, (k %% 7) / 7];
  for (const n of faces) {
    const u = n[0] ? [0,1,0] : [1,0,0];
    const v = [n[1]*u[2]-n[2]*u[1], n[2]*u[0]-n[0]*u[2], n[0]*u[1]-n[1]*u[0]];
    for (const [s, t] of [[-1,-1],[1,-1],[1,1],[-1,-1],[1,1],[-1,1]]) {
      data.push(n[0]+s*u[0]+t*v[0], n[1]+s*u[1]+t*v[1], n[2]+s*u[2]+t*v[2], ...n, ...o);
    }
  }
}
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(data), gl.STATIC_DRAW);
['p', 'n', 'o'].forEach((name, i) => {
  const at = gl.getAttribLocation(program, name);
  gl.enableVertexAttribArray(at);
  gl.vertexAttribPointer(at, 3, gl.FLOAT, false, 36, i * 12);
});
gl.enable(gl.DEPTH_TEST);
const time = gl.getUniformLocation(program, 't');
const count = data.length / 9;
const draw = (now) => {
  gl.clearColor(0.07, 0.28, 0.16, 1);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  gl.uniform1f(time, now / 1000);
  gl.drawArrays(gl.TRIANGLES, 0, count);
};
const check = () => gl.getError() === gl.NO_ERROR && gl.getProgramParameter(program, gl.LINK_STATUS);
""" + FRAMES_MEASURE
FRAME_SECONDS = 4


def assets_script():
    sizes = [list(image_size(index)) for index in range(IMAGES)]
    return ASSETS_SCRIPT % {"images": IMAGES, "scripts": SCRIPTS, "styles": STYLES,
                            "total": IMAGES + SCRIPTS + STYLES, "sizes": json.dumps(sizes)}


def ranges_script(quantity):
    name, size = BIG_FILES[quantity]
    return RANGES_SCRIPT % {"name": json.dumps(name), "size": size, "length": RANGE_LENGTH,
                            "offsets": json.dumps(range_offsets(size))}


# --- quantities --------------------------------------------------------------------------------

class Row:
    """One line of the report: how to read it from a run, and the goal for Quillmere ÷ floor: at
    most the goal, or at least it for a quantity where more is better (frames per second)."""

    def __init__(self, title, unit, read, goal=None, digits=1, at_least=False):
        self.title, self.unit, self.read, self.goal, self.digits = title, unit, read, goal, digits
        self.at_least = at_least


class Quantity:
    def __init__(self, name, script, rows, over_file=False, default=True):
        self.name, self.script, self.rows = name, script, rows
        self.over_file = over_file  # floors load the page over file://, Quillmere cannot
        self.default = default


def value_of(key, scale=1.0):
    return lambda result: result.value[key] * scale


def peak_of(role):
    return lambda result: result.peaks[role] / MIB


def cpu_of(role):
    return lambda result: result.cpu[role]


QUANTITIES = [
    Quantity("startup", STARTUP_SCRIPT, [
        Row('exec → "shell: loaded"', "s", lambda result: result.loaded, goal=0.85, digits=3),
        Row("peak RSS, UI process", "MiB", peak_of("ui"), goal=0.75),
        Row("peak RSS, web process", "MiB", peak_of("web"), goal=0.90),
        Row("peak RSS, network process", "MiB", peak_of("network"), goal=1.10),
        # CPU time barely changes when other programs compete for the cores; wall time does.
        Row("CPU time, UI process", "s", cpu_of("ui"), digits=2),
        Row("CPU time, web process", "s", cpu_of("web"), digits=2),
    ]),
    Quantity("assets", assets_script(), [
        Row("200 assets over game://", "ms", value_of("ms"), goal=1.10, digits=0)]),
    Quantity("assets-file", assets_script(), [
        Row("200 assets; floor over file:// (reference)", "ms", value_of("ms"), digits=0)],
        over_file=True),
    Quantity("ranges-1g", ranges_script("ranges-1g"), [
        Row("64 × 1 MiB ranges of a 1 GiB file", "ms", value_of("ms"), goal=1.10, digits=0)]),
    Quantity("ranges-16m", ranges_script("ranges-16m"), [
        Row("64 × 1 MiB ranges of a 16 MiB file", "ms", value_of("ms"), goal=1.10, digits=0)]),
    Quantity("bridge", BRIDGE_SCRIPT % {"trips": BRIDGE_TRIPS}, [
        Row("10,000 bridge round trips", "ms", value_of("ms"), goal=1.10, digits=0),
        Row("one bridge round trip", "ms", value_of("ms", 1.0 / BRIDGE_TRIPS), digits=3)]),
    Quantity("dom-frames", DOM_FRAMES_SCRIPT % {"seconds": FRAME_SECONDS}, [
        Row("DOM/CSS card table, frames per second", "Hz", value_of("fps"), goal=0.95,
            at_least=True),
        Row("DOM/CSS card table, median frame interval", "ms", value_of("median")),
        Row("DOM/CSS card table, frame interval spread (p90 − p10)", "ms", value_of("spread")),
        Row("DOM/CSS card table, shortest frame interval", "ms", value_of("fastest"))],
        default=False),
    Quantity("webgl-frames", WEBGL_FRAMES_SCRIPT % {"seconds": FRAME_SECONDS}, [
        Row("WebGL scene, frames per second", "Hz", value_of("fps"), goal=0.95,
            at_least=True),
        Row("WebGL scene, median frame interval", "ms", value_of("median")),
        Row("WebGL scene, frame interval spread (p90 − p10)", "ms", value_of("spread")),
        Row("WebGL scene, shortest frame interval", "ms", value_of("fastest"))],
        default=False),
    Quantity("raf", RAF_SCRIPT % {"seconds": RAF_SECONDS}, [
        Row("requestAnimationFrame rate", "Hz", value_of("fps"))], default=False),
]
BY_NAME = {quantity.name: quantity for quantity in QUANTITIES}


# --- the two programs --------------------------------------------------------------------------

class Contender:
    """ "quillmere" or "floor", then any NAME=value environment entries and -Key value options,
    e.g. "floor GSK_RENDERER=cairo -FloorCompositing never"."""

    def __init__(self, setup):
        words = shlex.split(setup)
        if not words or words[0] not in ("quillmere", "floor"):
            raise SystemExit("a program is 'quillmere' or 'floor' with options: %r" % setup)
        self.setup, self.kind = setup, words[0]
        self.env, self.options = {}, []
        rest = words[1:]
        while rest:
            word = rest.pop(0)
            if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*=.*", word):
                name, _, value = word.partition("=")
                self.env[name] = value
            elif word.startswith("-") and rest:
                self.options += [word, rest.pop(0)]
            else:
                raise SystemExit("cannot read %r in %r" % (word, setup))
        self.home = None  # its own home folders, made by the session

    @property
    def name(self):
        return {"quillmere": "Quillmere", DEFAULT_FLOOR: "floor"}.get(self.setup, self.setup)

    def command(self, session, quantity):
        """The command line and the address its "shell: loaded" line must name."""
        automation = ["-ShellDelay", "0", "-ShellQuit", "yes", "-ShellEval", quantity.script]
        if self.kind == "quillmere":
            return [session.app.binary] + self.options + automation, START_URI
        start = START_URI
        extra = []
        if quantity.over_file:
            start = "file://" + os.path.join(session.app.web, "index.html")
            extra = ["-FloorStart", start]
        return ([session.floor_binary, "-FloorRoot", session.app.web] + self.options + extra +
                automation, start)


# --- one run of one program ----------------------------------------------------------------------

def read_status_kib(pid, field):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except (OSError, ValueError, IndexError):
        pass
    return None


def cpu_ticks(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime
    except (OSError, ValueError, IndexError):
        return None


def program_name(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as cmdline:
            return os.path.basename(cmdline.read().split(b"\0", 1)[0].decode("utf-8", "replace"))
    except OSError:
        return ""


class Sampler(threading.Thread):
    """Follows the program and WebKit's helpers below it, keeping the last VmHWM read of each:
    VmHWM is the process's own peak, so the last value before it ends is its peak RSS."""

    def __init__(self, pid, began, scan_interval):
        super().__init__(daemon=True)
        self.pid = pid
        self.began = began
        self.scan_interval = scan_interval
        self.roles = {pid: "ui"}
        self.appeared = {}  # role → seconds from the start to when it was first seen
        self.peak = {}      # pid → KiB
        self.ticks = {}     # pid → CPU clock ticks used
        self.ended = set()
        self.stop = threading.Event()

    def run(self):
        next_scan = 0.0
        while not self.stop.is_set():
            now = time.monotonic()
            if now >= next_scan:
                for child in harness.descendants(self.pid):
                    # A child seen between fork and exec still bears its parent's name (and
                    # memory), so an unnamed one is looked at again until it becomes a helper.
                    if self.roles.get(child, "other") == "other":
                        role = HELPERS.get(program_name(child), "other")
                        if role != "other":
                            self.peak.pop(child, None)
                            self.ticks.pop(child, None)
                            self.appeared.setdefault(role, now - self.began)
                        self.roles[child] = role
                next_scan = now + self.scan_interval
            for pid in list(self.roles):
                if pid in self.ended:
                    continue
                peak = read_status_kib(pid, "VmHWM")
                if peak is None:  # gone, or a zombie with no memory left: its last value stands
                    self.ended.add(pid)
                    continue
                self.peak[pid] = peak * 1024
                ticks = cpu_ticks(pid)
                if ticks is not None:
                    self.ticks[pid] = ticks
            self.stop.wait(POLL_INTERVAL)

    def helpers_alive(self):
        return [pid for pid, role in self.roles.items()
                if role in HELPERS.values() and read_status_kib(pid, "VmHWM") is not None]


class Result:
    def __init__(self, loaded, peaks, cpu, value, ticks, counts, events):
        self.loaded, self.peaks, self.cpu, self.value, self.ticks, self.counts = (
            loaded, peaks, cpu, value, ticks, counts)
        self.events = events  # milestone → seconds from the start, for the launch timeline


def run_once(session, contender, quantity, trace=False):
    """Runs one program once; any wrong result raises BenchFailure. With trace, a floor also
    reports its milestones ("floor: 812.3 ms load started"), timed as they arrive."""
    argv, start = contender.command(session, quantity)
    if trace and contender.kind == "floor":
        argv[1:1] = ["-FloorTrace", "yes"]
    env = contender.home.environment(contender.env)
    lines, stderr, milestones = [], [], []
    began = time.monotonic()
    process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
    # Looking for new processes reads all of /proc; only a timeline needs it often.
    sampler = Sampler(process.pid, began, POLL_INTERVAL if trace else SCAN_INTERVAL)
    sampler.start()

    def read_stdout():
        for raw in iter(process.stdout.readline, b""):
            lines.append((time.monotonic() - began, raw.decode("utf-8", "replace").rstrip("\n")))

    def read_stderr():
        for raw in iter(process.stderr.readline, b""):
            line = raw.decode("utf-8", "replace").rstrip("\n")
            milestone = re.fullmatch(r"floor: +[0-9.]+ ms (.+)", line)
            if milestone:
                milestones.append((milestone.group(1), time.monotonic() - began))
            stderr.append(line)
            del stderr[:-40]

    readers = [threading.Thread(target=read_stdout, daemon=True),
               threading.Thread(target=read_stderr, daemon=True)]
    for reader in readers:
        reader.start()
    try:
        try:
            code = process.wait(timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            code = None
        # WebKit's helpers end once the program has gone; their last VmHWM is still wanted.
        deadline = time.monotonic() + LINGER_LIMIT
        while sampler.helpers_alive() and time.monotonic() < deadline:
            time.sleep(POLL_INTERVAL)
    finally:
        # Also on an interrupt: nothing of this run may outlive it.
        sampler.stop.set()
        sampler.join()
        try:
            os.killpg(process.pid, signal.SIGKILL)  # only this run's own process group
        except ProcessLookupError:
            pass
        process.wait()
        for reader in readers:
            reader.join(timeout=5)
        process.stdout.close()
        process.stderr.close()

    def fail(reason):
        raise BenchFailure("%s, %s: %s\ncommand: %s\nstdout: %r\nstderr (last lines):\n%s" % (
            contender.name, quantity.name, reason, shlex.join(argv[:-1] + ["SCRIPT"]),
            [line for _, line in lines], "\n".join(stderr)))

    if code is None:
        fail("did not end within %d s" % RUN_TIMEOUT)
    if code != 0:
        fail("exit status %d" % code)
    shell = [(at, line) for at, line in lines if line.startswith("shell: ")]
    expected = ["shell: loaded " + start, "shell: eval", "shell: quitting"]
    if (len(shell) != 3 or shell[0][1] != expected[0] or
            not shell[1][1].startswith("shell: eval ") or shell[2][1] != expected[2]):
        fail("the report lines are not %r" % expected)
    try:
        value = json.loads(shell[1][1][len("shell: eval "):])
    except ValueError:
        fail("the eval line is no JSON value")
    if not isinstance(value, dict) or value.get("ok") is not True:
        fail("the page found a wrong result: %r" % (value,))

    peaks, counts = {"ui": sampler.peak.get(process.pid, 0)}, {}
    cpu = {"ui": sampler.ticks.get(process.pid, 0) / TICKS_PER_SECOND}
    for pid, role in sampler.roles.items():
        if role in HELPERS.values():
            peaks[role] = max(peaks.get(role, 0), sampler.peak.get(pid, 0))
            cpu[role] = cpu.get(role, 0) + sampler.ticks.get(pid, 0) / TICKS_PER_SECOND
            counts[role] = counts.get(role, 0) + 1
    for role in HELPERS.values():
        if not peaks.get(role):
            fail("no %s process was seen below the program" % role)
    events = dict(milestones)
    events['"shell: loaded"'] = shell[0][0]
    for role, at in sampler.appeared.items():
        events["%s process appears" % role] = at
    return Result(shell[0][0], peaks, cpu, value, sum(sampler.ticks.values()), counts, events)


# --- a busy machine --------------------------------------------------------------------------

def machine_ticks():
    """(busy, total) CPU clock ticks of all cores since boot."""
    with open("/proc/stat") as stat:
        fields = [int(field) for field in stat.readline().split()[1:]]
    idle = fields[3] + fields[4]
    total = sum(fields[:8])
    return total - idle, total


class LoadMeter:
    """How much of the machine other programs used while we measured: the machine's busy time
    less the CPU time of our runs, of Xvfb and of this script."""

    def __init__(self, display_pid):
        self.display_pid = display_pid

    def start(self):
        self.busy0, self.total0 = machine_ticks()
        self.ours0 = self._own()

    def _own(self):
        times = os.times()
        return ((cpu_ticks(self.display_pid) or 0) +
                (times.user + times.system) * TICKS_PER_SECOND)

    def foreign_share(self, run_ticks=0):
        busy, total = machine_ticks()
        elapsed = total - self.total0
        if elapsed <= 0:
            return 0.0
        foreign = (busy - self.busy0) - (self._own() - self.ours0) - run_ticks
        return max(0.0, foreign / elapsed)


# --- the session -------------------------------------------------------------------------------

class Session:
    def __init__(self, build_dir, contenders):
        harness.BUILD_DIR = build_dir
        self.floor_binary = os.path.join(build_dir, FLOOR_BINARY)
        self.app = harness.AppFolder(web_files=bench_web_files())
        for name, size in BIG_FILES.values():
            make_big_file(os.path.join(self.app.web, name), size)
        for contender in contenders:
            # Each program keeps its own home folders for the whole session, as a user's would.
            contender.home = harness.AppFolder(web_files={})
        self.contenders = contenders
        self.meter = LoadMeter(harness.display().process.pid)

    def close(self):
        for contender in self.contenders:
            if contender.home is not None:
                contender.home.close()
        self.app.close()
        harness.tearDownModule()


# --- bench/RESULTS.md ---------------------------------------------------------------------------

RESULTS_FILE = os.path.join(BENCH_DIR, "RESULTS.md")

RESULTS_HEADER = """# Side-by-side results

Written by `bench/run-side-by-side --write [--label LABEL]` and `bench/soak --write`; bench/README.md says what each row
means. Each run is a section of its own; a new run replaces the section with its label and keeps
the others.
"""


def write_results(label, text):
    """Replaces the section with this label, or appends it; the other sections stay."""
    sections = []
    if os.path.exists(RESULTS_FILE):
        with open(RESULTS_FILE) as existing:
            content = existing.read()
        pattern = re.compile(r"<!-- run: (.*?) -->\n(.*?)<!-- end of run -->\n", re.S)
        sections = [(found.group(1), found.group(2)) for found in pattern.finditer(content)]
    block = text.rstrip("\n") + "\n"
    if any(name == label for name, _ in sections):
        sections = [(name, block if name == label else body) for name, body in sections]
    else:
        sections.append((label, block))
    with open(RESULTS_FILE, "w") as target:
        target.write(RESULTS_HEADER)
        for name, body in sections:
            target.write("\n<!-- run: %s -->\n%s<!-- end of run -->\n" % (name, body))
