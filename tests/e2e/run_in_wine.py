#!/usr/bin/python3
"""Runs one Windows test program in a throwaway Wine session and exits with its exit code.

usage: run_in_wine.py PROGRAM [ARGS...]"""
import os
import sys

from wine_session import WineSession

WORK = os.environ["TALLOWIN_E2E_WORK"]


def main():
    program, args = sys.argv[1], sys.argv[2:]
    # No window manager: what these tests check of activation and focus is the program's own
    # doing, and a window manager would step in where the program fails.
    with WineSession(WORK, os.path.splitext(os.path.basename(program))[0], window_manager=False) as wine:
        shots = os.environ.get("TALLOWIN_SHOTS")
        if shots:
            # Wine's drive Z: is the Unix root.
            os.makedirs(shots, exist_ok=True)
            wine.env["TALLOWIN_SHOTS"] = "Z:" + os.path.abspath(shots).replace("/", "\\")
        code, out, err = wine.run(program, *args, timeout=540)
        sys.stdout.write(out)
        sys.stderr.write(err)
        return 1 if code is None else code


if __name__ == "__main__":
    sys.exit(main())
