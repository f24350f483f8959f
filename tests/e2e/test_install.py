#!/usr/bin/python3
"""A whole installation, as a user makes it, and what it leaves behind.

Each case as state, action, expected state:
- A fresh Windows user, nothing installed. Pages 1 and 2 walked with clicks, the install button
  pressed. Page 3 shows mid-way with a partly filled bar and ends full; the sample Tallowin's window
  appears; the installer ends with exit code 0; the install directory holds the payload's files
  byte for byte; the uninstall entry holds its values; the desktop and Start Menu shortcuts point at
  the installed programs; the browser's start page is the maker's; the payload copy stays in the
  temp folder.
- The same, with the window's close button pressed and Alt+F4 given while the sequence runs: the
  installation goes on to its end, and the installer ends with 0 as always."""
import os
import re
import time
import unittest

import install_road as road
import layout
import screen
from e2e_config import PROBE, SHOTS, WORK, eventually
from wine_session import WineSession


def bar_fill(image, window):
    """How much of the progress bar is filled, 0 to 1: the share of its middle row that shows the
    fill's green-to-yellow rather than the dark track."""
    left, top, width, height = layout.screen_rect(window, "进度条EX1")
    y = top + height // 2
    filled = 0
    for x in range(left + 2, left + width - 2):
        r, g, b = image.getpixel((x, y))
        filled += g > 120 and g > b + 60
    return filled / float(width - 4)


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.wine = WineSession(WORK, "install").__enter__()
        self.addCleanup(self.wine.close)

    def shot(self, name):
        return screen.load(self.wine.screenshot(os.path.join(SHOTS, "install-%s.png" % name)))

    def assert_installed(self, directory, app_path):
        wine = self.wine
        installed = road.files_under(wine.unix_path(directory))
        for name, data in road.payload_entries().items():
            self.assertIn(name, installed)
            self.assertEqual(installed[name], data, name)

        entry = road.reg_values(wine, road.UNINSTALL_KEY)
        self.assertIsNotNone(entry, "no uninstall entry")
        forum = road.setting("forumAddress")
        self.assertEqual(entry["DisplayIcon"], directory + "\\tallowin.exe,-0")
        self.assertEqual(entry["DisplayName"], "Tallowin")
        self.assertEqual(entry["AppPath"], app_path)
        self.assertEqual(entry["UninstallString"], '"%s\\uninstall.exe"' % directory)
        self.assertEqual(entry["DisplayVersion"], "4.0.5.5")
        self.assertEqual(entry["Publisher"], "Corvane网络工作室")
        self.assertEqual(entry["URLInfoAbout"], forum)
        self.assertEqual(entry["HelpLink"], forum)
        self.assertEqual(entry["URLUpdateInfo"], road.setting("updatePageAddress"))
        # Wine's scripting runtime answers no folder size: the entry says 0 KiB then.
        self.assertIsInstance(entry["EstimatedSize"], int)
        self.assertEqual(entry["MajorVersion"], 4)
        self.assertEqual(entry["MinorVersion"], 0)
        return entry

    def assert_linked(self, directory):
        for link, target in ((road.DESKTOP + "\\Tallowin.lnk", "tallowin.exe"),
                             (road.START_MENU + "\\Corvane软件\\Tallowin\\Tallowin.lnk", "tallowin.exe"),
                             (road.START_MENU + "\\Corvane软件\\Tallowin\\卸载Tallowin.lnk", "uninstall.exe")):
            path = self.wine.unix_path(link)
            self.assertTrue(os.path.exists(path), link)
            self.assertEqual(road.shortcut(path), (directory + "\\" + target, 5), link)  # SW_SHOW

    def test_a_fresh_install_lands_registers_links_and_launches(self):
        wine = self.wine
        installer = road.Installer(self, wine)
        installer.install()

        fills, last = [], None
        while installer.process.poll() is None:
            image = self.shot("page3-%02d" % len(fills))
            fills.append(bar_fill(image, installer.window))
            last = image
            time.sleep(0.3)
        self.assertEqual(installer.wait_exit(), 0)
        self.assertTrue(any(0.05 < f < 0.95 for f in fills), "never seen part-filled: %s" % fills)
        self.assertGreater(max(fills), 0.97, "never seen full: %s" % fills)
        self.assertLess(min(fills), 0.3, "the start was not seen: %s" % fills)

        # The installed application was launched: its window is up.
        if road.SAMPLE_PAYLOAD:
            self.assertTrue(eventually(lambda: any(
                w["class"] == "TallowinSample" for w in wine.probe(PROBE, "windows").get("windows", [])), 20))
            self.shot("launched")

        directory = road.DEFAULT_DIR
        entry = self.assert_installed(directory, directory + "\\")  # created, so registered with its backslash
        self.assertRegex(entry["InstallDate"], r"^\d{4}年\d{1,2}月\d{1,2}日(\d{1,2}时(\d{1,2}分(\d{1,2}秒)?)?)?$")
        self.assert_linked(directory)
        self.assertEqual(road.reg_values(wine, road.START_PAGE_KEY)["Start Page"], road.setting("homePageAddress"))
        copies = road.payload_copies(wine)
        self.assertEqual(len(copies), 1, copies)
        with open(road.PAYLOAD_ZIP, "rb") as f:
            self.assertEqual(open(os.path.join(wine.unix_path(road.TEMP), copies[0]), "rb").read(), f.read())

    def test_closing_the_window_during_the_installation_does_not_stop_it(self):
        wine = self.wine
        installer = road.Installer(self, wine)
        installer.install()
        time.sleep(3)
        self.assertIsNone(installer.process.poll())
        wine.click(*layout.caption_button(installer.window, "close"))
        time.sleep(1)
        wine.xdotool("key", "alt+F4")
        time.sleep(1)
        self.assertIsNone(installer.process.poll(), "the installer ended when asked to close")
        self.shot("closing-refused")
        self.assertEqual(installer.wait_exit(), 0)
        self.assert_installed(road.DEFAULT_DIR, road.DEFAULT_DIR + "\\")
        self.assert_linked(road.DEFAULT_DIR)


if __name__ == "__main__":
    unittest.main()
