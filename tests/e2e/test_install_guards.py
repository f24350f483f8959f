#!/usr/bin/python3
"""What stands in the installation's way.

Each case as state, action, expected state:
- A copy of Tallowin runs from C:\\Running\\tallowin.exe. Install. It is ended before the new
  files are written, and the installation goes on to its end with exit code 0.
- A file C:\\Blocked stands where the install directory's parent should be, and the path box says
  C:\\Blocked\\Tallowin. Install. The box "创建安装目录！" (title "错误") comes, is answered with
  Enter, and the installer ends with exit code 0 without writing an uninstall entry."""
import os
import shutil
import time
import unittest
import zipfile

import dialogs
import install_road as road
from e2e_config import PROBE, SHOTS, WORK, eventually
from wine_session import WineSession


class InstallGuardsTest(unittest.TestCase):
    def setUp(self):
        self.wine = WineSession(WORK, "install-guards").__enter__()
        self.addCleanup(self.wine.close)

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
        installer.install()
        box = dialogs.wait_box(wine, "错误", timeout=60)
        self.assertEqual(box.get("text"), "创建安装目录！")
        wine.screenshot(os.path.join(SHOTS, "install-blocked.png"))
        wine.xdotool("key", "Return")
        self.assertEqual(installer.wait_exit(), 0)
        self.assertIsNone(road.reg_values(wine, road.UNINSTALL_KEY))
        self.assertTrue(os.path.isfile(wine.unix_path("C:\\Blocked")))


if __name__ == "__main__":
    unittest.main()
