#!/usr/bin/python3
"""Writes the double's table of code page 936: every two-byte character and its UTF-16 unit, so
that the double converts paths as the system does without a conversion library of its own.

usage: make_code_page_936.py OUTPUT.cpp"""
import sys


def main():
    pairs = []
    for lead in range(0x81, 0xFF):
        for trail in range(0x40, 0xFF):
            if trail == 0x7F:
                continue
            try:
                text = bytes([lead, trail]).decode("gbk")
            except UnicodeDecodeError:
                continue
            if len(text) == 1 and ord(text) <= 0xFFFF:
                pairs.append(((lead << 8) | trail, ord(text)))
    lines = ["// Made by tests/double/make_code_page_936.py: code page 936's two-byte characters.",
             "#include <cstddef>", "#include <cstdint>", "", "namespace fake {", "",
             "extern const std::uint16_t kCodePage936[][2] = {"]
    row = []
    for code, unit in pairs:
        row.append("{0x%04X,0x%04X}" % (code, unit))
        if len(row) == 8:
            lines.append("    " + ",".join(row) + ",")
            row = []
    if row:
        lines.append("    " + ",".join(row) + ",")
    lines += ["};", "extern const std::size_t kCodePage936Count = %d;" % len(pairs), "", "}  // namespace fake", ""]
    open(sys.argv[1], "w").write("\n".join(lines))


if __name__ == "__main__":
    main()
