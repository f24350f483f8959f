#!/usr/bin/python3
"""Checks what the installer's file says of itself, for the build that this machine cannot run.

usage: inspect_exe.py EXE OBJDUMP PROCESSOR (x86 or AMD64)

- the file format: PE32 for x86, PE32+ for AMD64; the Windows GUI subsystem;
- it is large-address-aware: the 32-bit file too may use addresses above 2 GiB;
- it imports only DLLs that come with every Windows and that the system always loads from its own
  folder: nothing from the runtime libraries of the compiler, and nothing that a DLL planted
  beside the installer could stand in for (those are loaded at run time from the system folder);
- the embedded manifest asks for administrator rights and version 6 of the common controls;
- the file carries an icon."""
import re
import subprocess
import sys

ALLOWED_IMPORTS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
                   "oleaut32.dll", "msvcrt.dll"}


def main():
    exe, objdump, processor = sys.argv[1:4]
    headers = subprocess.run([objdump, "-p", exe], capture_output=True, text=True, check=True).stdout
    failures = []
    magic = re.search(r"^Magic\s+(\w+)", headers, re.M)
    want_magic = "010b" if processor == "x86" else "020b"
    if not magic or magic.group(1) != want_magic:
        failures.append("format: magic %s, want %s" % (magic and magic.group(1), want_magic))
    if not re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)", headers, re.M):
        failures.append("subsystem is not Windows GUI")
    characteristics = re.search(r"^Characteristics\s+0x([0-9a-fA-F]+)", headers, re.M)
    if not characteristics or not int(characteristics.group(1), 16) & 0x0020:  # IMAGE_FILE_LARGE_ADDRESS_AWARE
        failures.append("not large-address-aware")
    imports = {m.lower() for m in re.findall(r"DLL Name: (\S+)", headers)}
    extra = sorted(imports - ALLOWED_IMPORTS)
    if extra:
        failures.append("imports DLLs that a planted file could replace or that Windows lacks: %s" % extra)
    data = open(exe, "rb").read()
    if b'level="requireAdministrator"' not in data:
        failures.append("the manifest does not ask for administrator rights")
    if not re.search(rb'name="Microsoft\.Windows\.Common-Controls"\s+version="6\.0\.0\.0"', data):
        failures.append("the manifest does not ask for common controls 6")
    resources = subprocess.run([objdump.replace("objdump", "windres"), "-i", exe, "-O", "rc"], capture_output=True,
                               text=True, errors="replace").stdout
    if not re.search(r'Type: group icon\s+Name: "APPICON"', resources):
        failures.append("no icon resource")
    elif len(re.findall(r"^\d+ 3 /\* RT_ICON \*/", resources, re.M)) != 6:
        failures.append("the icon does not carry six images")
    print("imports: %s" % ", ".join(sorted(imports)))
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
