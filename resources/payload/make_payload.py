#!/usr/bin/python3
"""Packs the sample payload: a standard ZIP archive with the application's entries in the order
the installer's payload has them, all but the directory deflated, every name flagged as UTF-8,
MS-DOS times and attributes, and an NTFS extra field with the entry's times in both headers.

usage: make_payload.py OUT.zip TALLOWIN_EXE UNINSTALL_EXE PLUGIN_EXE TEXT_DIR
The text files are kept as UTF-8 in the repository and packed in code page 936, as the
application reads them.

The archive is written here rather than by Python's zipfile, which clears the UTF-8 flag of
every name that is plain ASCII and writes no NTFS times. Every field is fixed by the inputs, so
the archive is the same on every build."""
import calendar
import os
import struct
import sys
import zipfile
import zlib

# One fixed time for every entry: noon on 2026-01-01 in China (UTC+8), where the application is
# made. MS-DOS times are local times; the NTFS times are the same moment in UTC.
DOS_STAMP = (2026, 1, 1, 12, 0, 0)
UTC_STAMP = (2026, 1, 1, 4, 0, 0)

FLAG_UTF8 = 0x800
ATTR_DIRECTORY = 0x10
ATTR_ARCHIVE = 0x20
VERSION = 20  # 2.0: deflate and directories; made on MS-DOS (host 0), as its attributes are
NTFS_TAG = 0x000A


def dos_time(stamp):
    year, month, day, hour, minute, second = stamp
    return (hour << 11) | (minute << 5) | (second // 2), ((year - 1980) << 9) | (month << 5) | day


def filetime(stamp):
    """100 ns units since 1601-01-01 UTC."""
    return (calendar.timegm(stamp + (0, 0, 0)) + 11644473600) * 10_000_000


def ntfs_extra(stamp):
    """The NTFS extra field: 4 reserved bytes, then attribute 1 holding the modification, access
    and creation times."""
    t = filetime(stamp)
    body = struct.pack("<IHHQQQ", 0, 1, 24, t, t, t)
    return struct.pack("<HH", NTFS_TAG, len(body)) + body


def deflate(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    return packer.compress(data) + packer.flush()


def pack(entries):
    """entries: (name, bytes or None for a directory). Answers the archive's bytes."""
    body = bytearray()
    central = bytearray()
    time, date = dos_time(DOS_STAMP)
    extra = ntfs_extra(UTC_STAMP)
    for name, data in entries:
        is_dir = data is None
        data = b"" if is_dir else data
        raw_name = name.encode("utf-8")
        method = 0 if is_dir else 8
        packed = data if is_dir else deflate(data)
        crc = zlib.crc32(data)
        offset = len(body)
        body += struct.pack("<IHHHHHIIIHH", 0x04034B50, VERSION, FLAG_UTF8, method, time, date, crc,
                            len(packed), len(data), len(raw_name), len(extra))
        body += raw_name + extra + packed
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, VERSION, VERSION, FLAG_UTF8, method, time,
                               date, crc, len(packed), len(data), len(raw_name), len(extra), 0, 0, 0,
                               ATTR_DIRECTORY if is_dir else ATTR_ARCHIVE, offset)
        central += raw_name + extra
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), len(body), 0)
    return bytes(body + central + end)


def text_bytes(path):
    with open(path, encoding="utf-8") as f:
        return f.read().replace("\r\n", "\n").replace("\n", "\r\n").encode("gbk")


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    out, tallowin, uninstall, plugin, texts = sys.argv[1:]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    read = lambda p: open(p, "rb").read()
    entries = [
        ("tallowin.exe", read(tallowin)),
        ("Help.txt", text_bytes(os.path.join(texts, "Help.txt"))),
        ("Instructions.txt", text_bytes(os.path.join(texts, "Instructions.txt"))),
        ("Plugin/", None),
        ("Plugin/TallowinHelper.exe", read(plugin)),
        ("Propaganda.ini", text_bytes(os.path.join(texts, "Propaganda.ini"))),
        ("uninstall.exe", read(uninstall)),
        ("Update.txt", text_bytes(os.path.join(texts, "Update.txt"))),
    ]
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(pack(entries))
    # Read back by an independent reader before the archive takes its place.
    with zipfile.ZipFile(tmp) as z:
        infos = z.infolist()
        assert [i.filename for i in infos] == [n for n, _ in entries], [i.filename for i in infos]
        assert all(i.flag_bits & FLAG_UTF8 for i in infos)
        assert z.testzip() is None
        for (name, data), info in zip(entries, infos):
            assert z.read(info) == (data or b""), name
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
