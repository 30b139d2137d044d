"""The desktop's accessibility bus for the end-to-end tests, and what a screen reader reads from it.

AccessibilityBus is a private session bus on which the accessibility bus (at-spi-bus-launcher
and the registry) starts on demand, as on a desktop. ScreenReader reads one running program's
tree from it with pyatspi, and presses what a player would press.

pyatspi lives in the system's Python (Debian's python3-pyatspi), which need not be the Python
running the tests, so the reading runs this file as a script under an interpreter that has it:
`python3 a11y_support.py COMMAND PID [ARGUMENTS]` prints JSON.

The page's tree lives in the sandboxed web process, not in the program's own: WebKitGTK links
the two with GTK's AT-SPI socket, which GTK has had since 4.14 only. Where the web view's node
holds no document, the reader finds the web process's root on the bus and plugs it into the
desktop itself, as the socket would have plugged it into the window, and reads it from there.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

from harness import SessionBus

SYSTEM_PYTHON = "/usr/bin/python3"
# Where the web process registers its root, under its own connection (WebKit's AT-SPI code).
PAGE_ROOTS = "/org/a11y/webkit/accessible"
# States a screen reader tells about, in the order they are listed.
STATES = ("focused", "focusable", "selected", "checked", "sensitive", "showing")


def _interpreter():
    """A Python that can import pyatspi: this one, or the system's."""
    for candidate in (sys.executable, SYSTEM_PYTHON):
        if candidate and subprocess.run([candidate, "-c", "import pyatspi"],
                                        capture_output=True).returncode == 0:
            return candidate
    raise RuntimeError("no Python here can import pyatspi; install python3-pyatspi "
                       "(scripts/install-deps.sh test)")


class AccessibilityBus(SessionBus):
    """A private session bus; the accessibility bus and its registry start on it on demand.

    The launcher puts its socket under a runtime folder of this bus's own and is given no
    display, so it leaves no property on the shared X server for other tests to find."""

    def __init__(self):
        self.interpreter = _interpreter()
        self.root = tempfile.mkdtemp(prefix="quillmere-a11y-")
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        try:
            super().__init__(env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                                  "HOME": self.root, "XDG_RUNTIME_DIR": runtime})
        except BaseException:
            shutil.rmtree(self.root, ignore_errors=True)
            raise

    @property
    def environment(self):
        """What a program needs to reach the bus with GTK's accessibility on (the harness turns
        it off for every other test)."""
        return {**super().environment, "GTK_A11Y": "atspi"}

    def reader(self, pid):
        return ScreenReader(self, pid)

    def close(self):
        super().close()
        shutil.rmtree(self.root, ignore_errors=True)


class ScreenReader:
    """One program's tree as a screen reader reads it: nodes are dicts with role, name, states,
    actions, children, and where there is one, text (what is read out besides the name) and live
    (a live region's politeness)."""

    def __init__(self, bus, pid):
        self.bus = bus
        self.pid = pid

    def _run(self, *arguments, timeout=30):
        env = {key: value for key, value in os.environ.items() if key != "AT_SPI_BUS_ADDRESS"}
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
        result = subprocess.run([self.bus.interpreter, os.path.abspath(__file__), *arguments],
                                env=env, capture_output=True, text=True, timeout=timeout)
        if result.returncode != 0:
            raise AssertionError("the accessibility reader failed: %s" % result.stderr[-2000:])
        return json.loads(result.stdout)

    def read(self):
        """{"window": the program's own tree, "page": the page's document or None, "linked":
        whether the page hung in the window's tree}."""
        return self._run("read", str(self.pid))

    def act(self, role, name, action):
        """Performs the named action of the first page node with that role and name; false when
        there is no such node or it has no such action."""
        return self._run("act", str(self.pid), role, name, action)


def find(node, predicate):
    """Every node below node (itself included) that satisfies predicate, in document order."""
    if node is None:
        return []
    found = [node] if predicate(node) else []
    for child in node.get("children", []):
        found += find(child, predicate)
    return found


def render(node, depth=0):
    """The tree as indented lines, the way it is quoted in notes."""
    if node is None:
        return ""
    details = [node["role"], repr(node["name"])]
    if node.get("states"):
        details.append("(" + ", ".join(node["states"]) + ")")
    if node.get("actions"):
        details.append("actions: " + ", ".join(node["actions"]))
    if node.get("live"):
        details.append("live: " + node["live"])
    if node.get("text"):
        details.append("text: " + repr(node["text"]))
    lines = ["  " * depth + " ".join(details)]
    lines += [render(child, depth + 1) for child in node.get("children", [])]
    return "\n".join(lines)


# ---- the reader, run under a Python with pyatspi ----

