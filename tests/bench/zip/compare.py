#!/usr/bin/python3
"""Times the installer's extractor against Info-ZIP's unzip on the benchmark archive, side by
side in one run, and prints the ratio (ours / unzip: below 1 means ours is faster).

usage: compare.py [--tool PATH] [--work DIR] [--rounds N]

  --tool    the native build's tallowin_unzip (default build/native/tools/tallowin_unzip)
  --work    where the archive is kept and extracted, one disk for both (default build/bench/zip)
  --rounds  extractions of each program, alternating, the first of each not counted (default 7)

The archive is made by make_archive.py beside this script when it is missing or older than the
maker. Both programs extract into fresh directories under --work, overwriting nothing; the
directories are removed outside the timed part. The two results are compared file by file once,
so that a fast but wrong extraction cannot pass."""
import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))


def make_archive(work):
    archive = os.path.join(work, "mixed.zip")
    maker = os.path.join(HERE, "make_archive.py")
    if not os.path.exists(archive) or os.path.getmtime(archive) < os.path.getmtime(maker):
        subprocess.run([sys.executable, maker, archive], check=True)
    return archive


def timed(command, target):
    if os.path.exists(target):
        shutil.rmtree(target)
    os.makedirs(target)
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    spent = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit("compare: %s failed (%d): %s" % (command[0], result.returncode, result.stderr.decode(errors="replace")))
    return spent


def same_trees(a, b):
    """True when both trees hold the same files with the same bytes."""
    for folder, dirs, files in os.walk(a):
        other = os.path.join(b, os.path.relpath(folder, a))
        if sorted(os.listdir(other)) != sorted(dirs + files):
            return False
        match, mismatch, errors = filecmp.cmpfiles(folder, other, files, shallow=False)
        if mismatch or errors:
            return False
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", default=os.path.join(ROOT, "build", "native", "tools", "tallowin_unzip"))
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "bench", "zip"))
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()
    unzip = shutil.which("unzip")
    if not unzip:
        sys.exit("compare: Info-ZIP unzip is not installed (scripts/setup installs it)")
    if not os.access(args.tool, os.X_OK):
        sys.exit("compare: %s is missing: build the native build first" % args.tool)

    os.makedirs(args.work, exist_ok=True)
    archive = make_archive(args.work)
    ours_dir = os.path.join(args.work, "out-ours")
    theirs_dir = os.path.join(args.work, "out-unzip")
    ours_cmd = [args.tool, archive, ours_dir]
    theirs_cmd = [unzip, "-o", "-qq", archive, "-d", theirs_dir]

    ours, theirs = [], []
    for round_ in range(args.rounds + 1):
        # Alternate which goes first, so that neither always finds the other's writes in flight.
        pair = [(ours, ours_cmd, ours_dir), (theirs, theirs_cmd, theirs_dir)]
        if round_ % 2:
            pair.reverse()
        for times, command, target in pair:
            spent = timed(command, target)
            if round_ > 0:
                times.append(spent)
    if not same_trees(theirs_dir, ours_dir):
        sys.exit("compare: the two extractions differ")
    shutil.rmtree(ours_dir)
    shutil.rmtree(theirs_dir)

    ours_s, theirs_s = statistics.median(ours), statistics.median(theirs)
    print("zip extraction of %s (%.1f MB), median of %d: ours %.3f s, unzip %.3f s, ratio %.2f" %
          (os.path.basename(archive), os.path.getsize(archive) / 1e6, args.rounds, ours_s, theirs_s,
           ours_s / theirs_s))


if __name__ == "__main__":
    main()
