"""The page bridge, navigation, dialogs and recovery, in the real web view."""

import os
import re
import signal
import stat
import subprocess
import textwrap
import unittest

from harness import (START_PAGE, AppTestCase, SessionBus, click, display, eval_value,  # noqa: F401
                     pause, press, shell_lines, tearDownModule, wait_until, web_processes,
                     window_geometry, x11_windows)

POST = """
const post = (message) => window.webkit.messageHandlers.shell.postMessage(
    typeof message === 'string' ? message : JSON.stringify(message));
"""

PAGE = """<!doctype html><title>bridge fixture</title>
<a id="web" href="https://example.org/from-link">web</a>
<a id="file" href="file:///etc/hostname">file</a>
<a id="custom" href="quillmere-test-scheme://x">custom</a>
<script>
window.webkit.messageHandlers.shell.postMessage(JSON.stringify({type: 'log', payload: 'page loaded'}));
</script>
"""


class Bridge(AppTestCase):
    web_files = {"index.html": PAGE}

    def test_messages_and_replies(self):
        script = POST + """
        return [
          await post({type: 'log', payload: 'hello', id: 1}),
          await post({type: 'log'}),
          await post({type: 'log', payload: 'two\\nlines\\rshell: quitting'}),
          await post({type: 'log', payload: '\\x1b]52;c;eA==\\x07 \\v\\f\\x1c\\x85\\u2028\\u2029'}),
          await post({type: 'custom', payload: {b: [1, 'x']}, id: 'a'}),
          await post({type: 'custom', payload: 'text'}),
          await post({type: 'game-active-response', payload: true, id: null}),
          await post('not json'),
          await post({payload: 'no type', id: 1}),
          await post({type: 7, id: 1}),
          await window.webkit.messageHandlers.shell.postMessage({type: 'log', payload: 'object'}),
        ].map(value => value === undefined ? 'no value' : value);
        """
        replies = ["no value", "no value", "no value", "no value", "null", "no value", "null",
                   "no value", "no value", "no value", "no value"]
        # Each line of a text is a "page: " line; terminal controls stay escaped.
        page_lines = ["page: page loaded", "page: hello", "page: ",
                      "page: two", "page: lines", "page: shell: quitting",
                      r"page: \u001b]52;c;eA==\u0007 \u000b\u000c\u001c\u0085\u2028\u2029"]
        echoes = ['page: message custom {"b":[1,"x"]}', "page: message custom text",
                  "page: message game-active-response true"]

        lines = self.automation(script)
        self.assertEqual(eval_value(lines), replies)
        self.assertEqual([line for line in lines if line.startswith("page: ")], page_lines)
        self.assertEqual(shell_lines(lines)[-1], "shell: quitting")
        self.assertEqual(sum(line == "shell: quitting" for line in lines), 1)

        lines = self.automation(script, ShellLog="yes")
        self.assertEqual(eval_value(lines), replies)
        printed = [line for line in lines if line.startswith("page: ")]
        self.assertEqual(printed, page_lines + echoes)

    def test_console_is_forwarded_only_when_logging(self):
        script = ("function inner() { return new Error('boom') }"
                  "function outer() { return inner() }"
                  "console.log('a', 1); console.error(outer()); return 0")
        lines = self.automation(script, ShellLog="1")
        self.assertIn("page: log: a 1", lines)
        # An error logs its stack, a "page: " line for each of its frames.
        errors = [i for i, line in enumerate(lines) if line.startswith("page: error: ")]
        self.assertEqual(len(errors), 1, lines)
        self.assertTrue(lines[errors[0]].startswith("page: error: inner@"), lines)
        self.assertTrue(lines[errors[0] + 1].startswith("page: outer@"), lines)
        self.assertTrue(all(line.startswith(("page: ", "shell: ")) for line in lines), lines)
        lines = self.automation(script)
        self.assertNotIn("page: log: a 1", lines)


# A page that tries, from its own scripts and without the player, to hand addresses to the
# desktop: clicking links to the web and to the mail client, opening windows, over and over.
# The player's one click on the link, or on the button whose handler clicks links itself, each
# opens one address.
PUSHY_PAGE = """<!doctype html><title>pushy</title>
<style>
  body { margin: 0 }
  #player { position: fixed; left: 0; top: 0; width: 100%; height: 40%; background: #8c8 }
  #burst { position: fixed; left: 0; bottom: 0; width: 100%; height: 40% }
</style>
<a id="player" href="https://example.org/from-player">play</a>
<button id="burst">burst</button>
<a id="web" href="https://example.org/from-script"></a>
<a id="mail" href="mailto:someone@example.org?subject=hi&body=from%20the%20page"></a>
<script>
const log = (text) => window.webkit.messageHandlers.shell.postMessage(
    JSON.stringify({type: 'log', payload: text}));
const pushOut = () => {
  document.getElementById('web').click();
  document.getElementById('mail').click();
  window.open('https://example.org/from-window');
};
document.getElementById('burst').addEventListener('click', () => {
  for (let i = 0; i < 5; ++i) pushOut();
});
pushOut();
let rounds = 0;
const timer = setInterval(() => {
  pushOut();
  if (++rounds === 20) {
    clearInterval(timer);
    log('pushed');
  }
}, 50);
</script>
"""


