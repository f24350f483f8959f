"""Answering the installer's message boxes and its folder dialog as a user does: keys and clicks
from xdotool, and the probe only to read what shows (a box's text and buttons, the folder that the
dialog's tree has selected, which window is active and which has the focus)."""
import re

import layout
from e2e_config import PROBE, eventually

FOLDER_DIALOG_TITLE = "请选择Tallowin的安装目录"


def wait_box(wine, title, timeout=20.0):
    """The probe's reading of the box titled `title` once it is up and in the foreground, where
    keys reach it; {"error": ...} when it does not come."""
    return eventually(lambda: (lambda b: b if b.get("foreground") else None)(
        wine.probe(PROBE, "dialog", title, "2000")), timeout) or wine.probe(PROBE, "dialog", title, "0")


def gone(wine, title, timeout=20.0):
    """True once no box of that title shows any more."""
    return bool(eventually(lambda: "error" in wine.probe(PROBE, "dialog", title, "0"), timeout))


def click_button(wine, box, text):
    """A real click in the middle of the box's button of that text."""
    button = [b for b in box["buttons"] if b["text"] == text]
    assert button, "no button %r in %r" % (text, box["buttons"])
    r = button[0]["rect"]
    wine.click(r["left"] + r["width"] // 2, r["top"] + r["height"] // 2)


def answer_box(wine, title, key=None, button=None):
    """Answers the box titled `title` with a key (Return, Escape...) or a click on a button, and
    waits for it to close; answers the box as the probe read it before."""
    box = wait_box(wine, title)
    assert "error" not in box, box
    if key:
        wine.xdotool("key", key)
    else:
        click_button(wine, box, button)
    assert gone(wine, title), "the box %r is still up" % title
    return box


def focus(wine):
    return wine.probe(PROBE, "focus")


def wait_for_window(wine, timeout=60.0):
    """The probe's reading of the installer's window once it is up with its path box shown in its
    place: the box's own window is placed just after the main window shows, and on a busy machine
    a click or a reading in between would find the window without it."""
    window = wine.probe(PROBE, "main-window", str(int(timeout * 1000)))
    if "error" in window:
        return window
    left, top, _, _ = layout.screen_rect(window, "路径选择")

    def placed():
        boxes = wine.probe(PROBE, "edit-texts").get("boxes", [])
        return any(not b["multiline"] and b["visible"] and (b["left"], b["top"]) == (left, top) for b in boxes)
    eventually(placed, 20)
    return window


def path_box_text(wine):
    """What the path box holds, as the probe reads it; None when it is not found."""
    boxes = wine.probe(PROBE, "edit-texts").get("boxes", [])
    return next((b["text"] for b in boxes if not b["multiline"]), None)


def replace_path_box(wine, window, text=""):
    """Clicks into the path box and replaces what it holds by `text` as a user does: select all,
    delete, type. Answers whether the box then holds exactly that."""
    wine.click(*layout.centre(window, "路径选择"))
    wait_for_focus(wine, "path-box")  # the caret is there before a user types
    wine.xdotool("key", "ctrl+a")
    wine.xdotool("key", "BackSpace")
    if text:
        wine.xdotool("type", "--delay", "30", text)
    return bool(eventually(lambda: path_box_text(wine) == text))


def assert_focus_back_on_the_window(test, wine, after=""):
    """Fails `test` unless the installer's window is the active and foreground window and has the
    keyboard focus itself (after a box or dialog that a click on the window opened)."""
    reading = wait_for_focus(wine, "main")
    for which in ("active", "foreground", "focus"):
        test.assertEqual(reading.get(which, {}).get("role"), "main", "%s: %s" % (after, reading))


def wait_for_focus(wine, role, timeout=10.0):
    """Waits until the installer has the activation and the keyboard focus where `role` says: the
    active and the foreground window are the main window, or the edit box `role`'s own window, and
    the focus is on the main window itself or in that box's edit control. Answers the last
    reading."""
    def back():
        f = focus(wine)
        seen = {w: (f.get(w, {}).get("role"), f.get(w, {}).get("part")) for w in ("active", "foreground", "focus")}
        if role == "main":
            want = {w: ("main", None) for w in seen}
        else:
            want = {"active": (role, "host"), "foreground": (role, "host"), "focus": (role, "edit")}
        return f if seen == want else None
    return eventually(back, timeout) or focus(wine)


# ---- the folder dialog ---------------------------------------------------------------------------

def folder_dialog(wine, timeout=20.0):
    """The probe's reading of the folder dialog once it is up, in the foreground, with the focus
    in its folder tree."""
    def up():
        d = wine.probe(PROBE, "folder-dialog", FOLDER_DIALOG_TITLE, "2000")
        return d if d.get("foreground") and d.get("tree_focused") else None
    return eventually(up, timeout) or wine.probe(PROBE, "folder-dialog", FOLDER_DIALOG_TITLE, "0")


def _press(wine, key, before, settle=1.5):
    """Presses a key in the folder tree and answers the tree's reading once it has changed, or the
    same reading when the key changed nothing within `settle` seconds (the end of a list)."""
    wine.xdotool("key", key)
    keys = ("selected", "depth", "expanded")
    changed = eventually(lambda: (lambda d: d if any(d.get(k) != before.get(k) for k in keys) else None)(
        wine.probe(PROBE, "folder-dialog", FOLDER_DIALOG_TITLE, "0")), settle, 0.2)
    return changed or before


def _expand_and_enter(wine, at):
    """From a selected item, its first child: expanded with Right, entered with Down. Answers the
    child's reading, or None when the item has no children."""
    if not at["expanded"]:
        at = _press(wine, "Right", at)
    if not at["expanded"]:
        return None
    child = _press(wine, "Down", at)
    return child if child["depth"] == at["depth"] + 1 else None


def _walk_siblings(wine, first, wanted):
    """From the first of a list of sibling items, steps down the list until one satisfies `wanted`;
    answers its reading, or None at the list's end."""
    item = first
    while item is not None and item["depth"] == first["depth"]:
        if wanted(item["selected"]):
            return item
        moved = _press(wine, "Down", item)
        if moved == item:
            return None
        item = moved
    return None


def _find_among_children(wine, at, wanted):
    """The child of the selected item that satisfies `wanted`, selected; answers its reading, or
    None (the selection then stands somewhere below the item)."""
    first = _expand_and_enter(wine, at)
    return _walk_siblings(wine, first, wanted) if first is not None else None


def _drive_pattern(name):
    return re.search(r"\([A-Za-z]:\)", name) is not None


def _find_drive(wine, root, drive):
    """The drive item ("... (C:)") below the desktop: the drives are the children of one of the
    desktop's own children (the computer), whose localised name is not known here."""
    item = _press(wine, "Down", root) if root["expanded"] else _expand_and_enter(wine, root)
    while item is not None and item["depth"] == 1:
        first = _expand_and_enter(wine, item)
        if first is not None and _drive_pattern(first["selected"]):
            # The computer: its children are the drives.
            return _walk_siblings(wine, first, lambda name: "(%s)" % drive.upper() in name.upper())
        if first is not None:
            item = _press(wine, "Left", first)  # back to the item
            item = _press(wine, "Left", item)   # folded again
        moved = _press(wine, "Down", item)
        if moved == item:
            return None
        item = moved
    return None


def browse_to(wine, path, finish="Return"):
    """Walks the open folder dialog's tree to `path` (a drive and folders, "C:\\Games") with the
    arrow keys, reading the selected folder's name after each key, then closes the dialog with
    `finish`: a key, or ("click", button text). Wine's folder dialog ignores a path typed into its
    folder box, so the tree is the way."""
    parts = [p for p in path.split("\\") if p]
    dialog = folder_dialog(wine)
    assert "error" not in dialog, dialog
    root = _press(wine, "Home", dialog)
    assert root["depth"] == 0, root
    at = _find_drive(wine, root, parts[0])
    assert at is not None, "no drive %s in the folder tree" % parts[0]
    for part in parts[1:]:
        at = _find_among_children(wine, at, lambda name, part=part: name.lower() == part.lower())
        assert at is not None, "no folder %s in the folder tree" % part
    _close_folder_dialog(wine, dialog, finish)
    return at


def cancel_browse(wine, finish="Escape"):
    """Closes the open folder dialog without choosing: a key, or ("click", button text)."""
    dialog = folder_dialog(wine)
    assert "error" not in dialog, dialog
    _close_folder_dialog(wine, dialog, finish)


def _close_folder_dialog(wine, dialog, finish):
    """Closes the folder dialog with a key, or ("click", button text), and waits until it is gone."""
    if isinstance(finish, tuple):
        click_button(wine, dialog, finish[1])
    else:
        wine.xdotool("key", finish)
    assert eventually(lambda: "error" in wine.probe(PROBE, "folder-dialog", FOLDER_DIALOG_TITLE, "0"), 20), \
        "the folder dialog is still up"