def _descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    children.setdefault(int(stat.read().rsplit(")", 1)[1].split()[1]),
                                        []).append(int(entry))
            except OSError:
                pass
    found, queue = set(), [pid]
    while queue:
        for child in children.get(queue.pop(), []):
            found.add(child)
            queue.append(child)
    return found


def _describe(accessible, pyatspi, depth=0):
    try:
        role = accessible.getRoleName()
        name = accessible.name or ""
        state = accessible.getState()
        count = accessible.childCount
    except Exception:  # a node that went away while being read
        return None
    node = {"role": role, "name": name,
            "states": [s for s in STATES
                       if state.contains(getattr(pyatspi, "STATE_" + s.upper()))]}
    try:
        action = accessible.queryAction()
        node["actions"] = [n for n in (action.getName(i) for i in range(action.nActions)) if n]
    except Exception:  # no Action interface, or a menu's actions that come and go
        node["actions"] = []
    try:
        attributes = dict(a.split(":", 1) for a in accessible.getAttributes() if ":" in a)
    except Exception:  # a node that went away while being read
        attributes = {}
    if attributes.get("live") or attributes.get("container-live"):
        node["live"] = attributes.get("live") or attributes.get("container-live")
    try:
        # What is read out: the text of the node itself, without its children's placeholders.
        text = " ".join(accessible.queryText().getText(0, -1).replace("\ufffc", " ").split())
        if text and text != name:
            node["text"] = text
    except Exception:  # no Text interface
        pass
    node["children"] = []
    if depth < 60:
        for index in range(count):
            child = accessible.getChildAtIndex(index)
            described = child is not None and _describe(child, pyatspi, depth + 1)
            if described:
                node["children"].append(described)
    return node


def _plug_pages(pid, desktop):
    """Plugs the program's web process roots that are not on the desktop yet into it, through
    the registry's socket, as an application's own root is plugged."""
    from gi.repository import Gio, GLib
    import xml.etree.ElementTree as ET
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                None, GLib.VariantType("(s)"), 0, 5000, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def call(destination, path, interface, method, arguments=None):
        return bus.call_sync(destination, path, interface, method, arguments, None, 0, 5000,
                             None).unpack()

    family = _descendants(pid)
    plugged = {app.get_process_id() for app in _applications(desktop)}
    for name in call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "ListNames")[0]:
        try:
            owner = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)))[0]
            if not name.startswith(":") or owner not in family or owner in plugged:
                continue
            xml = call(name, PAGE_ROOTS, "org.freedesktop.DBus.Introspectable", "Introspect")[0]
            for node in ET.fromstring(xml).findall("node"):
                root = (name, PAGE_ROOTS + "/" + node.get("name"))
                call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                     "org.a11y.atspi.Socket", "Embed", GLib.Variant("((so))", (root,)))
            plugged.add(owner)
        except GLib.Error:  # a connection that is gone, or no web process root under it
            continue


def _applications(desktop):
    for index in range(desktop.childCount):
        child = desktop.getChildAtIndex(index)
        if child is not None:
            yield child


def _read(pid):
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    window = next((app for app in _applications(desktop) if app.get_process_id() == pid), None)
    window_tree = _describe(window, pyatspi) if window is not None else None
    documents = find(window_tree, lambda node: node["role"] == "document web")
    if documents:
        return {"window": window_tree, "page": documents[0], "linked": True}
    _plug_pages(pid, desktop)
    family = _descendants(pid)
    for app in _applications(desktop):
        if app.get_process_id() in family:
            documents = find(_describe(app, pyatspi), lambda n: n["role"] == "document web")
            if documents:
                return {"window": window_tree, "page": documents[0], "linked": False}
    return {"window": window_tree, "page": None, "linked": False}


def _act(pid, role, name, action_name):
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)

    def search(accessible):
        try:
            if accessible.getRoleName() == role and (accessible.name or "") == name:
                return accessible
            children = [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]
        except Exception:  # a node that went away while being searched
            return None
        return next((hit for hit in (search(c) for c in children if c is not None) if hit), None)

    def target():
        family = _descendants(pid) | {pid}
        return next((hit for hit in (search(app) for app in _applications(desktop)
                                     if app.get_process_id() in family) if hit), None)

    found = target()
    if found is None:
        _plug_pages(pid, desktop)
        found = target()
    if found is None:
        return False
    action = found.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    return action_name in names and bool(action.doAction(names.index(action_name)))


def _main(arguments):
    command, pid = arguments[0], int(arguments[1])
    if command == "read":
        result = _read(pid)
    elif command == "act":
        result = _act(pid, *arguments[2:5])
    else:
        raise SystemExit("unknown command " + command)
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    _main(sys.argv[1:])


def named(node, role, name=None):
    """The nodes below node of a role, and of a name when one is given."""
    return find(node, lambda n: n["role"] == role and (name is None or n["name"] == name))
