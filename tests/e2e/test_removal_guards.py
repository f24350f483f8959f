#!/usr/bin/python3
"""The removal of an earlier installation reaches that installation and nothing else, however its
directory is recorded. Every folder below holds a planted "tallowin.exe" and a canary file, so that
only the judgement of the place can keep them.

Each case as state, action, expected state:
- "AppPath" holding Program Files by its short name, then a folder that does not exist, then "..".
  Install, answer No. Program Files keeps its canary and its planted program; no "Speed.bat" is
  left; the installation goes on into the path box's directory.
- The same for folders that the system names, or that lie inside the Windows folder: the fonts
  folder, Common Files, Public, the user's Downloads, another user's profile, and the user's
  documents named in Korean (which code page 936 cannot spell) recorded by its short name.
- On a Western system (console code page 437): "AppPath" holding C:\\Old\\乗.. (乗 is 0x81 0x5C in
  code page 936: its second byte is the backslash's). The installation in C:\\Old\\乗 is removed,
  named by its short form, and the canary beside it in C:\\Old stays. C:\\windows\\乗.. is inside
  the Windows folder and stays whole."""
import os
import unittest

import dialogs
import install_road as road
from e2e_config import PROBE, SHOTS, WORK
from wine_session import WineSession

USER_SHELL_FOLDERS = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders"


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class RemovalGuards:
    """What both locales' cases share: planting, recording, one run answered No, the checks."""

    def plant(self, folder):
        """A folder (made when missing) with a planted program of ours and a canary in it."""
        unix = self.wine.unix_path(folder)
        os.makedirs(unix, exist_ok=True)
        write(os.path.join(unix, "tallowin.exe"), b"MZ planted")
        write(os.path.join(unix, "canary.txt"), b"keep")
        return unix

    def assert_planted(self, folder):
        unix = self.wine.unix_path(folder)
        self.assertEqual(read(os.path.join(unix, "canary.txt")), b"keep", folder)
        self.assertTrue(os.path.isfile(os.path.join(unix, "tallowin.exe")), folder)

    def install_answering_no(self, app_path, shot=None):
        """One installation with the earlier directory recorded as app_path, answered No; it must
        go on to its end, as after a finished removal. shot: a screenshot's name, taken just after
        the answer."""
        wine = self.wine
        road.reg_add(wine, road.UNINSTALL_KEY, "AppPath", app_path)
        installer = road.Installer(self, wine)
        installer.install()
        box = dialogs.wait_box(wine, "发现有旧版本", timeout=60)
        # "否(N)" on a Chinese system, "&No" on a Western one.
        no = next(b["text"] for b in box["buttons"] if b["text"].lstrip("&").startswith(("否", "No")))
        dialogs.answer_box(wine, "发现有旧版本", button=no)
        if shot:
            wine.screenshot(os.path.join(SHOTS, shot))
        self.assertEqual(installer.wait_exit(), 0, app_path)
        self.assertFalse(os.path.exists(wine.unix_path(road.TEMP + "\\Speed.bat")), app_path)
        self.assertTrue(os.path.isfile(wine.unix_path(road.DEFAULT_DIR + "\\tallowin.exe")), app_path)

    def short_path(self, path):
        answer = self.wine.probe(PROBE, "short-path", path)
        self.assertIn("short", answer, answer)
        return answer["short"]


class ChineseSystemTest(RemovalGuards, unittest.TestCase):
    def setUp(self):
        self.wine = WineSession(WORK, "removal-guards").__enter__()
        self.addCleanup(self.wine.close)

    def test_program_files_by_its_short_name_with_a_missing_folder_and_dots(self):
        self.plant("C:\\Program Files")
        short = self.short_path("C:\\Program Files")
        self.assertNotEqual(short.lower(), "c:\\program files")
        self.install_answering_no(short + "\\nonexist\\..")
        self.assert_planted("C:\\Program Files")

    def test_folders_that_the_system_names_are_never_removed(self):
        wine = self.wine
        documents = "C:\\users\\tester\\문서"
        self.plant(documents)
        road.reg_add(wine, USER_SHELL_FOLDERS, "Personal", documents, kind="REG_EXPAND_SZ")
        cases = ["C:\\windows\\Fonts", "C:\\Program Files\\Common Files", "C:\\users\\Public",
                 "C:\\users\\tester\\Downloads", "C:\\users\\someone"]
        for folder in cases:
            self.plant(folder)
        for app_path in cases + [self.short_path(documents)]:
            with self.subTest(app_path=app_path):
                self.install_answering_no(app_path, shot="removal-refused.png" if app_path == cases[0] else None)
                for folder in cases + [documents]:
                    self.assert_planted(folder)


class WesternSystemTest(RemovalGuards, unittest.TestCase):
    def setUp(self):
        self.wine = WineSession(WORK, "removal-western", locale="C.UTF-8").__enter__()
        self.addCleanup(self.wine.close)

    def test_a_name_whose_second_byte_is_a_backslash_reaches_only_its_own_folder(self):
        old = self.wine.unix_path("C:\\Old")
        os.makedirs(os.path.join(old, "乗", "Plugin"))
        write(os.path.join(old, "乗", "tallowin.exe"), b"MZ")
        write(os.path.join(old, "乗", "Plugin", "plugin.exe"), b"MZ")
        write(os.path.join(old, "keep.txt"), b"keep")
        self.plant("C:\\windows\\乗")

        self.install_answering_no("C:\\windows\\乗..")
        self.assert_planted("C:\\windows\\乗")

        self.install_answering_no("C:\\Old\\乗..")
        self.assertFalse(os.path.exists(os.path.join(old, "乗")), "the earlier installation is still there")
        self.assertEqual(read(os.path.join(old, "keep.txt")), b"keep")
        self.assert_planted("C:\\windows\\乗")


if __name__ == "__main__":
    unittest.main()
