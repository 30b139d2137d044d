"""Publishing updates for the end-to-end tests: a local HTTPS server with a CA made for the
run, feeds signed with the repository's test key, and archives of application folders."""

import hashlib
import io
import json
import os
import shutil
import signal
import subprocess
import sys
import tarfile
import tempfile
import time

from harness import BUILD_DIR, wait_until, x11_environment

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "updates", "fixtures")
SIGN_TOOL = os.path.join(BUILD_DIR, "src", "updates", "engine", "quillmere-sign-feed")
PLATFORM = "linux-" + os.uname().machine
APPLICATION_ID = "app.quillmere.Quillmere"


def engine_built():
    """The tool is built with the engine, so a build without the engine has neither."""
    return os.path.exists(SIGN_TOOL)


def test_public_key():
    with open(os.path.join(FIXTURES, "test-signing-key.pub")) as source:
        return source.read().strip()


class UpdateServer:
    """fixtures/https_server.py serving a fresh folder on loopback."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="quillmere-feed-")
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(FIXTURES, "https_server.py"), self.root],
            stdout=subprocess.PIPE, text=True)
        port, self.ca_file = self.process.stdout.readline().split()
        self.port = int(port)

    def url(self, name):
        return "https://127.0.0.1:%d/%s" % (self.port, name)

    def put(self, name, data):
        with open(os.path.join(self.root, name), "wb") as target:
            target.write(data)
        return self.url(name)

    def environment(self):
        return {"QUILLMERE_UPDATE_CA_FILE": self.ca_file}

    def close(self):
        self.process.send_signal(signal.SIGINT)
        self.process.wait(timeout=10)
        self.process.stdout.close()
        shutil.rmtree(self.root, ignore_errors=True)


def sign(payload_bytes):
    """The feed envelope for exactly these payload bytes, made by the publishing tool."""
    folder = tempfile.mkdtemp(prefix="quillmere-sign-")
    try:
        # Git keeps no 0600, and the tool rightly warns about a key others can read.
        key = os.path.join(folder, "key")
        shutil.copy(os.path.join(FIXTURES, "test-signing-key"), key)
        os.chmod(key, 0o600)
        payload = os.path.join(folder, "payload.json")
        with open(payload, "wb") as target:
            target.write(payload_bytes)
        result = subprocess.run([SIGN_TOOL, "sign", key, payload], capture_output=True,
                                check=True)
        return result.stdout
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def item(build, display_version, url, data, notes="Better dealing."):
    return {"buildVersion": build, "displayVersion": display_version, "platform": PLATFORM,
            "notes": notes, "url": url, "size": len(data),
            "sha256": hashlib.sha256(data).hexdigest()}


def payload(items, serial=1):
    return json.dumps({"schema": 1, "applicationId": APPLICATION_ID, "serial": serial,
                       "expires": int(time.time()) + 86400, "items": items}).encode()


def write_info(share, feed_url, build, display_version):
    with open(os.path.join(share, "info.json"), "w") as target:
        json.dump({"ApplicationId": APPLICATION_ID, "Name": "Quillmere",
                   "DisplayVersion": display_version, "BuildVersion": build,
                   "UpdateFeedURL": feed_url, "UpdatePublicKey": test_public_key()}, target)


def archive_of(prefix):
    """A .tar.gz of an application folder's contents, as a release is published."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w:gz", format=tarfile.PAX_FORMAT) as archive:
        archive.add(prefix, arcname=".")
    return buffer.getvalue()


def state(app):
    """The updater's state file of an application folder's user, or {} while there is none."""
    path = os.path.join(app.home, "state", "quillmere", "update-state.json")
    try:
        with open(path) as source:
            return json.load(source)
    except (OSError, ValueError):
        return {}


def installed_build(app):
    """The build the application folder holds now."""
    with open(os.path.join(app.share, "info.json")) as source:
        return json.load(source)["BuildVersion"]


def update_lines(running):
    """The update engine's log lines, from their copy on stderr, under the program's prefix."""
    prefix = "quillmere: "
    return [line[len(prefix):] for line in running.stderr().splitlines()
            if line.startswith(prefix) and
            line[len(prefix):].startswith(("Update ", "No update", "Installing build "))]


def window_named(pid, name):
    """The visible X11 window of a process with exactly this title."""
    result = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                             "--name", "^%s$" % name],
                            env=x11_environment(),
                            capture_output=True, text=True)
    windows = [int(line) for line in result.stdout.split()]
    return windows[0] if windows else None


def ended(running, timeout):
    """The exit status of a program that may have left the old build's watcher behind, which
    shares its output pipes (Running.wait would wait for them to close); None if it runs on."""
    if not wait_until(lambda: not running.alive(), timeout=timeout):
        return None
    return running.process.returncode


def programs_in(folder):
    """The processes whose program lies in the folder (a copy the old build's watcher started
    is nobody's child here), the watcher itself included."""
    root = os.path.realpath(folder) + os.sep
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            program = os.readlink(os.path.join("/proc", entry, "exe"))
        except OSError:
            continue
        if program.startswith(root):
            found.append(int(entry))
    return found


def end_programs_in(folder):
    """Ends every process running a program from the folder, with its session's others."""
    for pid in programs_in(folder):
        for kill in (os.killpg, os.kill):
            try:
                kill(pid, signal.SIGKILL)
            except OSError:
                pass
