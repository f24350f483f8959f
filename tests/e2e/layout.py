"""Where the installer's controls stand on the screen, from the window template itself, as the
window shows them once it is up (the pages moved to top 121)."""
import json
import os

TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "window",
                        "template.json")
PAGE_PLACE = (75, 121)

with open(TEMPLATE, encoding="utf-8") as f:
    _CONTROLS = {c["name"]: c for c in json.load(f)["controls"]}
_CAPTION_BUTTONS = {b["role"]: b for c in _CONTROLS.values() for b in c.get("caption_buttons", [])}


def rect_in_window(name):
    """(left, top, width, height) of a control in window coordinates."""
    c = _CONTROLS[name]
    left, top = c["left"], c["top"]
    parent = c.get("parent", "")
    if parent:
        if parent.startswith("页面"):
            left, top = left + PAGE_PLACE[0], top + PAGE_PLACE[1]
        else:
            p = rect_in_window(parent)
            left, top = left + p[0], top + p[1]
    elif name.startswith("页面"):
        left, top = PAGE_PLACE
    return left, top, c["width"], c["height"]


def centre(window, name, dx=0, dy=0):
    """The screen point at the middle of a control (moved by dx, dy), for a window as the probe
    reports it."""
    left, top, width, height = rect_in_window(name)
    return window["left"] + left + width // 2 + dx, window["top"] + top + height // 2 + dy


def screen_rect(window, name):
    left, top, width, height = rect_in_window(name)
    return window["left"] + left, window["top"] + top, width, height


def caption_button(window, role):
    """The screen point at the middle of the skin's caption button of that role ("min", "close")."""
    b = _CAPTION_BUTTONS[role]
    return window["left"] + b["left"] + b["width"] // 2, window["top"] + b["top"] + b["height"] // 2
