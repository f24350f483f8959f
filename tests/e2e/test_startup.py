#!/usr/bin/python3
"""The installer starts, shows its window and ends cleanly.

State: a fresh Windows user under Wine, Chinese locale. Action: start the installer, look at its
window, close it with its close button. Expected: the window stands centred with its caption and
the default install directory in the path box; closing it ends the process with exit code 0."""
import os
import unittest

import dialogs
import layout
from e2e_config import INSTALLER, PROBE, SHOTS, WORK
from wine_session import SCREEN, WineSession, wait_exit


class StartupTest(unittest.TestCase):
    def test_window_stands_centred_with_its_caption_and_default_path_and_closes_with_zero(self):
        with WineSession(WORK, "startup") as wine:
            installer = wine.start(INSTALLER)
            window = dialogs.wait_for_window(wine)
            self.assertNotIn("error", window)
            self.assertEqual(window["caption"], "Tallowin -  安装")
            self.assertEqual((window["width"], window["height"]), (900, 562))
            self.assertEqual((window["screen_width"], window["screen_height"]), SCREEN)
            self.assertEqual(window["left"], (SCREEN[0] - 900) // 2)
            self.assertEqual(window["top"], (SCREEN[1] - 562) // 2)
            WS_MAXIMIZEBOX, WS_MINIMIZEBOX, WS_SYSMENU, WS_THICKFRAME = 0x10000, 0x20000, 0x80000, 0x40000
            self.assertTrue(window["style"] & WS_MINIMIZEBOX)
            self.assertTrue(window["style"] & WS_SYSMENU)
            self.assertFalse(window["style"] & (WS_MAXIMIZEBOX | WS_THICKFRAME))

            boxes = wine.probe(PROBE, "edit-texts")["boxes"]
            path_box = [b for b in boxes if not b["multiline"]]
            self.assertEqual(len(path_box), 1)
            self.assertTrue(path_box[0]["visible"])
            self.assertEqual(path_box[0]["text"], "C:\\Program Files\\Tallowin")

            wine.screenshot(os.path.join(SHOTS, "startup.png"))
            wine.click(*layout.caption_button(window, "close"))
            self.assertEqual(wait_exit(installer, 60), 0)

    def test_the_window_reads_right_where_windows_code_page_is_not_chinese(self):
        # The installer's texts are code page 936 whatever the system's ANSI code page.
        with WineSession(WORK, "startup-western", locale="C.UTF-8") as wine:
            installer = wine.start(INSTALLER)
            window = dialogs.wait_for_window(wine)
            self.assertEqual(window.get("caption"), "Tallowin -  安装")
            wine.screenshot(os.path.join(SHOTS, "startup-western.png"))
            wine.click(*layout.caption_button(window, "close"))
            self.assertEqual(wait_exit(installer, 60), 0)


if __name__ == "__main__":
    unittest.main()
