#!/usr/bin/python3
"""The running copies that the installer ends, and the one it never ends: itself.

Each case as state, action, expected state:
- The installer saved in the Downloads folder as "tallowin.exe", as a browser may name a download.
  Install. It does not end itself: it goes on to its end with exit code 0 and the application is
  installed and registered.
- Two copies of Tallowin running from two folders, and the installer as it ships. Install. Both
  copies are ended before the new files are written, and the installation ends with exit code 0
  with every file in place."""
import os
import shutil
import time
import unittest
import zipfile

import install_road as road
from e2e_config import INSTALLER, eventually, WORK
from wine_session import WineSession


class RunningCopiesTest(unittest.TestCase):
    def setUp(self):
        self.wine = WineSession(WORK, "running-copies").__enter__()
        self.addCleanup(self.wine.close)

    def assert_installed(self):
        installed = road.files_under(self.wine.unix_path(road.DEFAULT_DIR))
        for name, data in road.payload_entries().items():
            self.assertEqual(installed.get(name), data, name)
        self.assertIsNotNone(road.reg_values(self.wine, road.UNINSTALL_KEY), "no uninstall entry")

    def test_the_installer_named_as_the_application_never_ends_itself(self):
        wine = self.wine
        downloads = wine.unix_path("C:\\users\\tester\\Downloads")
        os.makedirs(downloads, exist_ok=True)
        named = os.path.join(downloads, "tallowin.exe")
        shutil.copy(INSTALLER, named)
        installer = road.Installer(self, wine, program=named)
        installer.install()
        self.assertEqual(installer.wait_exit(), 0)
        self.assert_installed()

    def test_every_running_copy_is_ended_before_the_files_are_written(self):
        wine = self.wine
        copies = []
        with zipfile.ZipFile(road.PAYLOAD_ZIP) as z:
            program = z.read("tallowin.exe")
        for folder in ("C:\\One", "C:\\Two"):
            path = wine.unix_path(folder + "\\tallowin.exe")
            os.makedirs(os.path.dirname(path))
            with open(path, "wb") as out:
                out.write(program)
            copies.append((folder + "\\tallowin.exe").lower())
            wine.start(path)
        running = lambda: [p for p in road.processes(wine) if p["path"].lower() in copies]
        self.assertTrue(eventually(lambda: len(running()) == 2, 30), "the copies did not start")

        installer = road.Installer(self, wine)
        installer.install()
        main_program = wine.unix_path(road.DEFAULT_DIR + "\\tallowin.exe")
        # The copies must be gone before the new main program appears.
        while installer.process.poll() is None and not os.path.exists(main_program):
            if not running():
                break
            time.sleep(0.2)
        self.assertFalse(os.path.exists(main_program), "the files were written while a copy still ran")
        self.assertEqual(installer.wait_exit(), 0)
        self.assertEqual(running(), [])
        self.assert_installed()


if __name__ == "__main__":
    unittest.main()
