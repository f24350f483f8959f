#!/usr/bin/python3
"""Folders whose names the installer's code page cannot spell, or spells with a second byte that
is a backslash's.

Each case as state, action, expected state:
- The user's temp folder is C:\\한국\\Temp and the desktop C:\\users\\tester\\바탕 화면 (Korean,
  which code page 936 cannot spell); an earlier installation in C:\\Old\\Tallowin. Install, answer
  No. The payload copy is in C:\\한국\\Temp and nothing is written to a drive's root; the earlier
  installation is removed (its script in the Korean temp folder, named by short names) and its
  neighbour stays; the desktop shortcut is in the Korean desktop folder.
- The path box holding C:\\Games\\乗 (乗 is 0x81 0x5C in code page 936), chosen in the folder
  dialog and its "\\Tallowin" erased with keys, and an earlier installation
  recorded as C:\\Old\\乗. Install, answer No. The files land in C:\\Games\\乗, not beside it; the
  earlier installation is removed and its neighbour in C:\\Old stays."""
import os
import re
import unittest

import dialogs
import install_road as road
from e2e_config import WORK, eventually
from wine_session import WineSession

USER_SHELL_FOLDERS = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders"
PACKAGE = re.compile(r"[A-Za-z]{16}\.zip")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def packages_in(unix_dir):
    return sorted(n for n in os.listdir(unix_dir) if PACKAGE.fullmatch(n)) if os.path.isdir(unix_dir) else []


class UnspellableFoldersTest(unittest.TestCase):
    def setUp(self):
        self.wine = WineSession(WORK, "unspellable").__enter__()
        self.addCleanup(self.wine.close)

    def earlier_installation(self, folder):
        """An earlier installation in `folder`, recorded in the uninstall entry, with a neighbour
        beside it that must stay."""
        unix = self.wine.unix_path(folder)
        write(os.path.join(unix, "tallowin.exe"), b"MZ")
        write(os.path.join(unix, "Plugin", "plugin.exe"), b"MZ")
        write(os.path.join(os.path.dirname(unix), "keep.txt"), b"keep")
        road.reg_add(self.wine, road.UNINSTALL_KEY, "AppPath", folder)
        return unix

    def answer_no(self):
        box = dialogs.wait_box(self.wine, "发现有旧版本", timeout=60)
        no = next(b["text"] for b in box["buttons"] if b["text"].startswith("否"))
        dialogs.answer_box(self.wine, "发现有旧版本", button=no)

    def assert_removed(self, unix):
        self.assertFalse(os.path.exists(unix), "the earlier installation is still there")
        with open(os.path.join(os.path.dirname(unix), "keep.txt"), "rb") as f:
            self.assertEqual(f.read(), b"keep")

    def test_temp_and_desktop_folders_named_in_korean(self):
        wine = self.wine
        temp = "C:\\한국\\Temp"
        desktop = "C:\\users\\tester\\바탕 화면"
        os.makedirs(wine.unix_path(temp))
        os.makedirs(wine.unix_path(desktop))
        for name in ("TEMP", "TMP"):
            road.reg_add(wine, "HKCU\\Environment", name, temp)
        road.reg_add(wine, USER_SHELL_FOLDERS, "Desktop", desktop, kind="REG_EXPAND_SZ")
        old = self.earlier_installation("C:\\Old\\Tallowin")
        roots = {root: packages_in(root) for root in (wine.unix_path("C:\\"), "/")}

        installer = road.Installer(self, wine)
        installer.install()
        self.answer_no()
        self.assertEqual(installer.wait_exit(), 0)

        self.assertEqual(len(packages_in(wine.unix_path(temp))), 1, "no payload copy in the temp folder")
        for root, before in roots.items():
            self.assertEqual(packages_in(root), before, "a payload copy in the root " + root)
        self.assert_removed(old)
        self.assertFalse(os.path.exists(wine.unix_path(temp + "\\Speed.bat")))
        self.assertTrue(os.path.isfile(wine.unix_path(desktop + "\\Tallowin.lnk")), "no desktop shortcut")
        self.assertTrue(os.path.isfile(wine.unix_path(road.DEFAULT_DIR + "\\tallowin.exe")))

    def test_folders_ending_in_a_character_whose_second_byte_is_a_backslash(self):
        wine = self.wine
        old = self.earlier_installation("C:\\Old\\乗")
        os.makedirs(wine.unix_path("C:\\Games\\乗"))
        installer = road.Installer(self, wine)
        # Chosen in the folder dialog, then the "\\Tallowin" that it adds taken back with keys:
        # xdotool cannot type 乗 into a Wine program reliably on a busy machine.
        installer.click("标签EX1")
        dialogs.browse_to(wine, "C:\\Games\\乗", finish="Return")
        self.assertTrue(eventually(lambda: dialogs.path_box_text(wine) == "C:\\Games\\乗\\Tallowin"),
                        dialogs.path_box_text(wine))
        installer.click("路径选择")
        dialogs.wait_for_focus(wine, "path-box")
        wine.xdotool("key", "End")
        wine.xdotool("key", "--delay", "50", *["BackSpace"] * len("\\Tallowin"))
        self.assertTrue(eventually(lambda: dialogs.path_box_text(wine) == "C:\\Games\\乗"), dialogs.path_box_text(wine))
        installer.install()
        self.answer_no()
        self.assertEqual(installer.wait_exit(), 0)
        self.assert_removed(old)
        installed = road.files_under(wine.unix_path("C:\\Games\\乗"))
        for name, data in road.payload_entries().items():
            self.assertEqual(installed.get(name), data, name)
        self.assertEqual(sorted(os.listdir(wine.unix_path("C:\\Games"))), ["乗"])
        entry = road.reg_values(wine, road.UNINSTALL_KEY)
        self.assertEqual(entry["AppPath"], "C:\\Games\\乗")  # it existed: kept as it stood in the box
        self.assertEqual(entry["DisplayIcon"], "C:\\Games\\乗\\tallowin.exe,-0")


if __name__ == "__main__":
    unittest.main()
