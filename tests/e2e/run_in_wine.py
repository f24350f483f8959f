#!/usr/bin/python3
"""Runs one Windows test program in a throwaway Wine session and exits with its exit code.

usage: run_in_wine.py [--locale LOCALE] PROGRAM [ARGS...]

--locale: the Unix locale of the session (zh_CN.UTF-8 unless given), from which Wine takes the
system's ANSI and OEM code pages: C.UTF-8 gives a Western system (1252 and 437). The program
finds the locale it was started for in the variable TALLOWIN_LOCALE."""
import os
import sys

from wine_session import WineSession

WORK = os.environ["TALLOWIN_E2E_WORK"]
DEFAULT_LOCALE = "zh_CN.UTF-8"


def main():
    args = sys.argv[1:]
    locale = DEFAULT_LOCALE
    if args[:1] == ["--locale"]:
        locale, args = args[1], args[2:]
    program, args = args[0], args[1:]
    name = os.path.splitext(os.path.basename(program))[0]
    # No window manager: what these tests check of activation and focus is the program's own
    # doing, and a window manager would step in where the program fails.
    with WineSession(WORK, name, locale=locale, window_manager=False) as wine:
        wine.env["TALLOWIN_LOCALE"] = locale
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
