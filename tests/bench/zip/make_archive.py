#!/usr/bin/python3
"""Makes the extraction benchmark's archive: about 50 MB of mixed entries, the same bytes on every
run (a seeded generator, fixed times, one zlib).

usage: make_archive.py OUT.zip

  text/      32 large text files: words of a Zipf-like vocabulary in lines, deflated
  media/     24 files of random bytes (1 MiB each): as a packer finds already-compressed data,
             half stored and half deflated (which then holds stored blocks)
  small/     6,000 files of 200 B to 6 KB in 60 folders: mostly text, some binary, deflated
"""
import itertools
import os
import random
import sys
import zipfile

STAMP = (2024, 3, 9, 10, 30, 0)


def vocabulary(rng, size=4000):
    letters = "abcdefghijklmnopqrstuvwxyz"
    words = sorted({"".join(rng.choices(letters, k=rng.randint(2, 10))) for _ in range(size)})
    weights = list(itertools.accumulate(1.0 / (rank + 1) for rank in range(len(words))))
    return words, weights


def text(rng, words, cum_weights, size):
    out = []
    length = 0
    while length < size:
        line = " ".join(rng.choices(words, cum_weights=cum_weights, k=rng.randint(4, 16))) + "\n"
        out.append(line)
        length += len(line)
    return "".join(out).encode("ascii")[:size]


def add(z, name, data, method):
    info = zipfile.ZipInfo(name, STAMP)
    info.compress_type = method
    info.external_attr = 0o644 << 16
    info.create_system = 3
    z.writestr(info, data, compress_type=method, compresslevel=6)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    rng = random.Random(20240309)
    words, weights = vocabulary(rng)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    tmp = out + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for i in range(32):
            add(z, "text/chapter-%02d.txt" % i, text(rng, words, weights, rng.randint(1_000_000, 1_800_000)),
                zipfile.ZIP_DEFLATED)
        for i in range(24):
            method = zipfile.ZIP_STORED if i % 2 == 0 else zipfile.ZIP_DEFLATED
            add(z, "media/clip-%02d.bin" % i, rng.randbytes(1 << 20), method)
        for i in range(6000):
            folder = "small/group-%02d/" % (i % 60)
            size = rng.randint(200, 6000)
            if i % 5 == 4:
                add(z, folder + "blob-%04d.dat" % i, rng.randbytes(size), zipfile.ZIP_DEFLATED)
            else:
                add(z, folder + "note-%04d.txt" % i, text(rng, words, weights, size), zipfile.ZIP_DEFLATED)
    os.replace(tmp, out)
    print("make_archive: %s, %.1f MB" % (out, os.path.getsize(out) / 1e6))


if __name__ == "__main__":
    main()
