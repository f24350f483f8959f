#!/usr/bin/python3
"""Pages 1 and 2 as a user walks them, with real clicks and keys.

State: a fresh Windows user under Wine, Chinese locale, a folder C:\\Games. Actions and expected
states, in order:
- the path box emptied and next pressed: the box titled "错误" says "请输入安装目录"; Enter closes it,
  the installer's window is active again with the focus, and page 1 stays;
- the browse label: the folder dialog, walked to C:\\Games with the arrow keys and closed with
  Enter: the path box reads C:\\Games\\Tallowin, and the window has the focus back;
- next: page 2 with the install button greyed; pressing it does nothing; the agreement scrolls
  under the mouse wheel;
- "我同意该协议": the install button takes its green words; "我不同意该协议" greys it again;
- exit: the installer ends with exit code 0.

Under a Western code page, a folder named with an accented letter (C:\\Jeux\\Café) chosen in the
folder dialog reaches the path box as that name, followed by \\Tallowin."""
import os
import time
import unittest

import dialogs
import layout
import screen
from e2e_config import INSTALLER, PROBE, SHOTS, WORK, eventually
from wine_session import WineSession, wait_exit


class PageFlowTest(unittest.TestCase):
    def setUp(self):
        self.wine = WineSession(WORK, "page-flow").__enter__()
        self.addCleanup(self.wine.close)

    def shot(self, name):
        return screen.load(self.wine.screenshot(os.path.join(SHOTS, "page-flow-%s.png" % name)))

    def install_words(self, name):
        """How many green pixels the install button's words show on a fresh screenshot."""
        return screen.green_pixels(self.shot(name), layout.screen_rect(self.window, "按钮EX1"))

    def boxes(self):
        return self.wine.probe(PROBE, "edit-texts")["boxes"]

    def path_box(self):
        return [b for b in self.boxes() if not b["multiline"]][0]

    def agreement_box(self):
        return [b for b in self.boxes() if b["multiline"]][0]

    def click(self, name, dx=0, dy=0):
        self.wine.click(*layout.centre(self.window, name, dx, dy))

    def test_a_user_walks_pages_one_and_two_and_leaves(self):
        wine = self.wine
        os.makedirs(wine.unix_path("C:\\Games"), exist_ok=True)
        installer = wine.start(INSTALLER)
        self.window = dialogs.wait_for_window(wine)
        self.assertNotIn("error", self.window)

        # Empty the path box as a user does, then try to go on.
        self.assertTrue(dialogs.replace_path_box(wine, self.window, ""))
        self.click("按钮EX3")
        box = dialogs.wait_box(wine, "错误")
        self.assertEqual(box.get("text"), "请输入安装目录")
        self.shot("1-empty-path")
        dialogs.answer_box(wine, "错误", key="Return")
        dialogs.assert_focus_back_on_the_window(self, wine)
        self.assertTrue(self.path_box()["visible"])  # still page 1
        self.assertFalse(self.agreement_box()["visible"])

        # Browse through the real folder dialog.
        self.click("标签EX1")
        dialogs.browse_to(wine, "C:\\Games", finish="Return")
        self.assertTrue(eventually(lambda: self.path_box()["text"] == "C:\\Games\\Tallowin"))
        dialogs.assert_focus_back_on_the_window(self, wine)

        # Page 2, the agreement refused: the install button is greyed and does nothing.
        self.click("按钮EX3")
        self.assertTrue(eventually(lambda: self.agreement_box()["visible"]))
        self.assertFalse(self.path_box()["visible"])
        exit_button = layout.screen_rect(self.window, "按钮EX2")
        self.assertTrue(eventually(lambda: screen.green_pixels(self.shot("2-refused"), exit_button) > 50))
        self.assertLess(self.install_words("2-refused"), 5)
        self.click("按钮EX1")
        time.sleep(1)
        self.assertTrue(self.agreement_box()["visible"])  # no page 3

        # The agreement scrolls under the mouse wheel, from its first line.
        self.assertEqual(self.agreement_box()["first_line"], 0)
        wine.xdotool("mousemove", *map(str, layout.centre(self.window, "编辑框EX1")))
        for _ in range(3):
            wine.xdotool("click", "5")  # wheel down
        self.assertTrue(eventually(lambda: self.agreement_box()["first_line"] > 0))

        # Accept, refuse, accept.
        self.click("单选框EX1")
        self.assertTrue(eventually(lambda: self.install_words("3-accepted") > 50))
        self.click("单选框EX2")
        self.assertTrue(eventually(lambda: self.install_words("4-refused-again") < 5))
        self.click("单选框EX1")
        self.assertTrue(eventually(lambda: self.install_words("5-accepted-again") > 50))

        # Leave.
        self.click("按钮EX2")
        self.assertEqual(wait_exit(installer, 60), 0)


class WesternCodePageTest(unittest.TestCase):
    def test_a_folder_named_with_an_accented_letter_reaches_the_path_box_by_its_name(self):
        with WineSession(WORK, "page-flow-western", locale="C.UTF-8") as wine:
            os.makedirs(wine.unix_path("C:\\Jeux\\Café"), exist_ok=True)
            installer = wine.start(INSTALLER)
            window = dialogs.wait_for_window(wine)
            self.assertNotIn("error", window)
            wine.click(*layout.centre(window, "标签EX1"))
            dialogs.browse_to(wine, "C:\\Jeux\\Café", finish="Return")

            def path_box():
                return [b for b in wine.probe(PROBE, "edit-texts")["boxes"] if not b["multiline"]][0]["text"]
            self.assertTrue(eventually(lambda: path_box() == "C:\\Jeux\\Café\\Tallowin"), path_box())
            wine.screenshot(os.path.join(SHOTS, "page-flow-western-cafe.png"))
            dialogs.assert_focus_back_on_the_window(self, wine, "the folder dialog")
            wine.xdotool("key", "alt+F4")
            self.assertEqual(wait_exit(installer, 60), 0)


if __name__ == "__main__":
    unittest.main()
