#!/usr/bin/python3
"""The skinned window answers the mouse and keyboard as a Windows user expects.

- the browse label turns blue under the pointer, red while the button is held on it, and back
  when the pointer leaves;
- dragging a spot that no control covers moves the window, and the path box goes with it;
- the caption's minimise button minimises, and the window manager's window switch (Alt+Tab)
  brings it back; its close button ends the installer with code 0;
- Alt+F4 ends it with code 0 as well, wherever the focus is: on the window, in the path box, in the
  agreement on page 2."""
import os
import time
import unittest

import dialogs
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
        self.window = dialogs.wait_for_window(self.wine)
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
        dialogs.cancel_browse(wine, "Escape")
        dialogs.assert_focus_back_on_the_window(self, wine, "the folder dialog cancelled with Escape")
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
        wine.click(*layout.caption_button(self.window, "min"))
        self.assertTrue(eventually(lambda: wine.probe(PROBE, "main-window")["minimised"]))
        # The window manager's switch to the one window there is; on a busy machine it may miss the
        # first press, and a user presses again.
        restored = False
        for _ in range(3):
            wine.xdotool("key", "alt+Tab")
            restored = eventually(lambda: not wine.probe(PROBE, "main-window")["minimised"], 6)
            if restored:
                break
        self.assertTrue(restored)
        self.assertTrue(eventually(lambda: self.path_box()["visible"]))
        wine.click(*layout.caption_button(self.window, "close"))
        self.assertEqual(wait_exit(self.installer, 60), 0)

    def test_alt_f4_on_the_window_closes_with_zero(self):
        self.wine.click(self.window["left"] + 300, self.window["top"] + 80)  # activate: a bare spot
        dialogs.assert_focus_back_on_the_window(self, self.wine, "a click on a bare spot")
        self.wine.xdotool("key", "alt+F4")
        self.assertEqual(wait_exit(self.installer, 60), 0)

    def test_alt_f4_in_the_path_box_closes_the_installer_with_zero(self):
        wine = self.wine
        wine.click(*layout.centre(self.window, "路径选择"))
        focus = dialogs.wait_for_focus(wine, "path-box")
        self.assertEqual((focus["focus"].get("role"), focus["focus"].get("part")), ("path-box", "edit"), focus)
        wine.xdotool("key", "End")
        wine.xdotool("type", "2")  # the box takes keys: it has the focus for real
        self.assertTrue(eventually(lambda: self.path_box()["text"] == "C:\\Program Files\\Tallowin2"))
        wine.xdotool("key", "alt+F4")
        self.assertEqual(wait_exit(self.installer, 60), 0)

    def test_alt_f4_in_the_agreement_closes_the_installer_with_zero(self):
        wine = self.wine
        wine.click(*layout.centre(self.window, "按钮EX3"))  # next: page 2
        agreement = lambda: [b for b in wine.probe(PROBE, "edit-texts")["boxes"] if b["multiline"]][0]
        self.assertTrue(eventually(lambda: agreement()["visible"]))
        wine.click(*layout.centre(self.window, "编辑框EX1"))
        focus = dialogs.wait_for_focus(wine, "agreement")
        self.assertEqual((focus["focus"].get("role"), focus["focus"].get("part")), ("agreement", "edit"), focus)
        wine.xdotool("key", "ctrl+End")  # the box takes keys: it scrolls to its end
        self.assertTrue(eventually(lambda: agreement()["first_line"] > 0))
        self.shot("agreement-focused")
        wine.xdotool("key", "alt+F4")
        self.assertEqual(wait_exit(self.installer, 60), 0)


if __name__ == "__main__":
    unittest.main()
