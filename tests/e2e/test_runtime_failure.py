#!/usr/bin/python3
"""A failure inside the runtime stops the installer at once, from whichever thread it comes.

The program under test is the installer's own runtime and window failing on purpose
(runtime_failure.cpp), its window's timer ticking every 100 ms and printing each tick.

Each case as state, action, expected state:
- Two worker threads fail at the same moment while the window runs. One failure box shows, above
  the window, which is disabled; from then on no tick runs. The box answered with Enter, the
  program ends with exit code -1.
- The window's own timer handler fails. One box, the window disabled, no tick runs under the box
  (its message loop would otherwise dispatch the window's timer); Enter ends it with -1."""
import os
import time
import unittest

import dialogs
from e2e_config import PROBE, SHOTS, WORK, eventually
from wine_session import WineSession

PROGRAM = os.environ["TALLOWIN_RUNTIME_FAILURE"]
TITLE = "Tallowin 安装"
WS_DISABLED = 0x08000000


class RuntimeFailureTest(unittest.TestCase):
    def setUp(self):
        self.wine = WineSession(WORK, "runtime-failure").__enter__()
        self.addCleanup(self.wine.close)

    def ticks(self, process):
        return [line for line in self.wine.output(process)[0].splitlines() if line.startswith("tick")]

    def fail_and_check(self, mode):
        wine = self.wine
        process = wine.start(PROGRAM, mode)
        box = dialogs.wait_box(wine, TITLE, timeout=60)
        self.assertNotIn("error", box, box)
        self.assertTrue(eventually(lambda: "failing" in wine.output(process)[0]), wine.output(process))
        self.assertIn("安装程序无法继续", box["text"])
        seen = self.ticks(process)
        # A second failing thread never shows a box of its own, and nothing of the installer runs
        # under the box: the window's timer, ticking every 100 ms, stays silent.
        time.sleep(1.5)
        boxes = [w for w in wine.probe(PROBE, "windows")["windows"] if w["caption"] == TITLE]
        self.assertEqual(len(boxes), 1, boxes)
        self.assertEqual(self.ticks(process), seen)
        window = wine.probe(PROBE, "main-window")
        self.assertNotIn("error", window)
        self.assertTrue(window["style"] & WS_DISABLED, "the window under the box is not disabled")
        wine.screenshot(os.path.join(SHOTS, "runtime-failure-%s.png" % mode))
        self.assertIsNone(process.poll(), "the program ended before its box was answered")
        wine.xdotool("key", "Return")
        process.wait(timeout=30)
        self.assertEqual(process.returncode, 255)  # exit code -1, as Unix sees it
        return process

    def test_two_failing_workers_show_one_box_and_stop_everything(self):
        self.fail_and_check("workers")

    def test_a_failing_handler_stops_the_window_under_its_box(self):
        process = self.fail_and_check("window")
        self.assertEqual(self.wine.output(process)[0].split()[-1], "failing")


if __name__ == "__main__":
    unittest.main()
