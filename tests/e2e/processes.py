"""The program's processes and what /proc tells of them."""

import os
import signal
import subprocess
import threading
import time

from timing import pause, scaled

WEB_PROCESS_NAME = "WebKitWebProcess"


class SessionBus:
    """A private session bus, so that the instances of a test meet each other and nothing else.

    A program reaches it when started with env=bus.environment; without, it has no bus.
    env, when given, is the whole environment of the bus and of the services it starts."""

    def __init__(self, env=None):
        # A group of its own: the services the bus starts on demand end with it.
        self.process = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=env,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True, start_new_session=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            self.close()
            raise RuntimeError("dbus-daemon did not start")

    @property
    def environment(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
        self.process.wait(timeout=scaled(10))
        self.process.stdout.close()


class Running:
    """A started program whose standard output is read line by line as it comes."""

    def __init__(self, arguments, env, rss_limit=None):
        self.process = subprocess.Popen(
            arguments, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, start_new_session=True)
        self._lines = []
        self._stderr = []
        self._changed = threading.Condition()
        self.killed_for_memory = None  # the resident size that made the watchdog kill it
        self._readers = [
            threading.Thread(target=self._read, args=(self.process.stdout, self._lines), daemon=True),
            threading.Thread(target=self._read, args=(self.process.stderr, self._stderr), daemon=True),
        ]
        for reader in self._readers:
            reader.start()
        if rss_limit is not None:
            threading.Thread(target=self._watch_memory, args=(rss_limit,), daemon=True).start()

    def _watch_memory(self, limit):
        while self.process.poll() is None:
            size = rss(self.process.pid)
            if size is not None and size > limit:
                self.killed_for_memory = size
                try:
                    os.killpg(self.process.pid, signal.SIGKILL)
                except OSError:
                    pass
                return
            pause(0.02)

    def _read(self, stream, into):
        for raw in iter(stream.readline, b""):
            with self._changed:
                into.append(raw.decode("utf-8", "replace").rstrip("\n"))
                self._changed.notify_all()
        with self._changed:
            self._changed.notify_all()

    def lines(self):
        with self._changed:
            return list(self._lines)

    def stderr(self):
        with self._changed:
            return "\n".join(self._stderr)

    def wait_for_line(self, predicate, timeout=30, after=0):
        """The first output line from index after on that satisfies predicate, waiting for it."""
        deadline = time.monotonic() + scaled(timeout)
        with self._changed:
            while True:
                for line in self._lines[after:]:
                    if predicate(line):
                        return line
                remaining = deadline - time.monotonic()
                if remaining <= 0 or (self.process.poll() is not None and
                                      not any(r.is_alive() for r in self._readers)):
                    raise AssertionError("no such line (%s); output so far: %r\nstderr: %s"
                                         % (self.describe_state(), self._lines,
                                            "\n".join(self._stderr[-20:])))
                self._changed.wait(min(remaining, 0.2))

    def describe_state(self):
        """"running", "exit status N" or "killed by SIGX", for failure messages."""
        code = self.process.poll()
        if code is None:
            return "running"
        if code < 0:
            return "killed by " + signal.Signals(-code).name
        return "exit status %d" % code

    @property
    def pid(self):
        return self.process.pid

    def wait(self, timeout=40):
        try:
            code = self.process.wait(timeout=scaled(timeout))
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("the program did not end within %s s; output: %r\nstderr: %s"
                                 % (scaled(timeout), self.lines(), self.stderr()[-2000:])) from None
        for reader in self._readers:
            reader.join(timeout=scaled(5))
        self.process.stdout.close()
        self.process.stderr.close()
        return code

    def alive(self):
        return self.process.poll() is None

    def signal(self, number):
        self.process.send_signal(number)

    def kill(self):
        if self.alive():
            os.killpg(self.process.pid, signal.SIGKILL)
        self.wait(timeout=10)


def descendants(pid):
    """Ids of every process below pid, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(), []):
            found.append(child)
            queue.append(child)
    return found


def process_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as comm:
            return comm.read().strip()
    except OSError:
        return ""


def web_processes(pid):
    """The WebKit web processes below pid (they run inside bubblewrap)."""
    # /proc's comm holds at most 15 characters.
    return [child for child in descendants(pid)
            if process_name(child) == WEB_PROCESS_NAME[:15]]


def address_sanitized(pid):
    """Whether a running process carries AddressSanitizer's runtime."""
    try:
        with open("/proc/%d/maps" % pid) as maps:
            return any("libasan" in line for line in maps)
    except OSError:
        return False


def rss(pid):
    """The resident memory of a process in bytes, or None once it is gone."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
    except (OSError, ValueError):
        pass
    return None


def executable_inode(pid):
    """The inode of the program a process runs, or None once it is gone: an update that
    replaced the program and started it again shows as a new inode."""
    try:
        return os.stat("/proc/%d/exe" % pid).st_ino
    except OSError:
        return None
