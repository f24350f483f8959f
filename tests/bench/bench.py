#!/usr/bin/python3
"""The installer's benchmark: one table of figures, each time a ratio measured side by side in the
same run, so that a slower or faster machine moves both sides alike.

usage: bench.py BUILD_ROOT [--runs N] [--installs N]

- install: the wall time of a fresh installation under Wine, from the click on the install button
  to the installer's exit, against the floor that its own pauses set (10,300 ms of the sequence and
  the payload release's 500 ms);
- extraction: the installer's extractor (native build) against Info-ZIP's unzip on one 50 MB
  archive of mixed files, on the same disk, in turn (zip/compare.py);
- start: from the installer's start to its window shown, against a bare Win32 window program,
  both started the same way under the same Wine prefix, in turn;
- silence: the longest the window leaves a question unanswered during an installation of a 200 MB
  payload (the installer as it ships, made to carry a payload made here: the sample's entries and
  large files beside them), asked again and again by the probe (WM_NULL) from the window's showing
  to its end; Windows calls a window silent for 5 s not responding;
- size: the bytes of the 32-bit product outside its resources, with its resources beside it."""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from wine_session import WineSession  # noqa: E402

# The installation's own pauses: 300 ms before it, 100 progress points of 40 ms, five waits of a
# second and one after the closing sound, and the payload release's half second.
INSTALL_FLOOR_MS = 10300 + 500


def install_time(build, runs):
    """Median milliseconds of a fresh installation, click to exit, and its ratio to the floor."""
    os.environ.update({
        "TALLOWIN_INSTALLER": os.path.join(build, "x64", "TallowinSetup.exe"),
        "TALLOWIN_PROBE": os.path.join(build, "x64", "probe.exe"),
        "TALLOWIN_E2E_WORK": os.path.join(build, "bench"),
        "TALLOWIN_PAYLOAD_ZIP": os.path.join(build, "x64", "resources", "payload.zip"),
    })
    import unittest
    import install_road
    check = unittest.TestCase()
    spent = []
    for _ in range(runs):
        with WineSession(os.path.join(build, "bench"), "install") as wine:
            installer = install_road.Installer(check, wine)
            clicked = installer.install()
            if installer.wait_exit() != 0:
                raise RuntimeError("the installation did not end with exit code 0")
            spent.append((time.time() - clicked) * 1000.0)
    median = statistics.median(spent)
    return median, median / INSTALL_FLOOR_MS


def extraction(runs):
    """The extraction figures as zip/compare.py prints them: (ratio, its line)."""
    out = subprocess.run([sys.executable, os.path.join(HERE, "zip", "compare.py"), "--rounds", str(runs)],
                         capture_output=True, text=True, check=True).stdout.strip()
    return float(re.search(r"ratio ([0-9.]+)", out).group(1)), out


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


def large_install_silence(build, runs):
    """Median and worst of the longest unanswered question per installation of a 200 MB payload,
    with the worst run's answers that took 200 ms or more ([ms after the probe began, ms])."""
    import json
    import unittest
    import install_road
    import payloads
    work = os.path.join(build, "bench", "large")
    os.makedirs(work, exist_ok=True)
    payload = os.path.join(work, "payload-200MB.zip")
    maker = payloads.__file__
    if not os.path.exists(payload) or os.path.getmtime(payload) < os.path.getmtime(maker):
        payloads.large_payload(os.path.join(build, "x64", "resources", "payload.zip"), payload + ".tmp", 200)
        os.replace(payload + ".tmp", payload)
    program = os.path.join(work, "TallowinSetup-x64-200MB.exe")
    payloads.with_payload(os.path.join(os.path.dirname(build), "dist", "TallowinSetup-x64.exe"), payload, program)
    check = unittest.TestCase()
    found = []
    for _ in range(runs):
        with WineSession(os.path.join(build, "bench"), "silence") as wine:
            installer = install_road.Installer(check, wine, program=program)
            asking = wine.start(os.path.join(build, "x64", "probe.exe"), "answering", "600000")
            time.sleep(1)
            installer.install()
            if installer.wait_exit(timeout=600) != 0:
                raise RuntimeError("the installation of the large payload did not end with exit code 0")
            asking.wait(timeout=60)
            lines = [l for l in wine.output(asking)[0].splitlines() if l.startswith("{")]
            if not lines:
                raise RuntimeError("the probe did not answer: %s" % wine.output(asking)[1][-300:])
            answers = json.loads(lines[-1])
            found.append((answers["longest_ms"], answers["asked"], answers["slow"]))
    worst = max(found)
    return statistics.median(f[0] for f in found), worst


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
    parser.add_argument("--installs", type=int, default=3)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    rows = []
    spent, ratio = install_time(build, args.installs)
    rows.append(("install, click to exit / paced floor", "%.3f" % ratio,
                 "%.0f ms / %d ms (median of %d)" % (spent, INSTALL_FLOOR_MS, args.installs)))
    ratio, line = extraction(args.runs)
    rows.append(("extraction of 50 MB, ours / unzip -o -qq", "%.2f" % ratio, line.split(": ", 1)[-1]))
    ours, bare, ratio = window_start(build, args.runs)
    rows.append(("start to window shown / bare Win32 window", "%.2f" % ratio,
                 "%.0f ms / %.0f ms (medians of %d pairs)" % (ours, bare, args.runs)))
    median, (worst, asked, slow) = large_install_silence(build, args.installs)
    rows.append(("window silent at most, installing 200 MB", "%.0f ms" % median,
                 "median of %d installations; worst %.0f ms of %d questions, answers of 200 ms or more "
                 "(ms after the first question, ms): %s" % (args.installs, worst, asked, slow or "none")))
    code, resources = product_bytes(build)
    rows.append(("i686 product outside resources", "%d KB" % (code // 1024),
                 "%d bytes; resources %d bytes" % (code, resources)))
    width = max(len(r[0]) for r in rows)
    print("%-*s  %-10s  %s" % (width, "figure", "value", "detail"))
    for name, value, detail in rows:
        print("%-*s  %-10s  %s" % (width, name, value, detail))


if __name__ == "__main__":
    main()
