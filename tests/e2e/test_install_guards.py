#!/usr/bin/python3
"""What stands in the installation's way.

Each case as state, action, expected state:
- A copy of Tallowin runs from C:\\Running\\tallowin.exe. Install. It is ended before the new
  files are written, and the installation goes on to its end with exit code 0.
- A file C:\\Blocked stands where the install directory's parent should be, and the path box says
  C:\\Blocked\\Tallowin. Install. The box "创建安装目录！" (title "错误") comes, is answered with
  Enter, and the installer ends with exit code 0 without writing an uninstall entry.
- The built installer whose payload's end record counts three entries fewer than its central
  directory holds (as a 16-bit count that wrapped would). Install. The extraction's box
  "释放安装文件失败！请使用精简版安装！QQ群：61937508" (title "错误") comes, is answered with Enter,
  and the installer ends with exit code 0: nothing extracted into the install directory, no
  uninstall entry, no shortcut."""
import os
import shutil
import time
import unittest
import zipfile

import dialogs
import install_road as road
import payloads
from e2e_config import INSTALLER, PROBE, SHOTS, WORK, eventually
from wine_session import WineSession


class InstallGuardsTest(unittest.TestCase):
    def setUp(self):
        self.wine = WineSession(WORK, "install-guards").__enter__()
        self.addCleanup(self.wine.close)

    def install_ends_with_box(self, installer, text, shot):
        """Installs; the error box with that text comes, is answered with Enter, and the installer
        ends with exit code 0 without writing an uninstall entry."""
        installer.install()
        box = dialogs.wait_box(self.wine, "错误", timeout=60)
        self.assertEqual(box.get("text"), text)
        self.wine.screenshot(os.path.join(SHOTS, "install-%s.png" % shot))
        self.wine.xdotool("key", "Return")
        self.assertEqual(installer.wait_exit(), 0)
        self.assertIsNone(road.reg_values(self.wine, road.UNINSTALL_KEY))

    def test_a_running_copy_is_ended_before_the_files_are_written(self):
        wine = self.wine
        running = wine.unix_path("C:\\Running\\tallowin.exe")
        os.makedirs(os.path.dirname(running))
        with zipfile.ZipFile(road.PAYLOAD_ZIP) as z, open(running, "wb") as out:
            out.write(z.read("tallowin.exe"))
        copy = wine.start(running)
        is_running = lambda: any(p["path"].lower() == "c:\\running\\tallowin.exe" for p in road.processes(wine))
        self.assertTrue(eventually(is_running, 30), "the copy did not start")

        installer = road.Installer(self, wine)
        installer.install()
        main_program = wine.unix_path(road.DEFAULT_DIR + "\\tallowin.exe")
        # Watch the copy and the new main program: the copy must be gone before the file appears.
        while installer.process.poll() is None and not os.path.exists(main_program):
            if not is_running():
                break
            time.sleep(0.2)
        self.assertFalse(os.path.exists(main_program), "the files were written while the copy still ran")
        self.assertTrue(eventually(lambda: not is_running(), 5))
        self.assertEqual(installer.wait_exit(), 0)
        self.assertTrue(os.path.exists(main_program))
        self.assertFalse(is_running())
        copy.wait(timeout=30)

    def test_a_file_in_the_way_of_the_directory_ends_with_its_box(self):
        wine = self.wine
        open(wine.unix_path("C:\\Blocked"), "wb").close()
        installer = road.Installer(self, wine)
        installer.type_path("C:\\Blocked\\Tallowin")
        self.install_ends_with_box(installer, "创建安装目录！", "blocked")
        self.assertTrue(os.path.isfile(wine.unix_path("C:\\Blocked")))

    def test_a_payload_that_miscounts_its_entries_is_not_extracted_at_all(self):
        wine = self.wine
        program = os.path.join(wine.dir, "TallowinSetup.exe")
        payloads.miscounted(INSTALLER, road.PAYLOAD_ZIP, program)
        installer = road.Installer(self, wine, program=program)
        self.install_ends_with_box(installer, "释放安装文件失败！请使用精简版安装！QQ群：61937508", "miscounted")
        self.assertEqual(road.files_under(wine.unix_path(road.DEFAULT_DIR)), {})
        self.assertFalse(os.path.exists(wine.unix_path(road.DESKTOP + "\\Tallowin.lnk")))


if __name__ == "__main__":
    unittest.main()
