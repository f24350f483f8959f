#!/usr/bin/python3
"""Packs the sample payload: a standard ZIP archive with the application's entries in the order
the installer's payload has them, all but the directory deflated, names flagged as UTF-8.

usage: make_payload.py OUT.zip TALLOWIN_EXE UNINSTALL_EXE PLUGIN_EXE TEXT_DIR
The text files are kept as UTF-8 in the repository and packed in code page 936, as the
application reads them."""
import os
import sys
import zipfile

# A fixed time for every entry, so that the archive is the same on every build.
STAMP = (2026, 1, 1, 12, 0, 0)


def entry(name, is_dir=False):
    info = zipfile.ZipInfo(name, STAMP)
    info.create_system = 0  # MS-DOS attributes
    info.external_attr = 0x10 if is_dir else 0x20  # directory / archive
    info.flag_bits |= 0x800  # names are UTF-8
    info.compress_type = zipfile.ZIP_STORED if is_dir else zipfile.ZIP_DEFLATED
    return info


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
    with zipfile.ZipFile(tmp, "w") as z:
        for name, data in entries:
            z.writestr(entry(name, data is None), b"" if data is None else data)
    os.replace(tmp, out)
    with zipfile.ZipFile(out) as z:
        names = z.namelist()
        assert names == [n for n, _ in entries], names
        assert z.testzip() is None


if __name__ == "__main__":
    main()