SHELL_CALLS_PAGE = """<!doctype html><title>shell calls</title>
<style>
  body { margin: 0 }
  #player { position: fixed; left: 0; top: 0; width: 100%; height: 30%; background: #8c8 }
  #blank { position: fixed; left: 0; bottom: 0; width: 100%; height: 50% }
</style>
<a id="player" href="https://example.org/from-player">play</a>
<p id="blank">Blank text, where a click starts nothing.</p>
<script>
// Every call of the shell tries to push an address out, as a hostile page would.
__shell.on('check-game-active', () => {
  window.open('https://example.org/from-quit');
  __shell.log('asked to quit');
  __shell.post('game-active-response', true);
});
__shell.on('menu-command', (command) => {
  window.open('https://example.org/from-menu-' + command[0]);
  __shell.log('menu ' + command[0]);
});
__shell.log('ready');
</script>
"""


def menu_action(bus, label):
    """The name of the application action behind the menu bar's item with this label."""
    listing = subprocess.run(
        ["gdbus", "call", "--session", "--dest", "app.quillmere.Quillmere", "--object-path",
         "/app/quillmere/Quillmere/menus/menubar", "--method", "org.gtk.Menus.Start",
         "[%s]" % ",".join(str(group) for group in range(32))],
        env={**os.environ, **bus.environment}, capture_output=True, text=True, check=True).stdout
    found = re.search(r"'action': <'app\.([\w-]+)'>[^{}]*'label': <'%s'>" % re.escape(label),
                      listing)
    assert found, listing
    return found.group(1)


