#!/usr/bin/python3
"""What the built sample payload says of itself, read from its raw headers: its 8 entries in
order, deflate for all but the directory, the UTF-8 flag and the NTFS times in both headers of
every entry, MS-DOS times and attributes; and that packing it again gives the same bytes.

usage: inspect_payload.py PAYLOAD.zip MAKE_PAYLOAD.py TALLOWIN_EXE UNINSTALL_EXE PLUGIN_EXE TEXT_DIR"""
import calendar
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

ARGS = sys.argv[1:]
NAMES = ["tallowin.exe", "Help.txt", "Instructions.txt", "Plugin/", "Plugin/TallowinHelper.exe",
         "Propaganda.ini", "uninstall.exe", "Update.txt"]
TICKS_PER_SECOND = 10_000_000


def extra_fields(data):
    fields = {}
    at = 0
    while at + 4 <= len(data):
        tag, size = struct.unpack_from("<HH", data, at)
        fields[tag] = data[at + 4:at + 4 + size]
        at += 4 + size
    assert at == len(data), "an extra field runs past its data"
    return fields


def ntfs_times(field):
    """The three FILETIMEs of attribute 1 of an NTFS field."""
    at = 4
    while at + 4 <= len(field):
        tag, size = struct.unpack_from("<HH", field, at)
        if tag == 1:
            assert size == 24, size
            return struct.unpack_from("<QQQ", field, at + 4)
        at += 4 + size
    return None


def dos_seconds(time, date):
    """Seconds since 1980-01-01 00:00 of an MS-DOS date and time, as a wall clock."""
    stamp = ((date >> 9) + 1980, (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2)
    return calendar.timegm(stamp + (0, 0, 0)) - calendar.timegm((1980, 1, 1, 0, 0, 0, 0, 0, 0))


def read_entries(blob):
    end = blob.rfind(b"PK\x05\x06")
    assert end == len(blob) - 22, "the end record must end the archive"
    _, _, _, count, total, cd_size, cd_offset, comment = struct.unpack_from("<IHHHHIIH", blob, end)
    assert count == total and comment == 0
    entries = []
    at = cd_offset
    for _ in range(total):
        (sig, made_by, needed, flags, method, time, date, crc, csize, usize, nlen, xlen, clen, _, internal,
         external, offset) = struct.unpack_from("<IHHHHHHIIIHHHHHII", blob, at)
        assert sig == 0x02014B50
        name = blob[at + 46:at + 46 + nlen]
        extra = blob[at + 46 + nlen:at + 46 + nlen + xlen]
        (lsig, lneeded, lflags, lmethod, ltime, ldate, lcrc, lcsize, lusize, lnlen, lxlen) = struct.unpack_from(
            "<IHHHHHIIIHH", blob, offset)
        assert lsig == 0x04034B50
        lname = blob[offset + 30:offset + 30 + lnlen]
        lextra = blob[offset + 30 + lnlen:offset + 30 + lnlen + lxlen]
        data = blob[offset + 30 + lnlen + lxlen:offset + 30 + lnlen + lxlen + csize]
        entries.append(dict(name=name, made_by=made_by, flags=flags, method=method, time=time, date=date, crc=crc,
                            csize=csize, usize=usize, external=external, extra=extra,
                            local=dict(name=lname, flags=lflags, method=lmethod, time=ltime, date=ldate, crc=lcrc,
                                       csize=lcsize, usize=lusize, extra=lextra),
                            data=data))
        at += 46 + nlen + xlen + clen
    assert at == cd_offset + cd_size
    return entries


class SamplePayload(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(ARGS[0], "rb") as f:
            cls.blob = f.read()
        cls.entries = read_entries(cls.blob)

    def test_entries_in_order_deflated_but_the_directory(self):
        self.assertEqual([e["name"].decode("utf-8") for e in self.entries], NAMES)
        for e in self.entries:
            want = 0 if e["name"].endswith(b"/") else 8
            self.assertEqual((e["method"], e["local"]["method"]), (want, want), e["name"])
            data = zlib.decompress(e["data"], -15) if want == 8 else e["data"]
            self.assertEqual((len(data), zlib.crc32(data)), (e["usize"], e["crc"]), e["name"])

    def test_both_headers_of_every_entry_flag_the_name_as_utf8(self):
        for e in self.entries:
            self.assertTrue(e["flags"] & 0x800, e["name"])
            self.assertTrue(e["local"]["flags"] & 0x800, e["name"])
            self.assertEqual(e["local"]["name"], e["name"])

    def test_dos_attributes_and_times(self):
        for e in self.entries:
            self.assertEqual(e["made_by"] >> 8, 0, "made on MS-DOS, so the attributes are MS-DOS ones")
            self.assertEqual(e["external"], 0x10 if e["name"].endswith(b"/") else 0x20, e["name"])
            self.assertEqual((e["local"]["time"], e["local"]["date"]), (e["time"], e["date"]), e["name"])
            self.assertNotEqual(e["date"], 0, e["name"])

    def test_both_headers_carry_the_ntfs_times_of_the_dos_time_in_china(self):
        for e in self.entries:
            for where, extra in (("central", e["extra"]), ("local", e["local"]["extra"])):
                fields = extra_fields(extra)
                self.assertIn(0x000A, fields, "%s header of %s" % (where, e["name"]))
                times = ntfs_times(fields[0x000A])
                self.assertIsNotNone(times, "%s header of %s" % (where, e["name"]))
                self.assertNotIn(0, times)
                # The NTFS times are UTC; the MS-DOS time is the same moment on a clock at UTC+8.
                since_1980 = (times[0] - 119_600_064_000_000_000) // TICKS_PER_SECOND
                self.assertEqual(since_1980 + 8 * 3600, dos_seconds(e["time"], e["date"]), e["name"])

    def test_packing_again_gives_the_same_bytes(self):
        maker, tallowin, uninstall, plugin, texts = ARGS[1:6]
        with tempfile.TemporaryDirectory() as tmp:
            again = os.path.join(tmp, "again.zip")
            subprocess.run([sys.executable, maker, again, tallowin, uninstall, plugin, texts], check=True)
            with open(again, "rb") as f:
                self.assertEqual(f.read(), self.blob)


if __name__ == "__main__":
    if len(ARGS) != 6:
        sys.exit(__doc__)
    unittest.main(argv=sys.argv[:1], verbosity=1)
