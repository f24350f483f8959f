#!/usr/bin/python3
"""Wraps a file into an embedded byte record for the installer's resources.

Record layout (all integers 32-bit little-endian):
    count  = 1
    length = number of bytes that follow
    bytes  = the file's contents

With --gbk-from-utf8 the input is read as UTF-8 text and stored as GBK
(code page 936) bytes, the form the installer uses at run time; this is how
the batch template is packed.

Usage: make_record.py [--gbk-from-utf8] IN OUT
"""
import argparse
import os
import struct
import sys


def main():
    ap = argparse.ArgumentParser(description="Wrap a file into an embedded byte record.")
    ap.add_argument("--gbk-from-utf8", action="store_true",
                    help="convert the input from UTF-8 text to GBK bytes first")
    ap.add_argument("input")
    ap.add_argument("output")
    args = ap.parse_args()

    try:
        with open(args.input, "rb") as f:
            data = f.read()
    except OSError as e:
        sys.exit("make_record: cannot read %s: %s" % (args.input, e))
    if args.gbk_from_utf8:
        if data.startswith(b"\xef\xbb\xbf"):
            sys.exit("make_record: %s starts with a UTF-8 BOM" % args.input)
        try:
            data = data.decode("utf-8").encode("gbk")
        except UnicodeError as e:
            sys.exit("make_record: cannot convert %s to GBK: %s" % (args.input, e))

    record = struct.pack("<II", 1, len(data)) + data
    out_dir = os.path.dirname(os.path.abspath(args.output))
    os.makedirs(out_dir, exist_ok=True)
    with open(args.output, "wb") as f:
        f.write(record)
    assert os.path.getsize(args.output) == 8 + len(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
