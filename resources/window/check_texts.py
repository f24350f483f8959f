#!/usr/bin/python3
"""Checks the installer's window texts before they are packed.

The installer shows these texts in code page 936 (GBK), and the window code
reserves exact byte counts for them, so a changed word must keep the totals.
The files stay UTF-8 (no BOM) with CR LF line breaks in the repository.

Usage: check_texts.py [DIR]   (DIR defaults to the folder of this script)
"""
import os
import sys

# name: (GBK bytes, line count, must the file end with CR LF?)
EXPECTED = {
    "signature.txt": (218, 4, False),
    "agreement.txt": (1600, 30, True),
    "speed_template.txt": (41, 2, False),
}
# Widest line (in GBK bytes) that still fits its box without much wrapping.
MAX_LINE = {"signature.txt": 60, "agreement.txt": 64}


def check(path, gbk_size, lines, ends_crlf):
    name = os.path.basename(path)
    raw = open(path, "rb").read()
    if raw.startswith(b"\xef\xbb\xbf"):
        return ["%s: starts with a UTF-8 BOM" % name]
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        return ["%s: not valid UTF-8 (%s)" % (name, e)]
    try:
        gbk = text.encode("gbk")
    except UnicodeEncodeError as e:
        return ["%s: has characters GBK cannot hold (%s)" % (name, e)]
    errors = []
    if len(gbk) != gbk_size:
        errors.append("%s: %d bytes in GBK, expected %d" % (name, len(gbk), gbk_size))
    # Every line break must be CR LF: no bare CR, no bare LF.
    if text.replace("\r\n", "").count("\r") or text.replace("\r\n", "").count("\n"):
        errors.append("%s: has a line break that is not CR LF" % name)
    parts = text.split("\r\n")
    if len(parts) != lines:
        errors.append("%s: %d lines, expected %d" % (name, len(parts), lines))
    if text.endswith("\r\n") != ends_crlf:
        errors.append("%s: %s end with CR LF" % (name, "must" if ends_crlf else "must not"))
    widest = MAX_LINE.get(name)
    for n, line in enumerate(parts, 1):
        if widest and len(line.encode("gbk")) > widest:
            errors.append("%s: line %d is %d bytes wide (max %d)"
                          % (name, n, len(line.encode("gbk")), widest))
    return errors


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    errors = []
    for name, want in sorted(EXPECTED.items()):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            errors.append("%s: missing" % path)
            continue
        errors += check(path, *want)
    # The batch template must keep its exact wording, blanks and quotes.
    template = os.path.join(folder, "speed_template.txt")
    if os.path.isfile(template):
        want = 'Rd /s /q "根目录"\r\nDel /f /q "执行文件名"'
        if open(template, "rb").read().decode("utf-8", "replace") != want:
            errors.append("speed_template.txt: text differs from the batch template")
    for e in errors:
        print("check_texts: " + e, file=sys.stderr)
    if errors:
        return 1
    print("check_texts: all %d texts OK" % len(EXPECTED))
    return 0


if __name__ == "__main__":
    sys.exit(main())
