"""The install road as a user walks it, and what it leaves behind: the installed files, the
uninstall entry, the shortcuts, the browser's start page, the payload copy and the processes.

Acting is done with real clicks and keys; the registry is read with Wine's own reg.exe, the
shortcuts with lnkinfo, files straight from the prefix's drive C."""
import os
import re
import subprocess
import time
import zipfile

import dialogs
import layout
from e2e_config import INSTALLER, PROBE, eventually

PAYLOAD_ZIP = os.environ["TALLOWIN_PAYLOAD_ZIP"]
SAMPLE_PAYLOAD = os.environ.get("TALLOWIN_SAMPLE_PAYLOAD") == "1"
SETTINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "installer", "settings.h")

UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KVtallowin"
START_PAGE_KEY = "HKCU\\Software\\Microsoft\\Internet Explorer\\Main"
DEFAULT_DIR = "C:\\Program Files\\Tallowin"
TEMP = "C:\\users\\tester\\Temp"
DESKTOP = "C:\\users\\tester\\Desktop"
START_MENU = "C:\\users\\tester\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"


def setting(name):
    """One of the maker's addresses as the installer's settings hold it."""
    text = open(SETTINGS, encoding="utf-8").read()
    return re.search(r'%s = "([^"]*)"' % name, text).group(1)


def payload_entries():
    """Every file of the payload that the installer carries: name (with "/") -> bytes."""
    with zipfile.ZipFile(PAYLOAD_ZIP) as z:
        return {i.filename: z.read(i) for i in z.infolist() if not i.filename.endswith("/")}


def files_under(unix_dir):
    """Every file below a folder: relative name (with "/") -> bytes."""
    found = {}
    for folder, _, names in os.walk(unix_dir):
        for name in names:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, unix_dir).replace(os.sep, "/")] = open(path, "rb").read()
    return found


class Installer:
    """One run of the installer in a Wine session, driven as a user drives it."""

    def __init__(self, test, wine, program=INSTALLER):
        """program: the installer's file, when a test runs it from another place or name."""
        self.test, self.wine = test, wine
        self.process = wine.start(program)
        self.window = dialogs.wait_for_window(wine)
        test.assertNotIn("error", self.window)

    def click(self, name):
        self.wine.click(*layout.centre(self.window, name))

    def type_path(self, path):
        """Replaces the path box's content by typing, as a user does."""
        self.test.assertTrue(dialogs.replace_path_box(self.wine, self.window, path),
                             dialogs.path_box_text(self.wine))

    def install(self):
        """Next on page 1, the agreement accepted, the install button: answers the moment of the
        click on the install button."""
        self.click("按钮EX3")
        self.test.assertTrue(eventually(lambda: any(
            b["multiline"] and b["visible"] for b in self.wine.probe(PROBE, "edit-texts").get("boxes", []))))
        self.click("单选框EX1")
        # The pointer rests on the button before the moment is taken, so that the moment is the
        # click's own.
        self.wine.xdotool("mousemove", *map(str, layout.centre(self.window, "按钮EX1")))
        time.sleep(0.5)
        started = time.time()
        self.wine.xdotool("click", "1")
        return started

    def wait_exit(self, timeout=120):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None


def reg_values(wine, key):
    """The values of a registry key as Wine's reg.exe exports them: name -> text or number; None
    when the key does not exist."""
    target = "C:\\reg-export.reg"
    unix = wine.unix_path(target)
    if os.path.exists(unix):
        os.unlink(unix)
    code, _, _ = wine.run("reg", "export", key, target, "/y")
    if code != 0 or not os.path.exists(unix):
        return None
    values = {}
    for line in open(unix, "rb").read().decode("utf-16").splitlines():
        m = re.match(r'^"((?:[^"\\]|\\.)*)"=(.*)$', line)
        if not m:
            continue
        name, data = m.group(1), m.group(2)
        if data.startswith("dword:"):
            values[name] = int(data[6:], 16)
        elif data.startswith('"'):
            values[name] = re.sub(r"\\(.)", r"\1", data[1:-1])
        else:
            values[name] = data
    return values


def reg_add(wine, key, name, data, kind="REG_SZ"):
    code, out, err = wine.run("reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f")
    assert code == 0, (out, err)


def shortcut(unix_path):
    """(the link's local target path, its show command) of a shell link file: the path as lnkinfo
    reads it, the show command from the link's header, which this lnkinfo does not print."""
    out = subprocess.run(["lnkinfo", "-c", "windows-936", unix_path], capture_output=True, text=True,
                         check=True).stdout
    found = re.search(r"^\s*Local path\s*:\s*(.*)$", out, re.M)
    header = open(unix_path, "rb").read(0x40)
    return (found.group(1).strip() if found else None), int.from_bytes(header[0x3C:0x40], "little")


def processes(wine):
    return wine.probe(PROBE, "processes").get("processes", [])


def payload_copies(wine):
    """The payload copies in the temp folder: 16 letters and ".zip"."""
    temp = wine.unix_path(TEMP)
    return [n for n in os.listdir(temp) if re.fullmatch(r"[A-Za-z]{16}\.zip", n)] if os.path.isdir(temp) else []
