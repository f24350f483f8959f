#!/usr/bin/python3
"""The installer's benchmark: one table of figures, each time a ratio measured side by side in the
same run, so that a slower or faster machine moves both sides alike.

usage: bench.py BUILD_ROOT [--runs N]

- start: from the installer's start to its window shown, against a bare Win32 window program,
  both started the same way under the same Wine prefix, in turn;
- size: the bytes of the 32-bit product outside its resources, with its resources beside it."""
import argparse
import os
import re
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from wine_session import WineSession  # noqa: E402


def window_start(build, runs):
    """Median milliseconds to the window for the installer and the bare window, and their ratio
    taken pair by pair."""
    timer = os.path.join(build, "x64", "launch_timer.exe")
    # The installer as it ships, stripped: the build's own file carries megabytes of debugging
    # information, which Wine reads in as it loads the program.
    installer = os.path.join(os.path.dirname(build), "dist", "TallowinSetup-x64.exe")
    bare = os.path.join(build, "x64", "bare_window.exe")
    ours, theirs, ratios = [], [], []
    with WineSession(os.path.join(build, "bench"), "start") as wine:
        def once(cls, exe):
            code, out, err = wine.run(timer, cls, exe, timeout=120)
            found = re.search(r'"milliseconds": ([0-9.]+)', out)
            if not found:
                raise RuntimeError("launch_timer: %s %s" % (out.strip(), err.strip()[-300:]))
            return float(found.group(1))
        once("TallowinSetupWindow", installer)  # warm-up: Wine's own first-start costs
        once("BareWindow", bare)
        for _ in range(runs):
            a = once("TallowinSetupWindow", installer)
            b = once("BareWindow", bare)
            ours.append(a)
            theirs.append(b)
            ratios.append(a / b)
    return statistics.median(ours), statistics.median(theirs), statistics.median(ratios)


def product_bytes(build):
    """(bytes outside .rsrc, bytes of .rsrc) of the 32-bit product as linked and stripped."""
    exe = os.path.join(os.path.dirname(build), "dist", "TallowinSetup.exe")
    headers = subprocess.run(["i686-w64-mingw32-objdump", "-h", exe], capture_output=True, text=True,
                             check=True).stdout
    code = resources = 0
    for name, size in re.findall(r"^\s*\d+\s+(\S+)\s+([0-9a-f]{8})", headers, re.M):
        if name == ".rsrc":
            resources += int(size, 16)
        else:
            code += int(size, 16)
    return code, resources


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    rows = []
    ours, bare, ratio = window_start(build, args.runs)
    rows.append(("start to window shown / bare Win32 window", "%.2f" % ratio,
                 "%.0f ms / %.0f ms (medians of %d pairs)" % (ours, bare, args.runs)))
    code, resources = product_bytes(build)
    rows.append(("i686 product outside resources", "%d KB" % (code // 1024),
                 "%d bytes; resources %d bytes" % (code, resources)))
    width = max(len(r[0]) for r in rows)
    print("%-*s  %-10s  %s" % (width, "figure", "value", "detail"))
    for name, value, detail in rows:
        print("%-*s  %-10s  %s" % (width, name, value, detail))


if __name__ == "__main__":
    main()
