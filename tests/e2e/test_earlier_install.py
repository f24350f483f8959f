#!/usr/bin/python3
"""An earlier installation recorded in the uninstall entry, and the user's two answers.

Each case as state, action, expected state:
- An earlier installation in C:\\Old\\Tallowin (its program and an old file in it, its install
  date recorded).
  Install, and answer "发现有旧版本" with Enter (Yes, overwrite). The new files go into
  C:\\Old\\Tallowin beside the old file, the entry keeps the earlier install date and names
  C:\\Old\\Tallowin; the default directory stays empty.
- The same, answered with one click on No (remove). C:\\Old\\Tallowin is gone, no "Speed.bat" is
  left in the temp folder, and the files go where the path box says.
- "AppPath" holding "C:\\", answered No. Nothing outside is removed: the files and folders on the
  drive stay, no "Speed.bat" is written, and the installation goes on into the path box's
  directory."""
import os
import unittest

import dialogs
import install_road as road
from e2e_config import SHOTS, WORK
from wine_session import WineSession

OLD = "C:\\Old\\Tallowin"
QUESTION = "发现已安装版本！覆盖还是卸载？\n   是为[覆盖] 否为[卸载]"


class EarlierInstallTest(unittest.TestCase):
    def setUp(self):
        self.wine = WineSession(WORK, "earlier").__enter__()
        self.addCleanup(self.wine.close)

    def record_earlier(self, app_path):
        road.reg_add(self.wine, road.UNINSTALL_KEY, "AppPath", app_path)
        road.reg_add(self.wine, road.UNINSTALL_KEY, "InstallDate", "2020年1月2日3时4分")

    def old_install(self):
        folder = self.wine.unix_path(OLD)
        os.makedirs(os.path.join(folder, "Plugin"))
        for name, data in (("tallowin.exe", b"MZ old"), ("old.txt", b"old"), (os.path.join("Plugin", "old.dat"), b"old")):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        self.record_earlier(OLD)
        return folder

    def answer(self, installer, **how):
        box = dialogs.wait_box(self.wine, "发现有旧版本", timeout=60)
        self.assertEqual(box.get("text").replace("\r\n", "\n"), QUESTION)
        dialogs.answer_box(self.wine, "发现有旧版本", **how)

    def no_button(self):
        box = dialogs.wait_box(self.wine, "发现有旧版本", timeout=60)
        return next(b["text"] for b in box["buttons"] if b["text"].startswith("否"))

    def test_yes_installs_over_the_earlier_installation(self):
        wine = self.wine
        folder = self.old_install()
        installer = road.Installer(self, wine)
        installer.install()
        self.answer(installer, key="Return")
        self.assertEqual(installer.wait_exit(), 0)
        installed = road.files_under(folder)
        self.assertIn("old.txt", installed)
        for name, data in road.payload_entries().items():
            self.assertEqual(installed.get(name), data, name)
        entry = road.reg_values(wine, road.UNINSTALL_KEY)
        self.assertEqual(entry["AppPath"], OLD)
        self.assertEqual(entry["InstallDate"], "2020年1月2日3时4分")
        self.assertEqual(entry["DisplayIcon"], OLD + "\\tallowin.exe,-0")
        self.assertFalse(os.path.exists(wine.unix_path(road.DEFAULT_DIR)))

    def test_no_removes_the_earlier_installation_first(self):
        wine = self.wine
        folder = self.old_install()
        installer = road.Installer(self, wine)
        installer.install()
        self.answer(installer, button=self.no_button())
        self.assertEqual(installer.wait_exit(), 0)
        self.assertFalse(os.path.exists(folder), "the earlier directory is still there")
        self.assertTrue(os.path.isdir(wine.unix_path("C:\\Old")))  # only the installation went
        self.assertFalse(os.path.exists(wine.unix_path(road.TEMP + "\\Speed.bat")))
        installed = road.files_under(wine.unix_path(road.DEFAULT_DIR))
        for name, data in road.payload_entries().items():
            self.assertEqual(installed.get(name), data, name)
        entry = road.reg_values(wine, road.UNINSTALL_KEY)
        self.assertEqual(entry["AppPath"], road.DEFAULT_DIR + "\\")
        self.assertNotEqual(entry["InstallDate"], "2020年1月2日3时4分")

    def test_a_drive_recorded_as_the_earlier_directory_is_never_removed(self):
        wine = self.wine
        keep = wine.unix_path("C:\\Keep\\a.txt")
        os.makedirs(os.path.dirname(keep))
        open(keep, "w").write("keep")
        drive = os.listdir(os.path.join(wine.prefix, "drive_c"))
        self.record_earlier("C:\\")
        installer = road.Installer(self, wine)
        installer.install()
        self.answer(installer, button=self.no_button())
        self.assertEqual(installer.wait_exit(), 0)
        self.assertEqual(open(keep).read(), "keep")
        for name in drive:
            self.assertTrue(os.path.exists(os.path.join(wine.prefix, "drive_c", name)), name)
        self.assertFalse(os.path.exists(wine.unix_path(road.TEMP + "\\Speed.bat")))
        self.assertTrue(os.path.isfile(wine.unix_path(road.DEFAULT_DIR + "\\tallowin.exe")))
        wine.screenshot(os.path.join(SHOTS, "earlier-drive.png"))


if __name__ == "__main__":
    unittest.main()
