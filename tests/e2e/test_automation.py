"""The automation run: launch options, its report lines, snapshots and quitting."""

import os
import signal
import unittest

from harness import (START_PAGE, AppFolder, AppTestCase, decode_png, eval_value,  # noqa: F401
                     pause, shell_lines, tearDownModule)


class AutomationRun(AppTestCase):
    def test_eval_forms(self):
        cases = [
            ("return 1 + 1", "shell: eval 2"),
            ("return {b: 1, a: 'x/y', c: [null, true]}", r'shell: eval {"a":"x\/y","b":1,"c":[null,true]}'),
            ("return null", "shell: eval null"),
            ("return await new Promise(r => setTimeout(() => r('later'), 50))", 'shell: eval "later"'),
            ("return undefined", "shell: eval undefined"),
        ]
        for script, line in cases:
            lines = shell_lines(self.automation(script))
            self.assertEqual(lines, ["shell: loaded " + START_PAGE, line, "shell: quitting"],
                             script)

    def test_a_thrown_error_is_one_line(self):
        lines = self.automation("throw new Error('first\\nshell: forged')")
        errors = [line for line in lines if line.startswith("shell: eval error ")]
        self.assertEqual(len(errors), 1, lines)
        self.assertIn("first\\u000ashell: forged", errors[0])
        self.assertNotIn("shell: forged", [line for line in lines if line != errors[0]])
        self.assertEqual(lines[-1], "shell: quitting")

    def test_a_navigation_during_the_script_is_one_error_line_not_a_hang(self):
        # The script's page is gone with the navigation, and its answer with it.
        lines = self.automation("location.reload(); await new Promise(() => {})",
                                ShellSnapshot=os.path.join(self.app.root, "shot.png"))
        self.assertEqual(shell_lines(lines)[1:], [
            "shell: eval error the page navigated before the script answered",
            "shell: snapshot " + os.path.join(self.app.root, "shot.png"),
            "shell: quitting"])

    def test_script_file_replaces_script(self):
        script = os.path.join(self.app.root, "script.js")
        with open(script, "w") as target:
            target.write("return document.title")
        lines = self.automation("return 'inline'", ShellEvalFile=script)
        self.assertEqual(eval_value(lines), "Quillmere")

    def test_snapshot_is_a_png_of_the_window(self):
        path = os.path.join(self.app.root, "shot.png")
        lines = shell_lines(self.automation(ShellSnapshot=path))
        self.assertEqual(lines, ["shell: loaded " + START_PAGE, "shell: snapshot " + path,
                                 "shell: quitting"])
        width, height, size = decode_png(path)
        self.assertEqual((width, height), (1024, 768))
        self.assertGreater(size, width * height)

    def test_snapshot_into_a_missing_folder(self):
        path = os.path.join(self.app.root, "no", "such", "shot.png")
        lines = self.automation(ShellSnapshot=path)
        self.assertIn("shell: snapshot error no image", lines)
        self.assertEqual(lines[-1], "shell: quitting")

    def test_lines_reach_a_pipe_while_the_program_runs(self):
        running = self.app.start({"ShellEval": "return 'ready'", "ShellDelay": "0"})
        try:
            running.wait_for_line(lambda line: line == 'shell: eval "ready"')
            self.assertTrue(running.alive())
        finally:
            running.kill()

    def test_the_page_finds_the_shell_environment(self):
        lines = self.automation("""
            const context = new AudioContext();
            const destination = context.destination;
            const audio = document.createElement('audio');
            audio.play().catch(() => {});
            const input = document.createElement('input');
            document.body.appendChild(input);
            return {
              platform: window.__shellPlatform,
              bridge: typeof window.__shell.dispatch,
              silenced: destination === context.destination && destination.gain.value === 0,
              mutedMedia: audio.muted,
              bodySelect: getComputedStyle(document.body).webkitUserSelect,
              inputSelect: getComputedStyle(input).webkitUserSelect,
            };
        """)
        self.assertEqual(eval_value(lines), {
            "platform": "linux", "bridge": "function", "silenced": True, "mutedMedia": True,
            "bodySelect": "none", "inputSelect": "text"})

    def test_an_offline_render_is_what_a_browser_computes(self):
        lines = self.automation("""
            const offline = new OfflineAudioContext(1, 4410, 44100);
            const tone = offline.createOscillator();
            tone.connect(offline.destination);
            tone.start();
            const rendered = (await offline.startRendering()).getChannelData(0);
            const speakers = new AudioContext();
            return {
              peak: Math.round(rendered.reduce((top, v) => Math.max(top, Math.abs(v)), 0) * 100),
              offlineIsItsOwn: !(offline.destination instanceof GainNode),
              speakersSilenced: speakers.destination.gain.value === 0,
            };
        """)
        self.assertEqual(eval_value(lines), {
            "peak": 100, "offlineIsItsOwn": True, "speakersSilenced": True})

    def test_local_storage_survives_a_restart(self):
        self.automation("localStorage.setItem('kept', 'across runs'); return 1")
        lines = self.automation("return localStorage.getItem('kept')")
        self.assertEqual(eval_value(lines), "across runs")

    def test_only_a_delay_does_nothing(self):
        running = self.app.start({"ShellDelay": "0"})
        try:
            pause(3)
            self.assertEqual(shell_lines(running.lines()), [])
            self.assertTrue(running.alive())
        finally:
            running.kill()


class Installation(unittest.TestCase):
    def test_a_missing_web_folder_stops_with_a_diagnosis(self):
        app = AppFolder(keep_web=False)
        self.addCleanup(app.close)
        code, lines, stderr = app.run({"ShellQuit": "yes"}, timeout=20)
        self.assertNotEqual(code, 0)
        self.assertEqual(lines, [])
        self.assertIn(os.path.join(app.share, "web"), stderr)

    def test_resources_are_found_from_the_real_path_of_the_program(self):
        app = AppFolder(web_files={"index.html": "<title>copied folder</title>"})
        self.addCleanup(app.close)
        link = os.path.join(app.root, "elsewhere", "quillmere")
        os.makedirs(os.path.dirname(link))
        os.symlink(app.binary, link)
        running = app.start({"ShellEval": "return document.title", "ShellDelay": "0",
                             "ShellQuit": "1"}, binary=link)
        self.assertEqual(running.wait(), 0, running.stderr())
        self.assertEqual(eval_value(running.lines()), "copied folder")

    def test_sigterm_quits_a_page_without_a_match(self):
        app = AppFolder(web_files={"index.html": "<title>plain</title>"})
        self.addCleanup(app.close)
        running = app.start({"ShellEval": "return 1", "ShellDelay": "0"})
        running.wait_for_line(lambda line: line == "shell: eval 1")
        running.signal(signal.SIGTERM)
        self.assertEqual(running.wait(timeout=10), 0)


if __name__ == "__main__":
    unittest.main()
