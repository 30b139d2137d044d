"""The Edit menu's standard actions reach a text field in the page, by their keys and by the
menu: players type names and chat in games. Runs on X11 and, with QM_E2E_DISPLAY=wayland, on
the headless Wayland compositor."""

import json
import os
import unittest

from harness import (WAYLAND, AppTestCase, display, press,  # noqa: F401
                     tearDownModule, wait_until, x11_windows)

# A focused text field that tells the shell its value after every edit and its selection
# whenever it moves, so the test waits on lines instead of reading the page.
FIELD_PAGE = """<!doctype html><title>edit fixture</title>
<textarea id="field" rows="3" cols="40"></textarea>
<script>
  const field = document.getElementById('field');
  const log = text => window.__shell.log(text);
  let last = '';
  const selection = () => {
    const now = field.selectionStart + ' ' + field.selectionEnd;
    if (now !== last) { last = now; log('selection ' + now); }
  };
  field.addEventListener('input', () => {
    log('value ' + JSON.stringify(field.value));
    selection();
  });
  field.addEventListener('select', selection);
  document.addEventListener('selectionchange', selection);
  field.addEventListener('keydown', event => log('key ' + event.key));
  field.focus();
  log('ready');
</script>
"""

# Each action's key, as the menus define it, and its place in the Edit menu (the separator
# takes no place when the arrows move).
ACTIONS = {
    "undo": ("ctrl+z", 0),
    "redo": ("ctrl+shift+z", 1),
    "cut": ("ctrl+x", 2),
    "copy": ("ctrl+c", 3),
    "paste": ("ctrl+v", 4),
    "select-all": ("ctrl+a", 5),
}
EDIT_MENU = 2  # its place on the menu bar, after the application menu and File


class Keyboard:
    """Keys as a keyboard types them, on Xvfb through xdotool, on sway through wtype."""

    def __init__(self, test, running):
        self.test, self.running = test, running
        if WAYLAND:
            with open(os.path.join(test.app.share, "info.json")) as source:
                app_id = json.load(source)["ApplicationId"]
            display().swaymsg('[app_id="%s"]' % app_id, "focus")
        else:
            self.window = x11_windows(running.pid)[0]

    def keys(self, *names):
        if not WAYLAND:
            press(self.window, *names)
            return
        command = []
        for name in names:
            *modifiers, key = name.split("+")
            for modifier in modifiers:
                command += ["-M", modifier]
            command += ["-k", key]
            for modifier in reversed(modifiers):
                command += ["-m", modifier]
        display().wtype(*command)

    def type(self, text):
        if WAYLAND:
            display().wtype(text)
        else:
            press(self.window, *text)

    def settle(self):
        """A window may take its first keys before it has the keyboard's keymap (the virtual
        keyboard on Wayland): a harmless key is sent until the page sees one."""
        for _ in range(20):
            self.keys("Escape")
            if wait_until(lambda: "page: key Escape" in self.running.lines(), timeout=2):
                return
        self.test.fail("the page never got a key: %r" % self.running.lines())


class EditActions(AppTestCase):
    web_files = {"index.html": FIELD_PAGE}

    def launch(self):
        self.running = self.app.start({})
        self.addCleanup(self.running.kill)
        self.running.wait_for_line(lambda line: line == "page: ready")
        self.keyboard = Keyboard(self, self.running)
        self.keyboard.settle()

    def expect(self, line, after):
        self.running.wait_for_line(lambda seen: seen == "page: " + line, timeout=30, after=after)

    def by_key(self, action):
        self.keyboard.keys(ACTIONS[action][0])

    def by_menu(self, action):
        # F10 opens the menu bar on its first menu with the first item chosen; Right moves to
        # the next menu, Down to the next item.
        windows = x11_windows(self.running.pid)
        self.keyboard.keys("F10")
        popover = wait_until(lambda: [w for w in x11_windows(self.running.pid)
                                      if w not in windows])
        self.assertTrue(popover, "F10 opened no menu")
        for _ in range(EDIT_MENU):
            shown = popover
            self.keyboard.keys("Right")
            popover = wait_until(lambda: [w for w in x11_windows(self.running.pid)
                                          if w not in windows and w not in shown])
            self.assertTrue(popover, "Right opened no next menu")
        press(popover[0], *["Down"] * ACTIONS[action][1], "Return")
        self.assertTrue(wait_until(lambda: x11_windows(self.running.pid) == windows),
                        "the menu did not close")

    def edit_session(self, perform, text, redo=True):
        """Copy and paste double the text, cut empties the field and paste brings it back,
        undo and redo go back and forth."""
        self.launch()
        length = len(text)

        def step(action, line):
            after = len(self.running.lines())
            perform(action)
            self.expect(line, after)

        after = len(self.running.lines())
        self.keyboard.type(text)
        self.expect("value " + json.dumps(text), after)

        step("select-all", "selection 0 %d" % length)
        perform("copy")
        after = len(self.running.lines())
        self.keyboard.keys("ctrl+End")
        self.expect("selection %d %d" % (length, length), after)
        step("paste", "value " + json.dumps(text * 2))

        step("select-all", "selection 0 %d" % (2 * length))
        step("cut", 'value ""')
        step("paste", "value " + json.dumps(text * 2))

        step("undo", 'value ""')
        if redo:
            step("redo", "value " + json.dumps(text * 2))
            step("undo", 'value ""')
        step("undo", "value " + json.dumps(text * 2))
        self.assertTrue(self.running.alive())

    def test_by_their_keys(self):
        # wtype's keymap gives each key one level, so Shift+Z reaches GTK as Shift with a "z"
        # that no keyboard's keymap would give, and no accelerator matches it: Redo's key is
        # pressed on X11 only.
        self.edit_session(self.by_key, "keyed", redo=not WAYLAND)

    @unittest.skipIf(WAYLAND, "each key waits for the menu it opens to appear among the "
                              "program's X11 windows; a Wayland compositor's tree lists no "
                              "popups, so there only a pause could tell that a menu is open")
    def test_by_the_menu(self):
        self.edit_session(self.by_menu, "menued")


if __name__ == "__main__":
    unittest.main()
