#!/usr/bin/python3
"""Runs the installer under Wine in a throwaway prefix and HOME.

With a display (DISPLAY set) the installer shows there and this waits until it ends. Without one
it runs on a virtual screen, saves a screenshot of it once the window is up, and closes it."""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from wine_session import WineSession  # noqa: E402


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    parser = argparse.ArgumentParser()
    parser.add_argument("installer")
    parser.add_argument("--shot", default=os.path.join(root, "out", "run.png"))
    args = parser.parse_args()
    display = os.environ.get("DISPLAY")
    with WineSession(os.path.join(root, "build", "run"), "run", display=display) as wine:
        installer = wine.start(args.installer)
        if display:
            print("run: the installer is on your display; it ends when you close it")
            code = installer.wait()
        else:
            probe = os.path.join(root, "build", "x64", "probe.exe")
            window = wine.probe(probe, "main-window", "60000") if os.path.exists(probe) else {}
            if "error" in window:
                print("run: the installer's window did not appear: %s" % window["error"])
            time.sleep(2)
            wine.screenshot(args.shot)
            print("run: screenshot of the window written to %s" % args.shot)
            # Closed as a user closes it (Alt+F4, which the window manager turns into a close of
            # the window that has the focus), so that the exit code is the installer's own.
            wine.xdotool("key", "alt+F4")
            try:
                code = installer.wait(timeout=60)
            except Exception:  # noqa: BLE001 - a hung installer is reported, not raised
                code = "none: it did not end within 60 s"

        print("run: exit code %s" % code)
        return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