class OutsideLinks(AppTestCase):
    """Outside addresses go to a stand-in default handler installed for the test."""

    web_files = {"index.html": PAGE}

    def setUp(self):
        super().setUp()
        home = self.app.home
        self.opened = os.path.join(home, "opened.txt")
        handler = os.path.join(home, "stand-in-browser")
        with open(handler, "w") as script:
            script.write('#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' % self.opened)
        os.chmod(handler, stat.S_IRWXU)
        applications = os.path.join(home, "data", "applications")
        os.makedirs(applications)
        types = ["x-scheme-handler/https", "x-scheme-handler/http", "x-scheme-handler/file",
                 "x-scheme-handler/mailto",
                 "x-scheme-handler/quillmere-test-scheme", "text/plain", "inode/directory"]
        with open(os.path.join(applications, "stand-in-browser.desktop"), "w") as entry:
            entry.write(textwrap.dedent("""\
                [Desktop Entry]
                Type=Application
                Name=Stand-in browser
                Exec=%s %%u
                MimeType=%s;
                NoDisplay=true
                """ % (handler, ";".join(types))))
        with open(os.path.join(home, "config", "mimeapps.list"), "w") as defaults:
            defaults.write("[Default Applications]\n")
            for kind in types:
                defaults.write("%s=stand-in-browser.desktop\n" % kind)

    def opened_addresses(self):
        if not os.path.exists(self.opened):
            return []
        with open(self.opened) as record:
            return record.read().split()

    def test_only_the_players_click_opens_an_address_and_only_one(self):
        self.app.write_web("index.html", PUSHY_PAGE)
        running = self.app.start({})
        self.addCleanup(running.kill)
        running.wait_for_line(lambda line: line == "page: pushed")
        window = x11_windows(running.pid)[0]
        x, y, width, height = window_geometry(window)

        click(x + width // 2, y + height * 3 // 10)
        # The stand-in handler records addresses in the order they were handed out, so the
        # page's own attempts, made before, would be in the list by now.
        self.assertEqual(wait_until(self.opened_addresses), ["https://example.org/from-player"])

        click(x + width // 2, y + height * 9 // 10)
        opened = wait_until(lambda: len(self.opened_addresses()) > 1 and self.opened_addresses())
        self.assertEqual(len(opened), 2, opened)
        self.assertIn(opened[1], ["https://example.org/from-script",
                                  "https://example.org/from-window",
                                  "mailto:someone@example.org?subject=hi&body=from%20the%20page"])
        self.assertTrue(running.alive())

    def test_the_shells_own_calls_after_a_press_open_nothing(self):
        # WebKit counts every script the shell runs as a gesture: a quit check, a menu command,
        # and one activated over the session bus by another program.
        self.app.write_web("index.html", SHELL_CALLS_PAGE)
        bus = SessionBus()
        self.addCleanup(bus.close)
        running = self.app.start({}, env=bus.environment)
        self.addCleanup(running.kill)
        running.wait_for_line(lambda line: line == "page: ready")
        window = x11_windows(running.pid)[0]
        x, y, width, height = window_geometry(window)
        blank = (x + width // 2, y + height * 3 // 4)

        click(x + width // 2, y + height // 10)
        self.assertEqual(wait_until(self.opened_addresses), ["https://example.org/from-player"])

        def after_a_press(call, line):
            before = len(running.lines())
            click(*blank)
            call()
            running.wait_for_line(lambda text: text == line, after=before)

        after_a_press(lambda: press(window, "ctrl+n"), "page: menu new-game")
        new_game = menu_action(bus, "New Game")
        after_a_press(lambda: subprocess.run(
            ["gdbus", "call", "--session", "--dest", "app.quillmere.Quillmere", "--object-path",
             "/app/quillmere/Quillmere", "--method", "org.gtk.Actions.Activate", new_game, "[]",
             "{}"], env={**os.environ, **bus.environment}, capture_output=True, check=True),
                      "page: menu new-game")
        after_a_press(lambda: running.signal(signal.SIGTERM), "page: asked to quit")
        pause(1.5)
        self.assertEqual(self.opened_addresses(), ["https://example.org/from-player"])

    def test_script_clicks_leave_the_page_where_it_is(self):
        # An evaluated script counts as a gesture for WebKit, yet is no player's.
        lines = self.automation("""
            document.getElementById('web').click();
            await new Promise(resolve => setTimeout(resolve, 1000));
            return location.href;
        """)
        self.assertEqual(eval_value(lines), START_PAGE)
        self.assertEqual(self.opened_addresses(), [])

    def test_local_and_custom_addresses_are_never_opened(self):
        lines = self.automation("""
            document.getElementById('file').click();
            document.getElementById('custom').click();
            location.href = 'file:///etc/hostname';
            await new Promise(resolve => setTimeout(resolve, 1500));
            return location.href;
        """)
        self.assertEqual(eval_value(lines), START_PAGE)
        pause(0.5)
        self.assertEqual(self.opened_addresses(), [])

    def test_window_open_makes_no_window(self):
        running = self.app.start({"ShellDelay": "0", "ShellEval": """
            const popup = window.open('https://example.org/popup');
            const local = window.open('%s');
            await new Promise(resolve => setTimeout(resolve, 1000));
            return [popup === null, local === null];
        """ % START_PAGE})
        try:
            line = running.wait_for_line(lambda line: line.startswith("shell: eval"))
            self.assertEqual(eval_value([line]), [True, True])
            self.assertEqual(len(x11_windows(running.pid)), 1)
            self.assertEqual(self.opened_addresses(), [])
        finally:
            running.kill()


class Dialogs(AppTestCase):
    web_files = {"index.html": PAGE}

    def test_confirm_is_a_native_dialog_where_return_chooses_ok(self):
        running = self.app.start({"ShellDelay": "0", "ShellEval": """
            const first = confirm('Keep going?');
            alert('Noted');
            return first;
        """})
        try:
            running.wait_for_line(lambda line: line.startswith("shell: loaded"))
            for _ in range(2):
                dialogs = wait_until(lambda: len(x11_windows(running.pid)) == 2 and
                                     x11_windows(running.pid))
                self.assertTrue(dialogs, "no dialog appeared")
                press(dialogs[-1], "Return")
                wait_until(lambda: len(x11_windows(running.pid)) == 1)
            line = running.wait_for_line(lambda line: line.startswith("shell: eval"))
            self.assertEqual(line, "shell: eval true")
        finally:
            running.kill()

    def test_a_huge_dialog_text_is_cut_and_a_quit_still_ends_the_program(self):
        # Ten million characters once held the program for minutes, past a SIGTERM.
        lines = self.automation("return prompt('p'.repeat(10000000))")
        # The platform's own prompt can't be cut: one too long to show is answered as cancelled.
        self.assertEqual(eval_value(lines), None)

        self.app.write_web("index.html", """<!doctype html><title>alert</title><script>
            addEventListener('load', () => setTimeout(() => {
                __shell.log('alerting'); alert('a'.repeat(10000000)); }, 0));
            </script>""")
        running = self.app.start({})
        try:
            running.wait_for_line(lambda line: line == "page: alerting")
            self.assertTrue(wait_until(lambda: len(x11_windows(running.pid)) == 2),
                            "no dialog appeared")
            running.signal(signal.SIGTERM)
            self.assertEqual(running.wait(timeout=20), 0)
        finally:
            running.kill()


class Recovery(AppTestCase):
    web_files = {"index.html": PAGE}

    def test_the_page_comes_back_after_its_process_ends(self):
        running = self.app.start({"ShellEval": "return 1", "ShellDelay": "0"})
        try:
            running.wait_for_line(lambda line: line == "shell: eval 1")
            found = web_processes(running.pid)
            self.assertTrue(found)
            for pid in found:
                os.kill(pid, signal.SIGKILL)
            wait_until(lambda: running.lines().count("page: page loaded") == 2, timeout=20)
            self.assertEqual(running.lines().count("page: page loaded"), 2, running.lines())
            self.assertEqual(sum(line.startswith("shell: loaded") for line in running.lines()), 1)
            self.assertTrue(running.alive())
        finally:
            running.kill()


if __name__ == "__main__":
    unittest.main()
