#!/usr/bin/env python3
"""Runs installed games side by side on one session bus, as a player would launch them, and
checks that each is a single instance under its own id: a second launch of a game hands over to
its own running copy and ends, and never to another game's. check-package.sh runs it under
dbus-run-session and Xvfb; the arguments are the games' commands."""

import json
import signal
import subprocess
import sys
import time


def application_id(command):
    """The id the installed game runs under, from its own info.json."""
    with open("/usr/share/%s/info.json" % command) as source:
        return json.load(source)["ApplicationId"]


def owns_name(name):
    """Whether someone owns a name on the session bus."""
    result = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
        capture_output=True, text=True)
    return "boolean true" in result.stdout


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.2)
    return condition()


def main(commands):
    problems = []
    running = {}
    for command in commands:
        identity = application_id(command)
        running[command] = subprocess.Popen(["/usr/bin/" + command], stdin=subprocess.DEVNULL)
        if not wait_until(lambda: owns_name(identity), 60):
            problems.append("%s never took its name %s on the session bus" % (command, identity))
        print("%s runs as %s" % (command, identity), flush=True)
    for command in commands:
        # A second launch of one game hands over to that game's running copy and ends at once.
        again = subprocess.run(["/usr/bin/" + command], stdin=subprocess.DEVNULL, timeout=60)
        if again.returncode != 0:
            problems.append("a second %s ended with status %d" % (command, again.returncode))
        for other, process in running.items():
            if process.poll() is not None:
                problems.append("%s ended when %s was launched again" % (other, command))
        print("a second %s handed over to its own copy" % command, flush=True)
    for command, process in running.items():
        process.send_signal(signal.SIGTERM)
        try:
            status = process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            status = "killed"
        if status != 0:
            problems.append("%s ended with status %s after SIGTERM" % (command, status))
    for problem in problems:
        print("problem: " + problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
