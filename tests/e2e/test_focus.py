#!/usr/bin/python3
"""The installer's window gets activation and keyboard focus back after every box and dialog,
however the user answers it.

State: a fresh Windows user under Wine, Chinese locale, a folder C:\\Games. Actions and expected
states, in order, each answer followed by the check that the installer's window is the active and
foreground window and has the keyboard focus:
- the path box emptied and next pressed: the box "错误" answered with a click on its button, then
  the same box answered with Escape; page 1 stays;
- the browse label: the folder dialog cancelled with a click on its cancel button; the path box
  stays empty;
- the browse label: the folder dialog walked to C:\\Games and closed with a click on its OK button;
  the path box reads C:\\Games\\Tallowin."""
import os
import unittest

import dialogs
import layout
from e2e_config import INSTALLER, PROBE, SHOTS, WORK, eventually
from wine_session import WineSession, wait_exit


class FocusTest(unittest.TestCase):
    def setUp(self):
        self.wine = WineSession(WORK, "focus").__enter__()
        self.addCleanup(self.wine.close)

    def click(self, name):
        self.wine.click(*layout.centre(self.window, name))

    def path_box(self):
        return [b for b in self.wine.probe(PROBE, "edit-texts")["boxes"] if not b["multiline"]][0]

    def test_every_box_and_dialog_gives_the_window_its_focus_back(self):
        wine = self.wine
        os.makedirs(wine.unix_path("C:\\Games"), exist_ok=True)
        installer = wine.start(INSTALLER)
        self.window = dialogs.wait_for_window(wine)
        self.assertNotIn("error", self.window)

        self.assertTrue(dialogs.replace_path_box(wine, self.window, ""))

        self.click("按钮EX3")
        box = dialogs.answer_box(wine, "错误", button="确定")
        self.assertEqual(box["text"], "请输入安装目录")
        dialogs.assert_focus_back_on_the_window(self, wine, "the box answered with a click")

        self.click("按钮EX3")
        dialogs.answer_box(wine, "错误", key="Escape")
        dialogs.assert_focus_back_on_the_window(self, wine, "the box answered with Escape")
        self.assertTrue(self.path_box()["visible"])  # still page 1

        self.click("标签EX1")
        dialogs.cancel_browse(wine, ("click", "取消"))
        dialogs.assert_focus_back_on_the_window(self, wine, "the folder dialog cancelled with a click")
        self.assertEqual(self.path_box()["text"], "")

        self.click("标签EX1")
        dialogs.browse_to(wine, "C:\\Games", finish=("click", "确定"))
        dialogs.assert_focus_back_on_the_window(self, wine, "the folder dialog answered with a click")
        self.assertTrue(eventually(lambda: self.path_box()["text"] == "C:\\Games\\Tallowin"))
        wine.screenshot(os.path.join(SHOTS, "focus-after-folder-dialog.png"))

        wine.xdotool("key", "alt+F4")
        self.assertEqual(wait_exit(installer, 60), 0)


if __name__ == "__main__":
    unittest.main()
