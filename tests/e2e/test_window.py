#!/usr/bin/python3
"""The skinned window answers the mouse and keyboard as a Windows user expects.

- the browse label turns blue under the pointer, red while the button is held on it, and back
  when the pointer leaves;
- dragging a spot that no control covers moves the window, and the path box goes with it;
- the caption's minimise button minimises; its close button ends the installer with code 0;
- Alt+F4 ends it with code 0 as well."""
import os
import time
import unittest

import layout
import screen
from e2e_config import INSTALLER, PROBE, SHOTS, WORK, eventually
from wine_session import WineSession, wait_exit


LINK = (34, 107, 150)
HOVER = (0, 0, 255)
PRESSED = (255, 0, 0)


def count(image, rect, colour):
    left, top, width, height = rect
    return sum(screen.close_to(image.getpixel((x, y)), colour, 40)
               for y in range(top, top + height) for x in range(left, left + width))


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.wine = WineSession(WORK, "window").__enter__()
        self.addCleanup(self.wine.close)
        self.installer = self.wine.start(INSTALLER)
        self.window = self.wine.probe(PROBE, "main-window", "60000")
        self.assertNotIn("error", self.window)

    def shot(self, name):
        return screen.load(self.wine.screenshot(os.path.join(SHOTS, "window-%s.png" % name)))

    def test_the_browse_label_changes_colour_with_the_pointer_and_the_button(self):
        wine = self.wine
        label = layout.screen_rect(self.window, "标签EX1")

        def looks(name, colour):
            shot = self.shot(name)
            return count(shot, label, colour) > 20 and all(
                count(shot, label, other) < 5 for other in (LINK, HOVER, PRESSED) if other != colour)

        self.assertTrue(eventually(lambda: looks("label-rest", LINK)))
        wine.xdotool("mousemove", *map(str, layout.centre(self.window, "标签EX1")))
        self.assertTrue(eventually(lambda: looks("label-hover", HOVER)))
        wine.xdotool("mousedown", "1")  # the browse action starts on the press
        self.assertTrue(eventually(lambda: looks("label-pressed", PRESSED)))
        wine.xdotool("mouseup", "1")
        self.assertIn("pressed", wine.probe(PROBE, "press-dialog", "选择文件夹", "2"))  # cancel
        wine.xdotool("mousemove", "5", "5")
        self.assertTrue(eventually(lambda: looks("label-left", LINK)))
        self.assertEqual(self.path_box()["text"], "C:\\Program Files\\Tallowin")  # cancel changed nothing

    def path_box(self):
        return [b for b in self.wine.probe(PROBE, "edit-texts")["boxes"] if not b["multiline"]][0]

    def test_dragging_a_bare_spot_moves_the_window_and_its_path_box(self):
        wine = self.wine
        before = self.path_box()
        x, y = self.window["left"] + 40, self.window["top"] + 300  # the panel, beside the page
        wine.xdotool("mousemove", str(x), str(y))
        wine.xdotool("mousedown", "1")
        for step in range(1, 11):
            wine.xdotool("mousemove", str(x + 6 * step), str(y + 4 * step))
            time.sleep(0.05)
        wine.xdotool("mouseup", "1")
        want = (self.window["left"] + 60, self.window["top"] + 40)
        moved = eventually(lambda: (lambda w: w if (w["left"], w["top"]) == want else None)(
            wine.probe(PROBE, "main-window"))) or wine.probe(PROBE, "main-window")
        self.assertEqual((moved["left"], moved["top"]), want)
        after = self.path_box()
        self.assertEqual((after["left"] - before["left"], after["top"] - before["top"]), (60, 40))
        self.shot("dragged")

    def test_caption_buttons_minimise_and_close(self):
        wine = self.wine
        wine.click(self.window["left"] + 770 + 14, self.window["top"] + 57 + 10)
        self.assertTrue(eventually(lambda: wine.probe(PROBE, "main-window")["minimised"]))
        wine.probe(PROBE, "restore-main")
        self.assertTrue(eventually(lambda: not wine.probe(PROBE, "main-window")["minimised"]))
        wine.click(self.window["left"] + 799 + 19, self.window["top"] + 57 + 10)
        self.assertEqual(wait_exit(self.installer, 60), 0)

    def test_alt_f4_closes_with_zero(self):
        self.wine.click(self.window["left"] + 300, self.window["top"] + 80)  # activate: a bare spot
        self.wine.xdotool("key", "alt+F4")
        self.assertEqual(wait_exit(self.installer, 60), 0)


if __name__ == "__main__":
    unittest.main()
