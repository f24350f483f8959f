#!/usr/bin/python3
"""Checks the installer's window template and compiles it into C++ constant tables.

The installer carries no JSON parser: the build runs this script on template.json (UTF-8, long
texts in files beside it) and compiles what it writes.

  --tables FILE    the template as constant tables (platform/ui/template_tables.h), every text
                   already in code page 936, spelled as escaped byte strings
  --handlers FILE  installer::eventHandlers(): the installer's handler of every event that the
                   template binds, taken by address from the installer's headers, so that a
                   handler that is missing cannot compile

A template that the installer cannot run fails here, each fault named with the file and the
control: malformed JSON, a missing, unknown or ill-typed field, an unknown kind, a parent that
names no control, a parent cycle, two controls of one name or one named like the window, an
event that the control's kind never fires, a handler that no installer header declares as
`void name();` and a text that code page 936 cannot spell.

Handlers named with --not-yet-defined may be missing: their events stay unbound until the
installer defines them (then they are bound like any other).

Usage: compile_template.py TEMPLATE --installer-dir DIR [--not-yet-defined NAME]...
                           [--tables FILE] [--handlers FILE]
"""
import argparse
import json
import os
import re
import sys

# Kind in the template -> (platform::ui::Kind, the events that the kit fires for it). The kit
# fires a label's event 4 when the left button goes down on it (FormModel::pointerDown), the
# click event 0 of buttons, radio buttons and check boxes (FormModel::pointerUp), and the timer's
# tick 0 (the window's timers); nothing else fires.
KINDS = {
    "WindowEx": ("WindowSkin", ()),
    "ShapeframeEx": ("ShapeFrame", ()),
    "LabelEx": ("Label", (4,)),
    "ButtonEx": ("Button", (0,)),
    "PictureEx": ("PictureBox", ()),
    "ChoiceboxEx": ("CheckBox", (0,)),
    "RadiobuttonsEx": ("RadioButton", (0,)),
    "EditboxEx": ("EditBox", ()),
    "ProgressbarEx": ("ProgressBar", ()),
    "Timer": ("Timer", (0,)),
    "Zip": ("Zip", ()),
}
# The window fires its creation event only.
WINDOW_EVENTS = (0,)
VALIGNS = {"centre": "Centre", "top": "Top"}
CAPTION_ROLES = ("min", "max", "restore", "close")
INT32 = (-2**31, 2**31 - 1)
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


class Fault(Exception):
    """A fault of the template that stops the check of the object it was found in."""


class DuplicateKey(ValueError):
    pass


def reject_duplicates(pairs):
    seen = {}
    for key, value in pairs:
        if key in seen:
            raise DuplicateKey('key "%s" appears twice in one object' % key)
        seen[key] = value
    return seen


def reject_constant(name):
    raise ValueError("%s is no JSON number" % name)


class Template:
    """The checked template: every text in code page 936, parents as indices."""

    def __init__(self, path):
        self.path = path
        self.folder = os.path.dirname(os.path.abspath(path))
        self.faults = []
        self.window = None
        self.default_font = None
        self.controls = []
        # Every object read without fault: the checks across objects can run.
        self.whole = False

    def fault(self, where, what):
        self.faults.append("%s: %s: %s" % (self.path, where, what))

    # ---- typed fields ------------------------------------------------------------------------

    @staticmethod
    def describe(value):
        if isinstance(value, bool):
            return "a boolean"
        if isinstance(value, int):
            return "an integer"
        if isinstance(value, float):
            return "a fraction"
        if isinstance(value, str):
            return "a string"
        if isinstance(value, list):
            return "an array"
        if isinstance(value, dict):
            return "an object"
        return "null"

    def fields(self, obj, allowed):
        """Answers obj (a JSON object) once every key of it is among `allowed`."""
        if not isinstance(obj, dict):
            raise Fault("must be an object, not %s" % self.describe(obj))
        unknown = [k for k in obj if k not in allowed and k != "comment"]
        if unknown:
            raise Fault('unknown field "%s"' % unknown[0])
        if "comment" in obj and not isinstance(obj["comment"], str):
            raise Fault('field "comment" must be a string, not %s' % self.describe(obj["comment"]))
        return obj

    def value(self, obj, key, kind, default=None, required=True):
        if key not in obj:
            if required:
                raise Fault('field "%s" is missing' % key)
            return default
        v = obj[key]
        ok = {
            "integer": lambda: isinstance(v, int) and not isinstance(v, bool),
            "string": lambda: isinstance(v, str),
            "boolean": lambda: isinstance(v, bool),
            "object": lambda: isinstance(v, dict),
            "array": lambda: isinstance(v, list),
        }[kind]()
        if not ok:
            raise Fault('field "%s" must be %s %s, not %s'
                        % (key, "an" if kind[0] in "aeiou" else "a", kind, self.describe(v)))
        if kind == "integer" and not INT32[0] <= v <= INT32[1]:
            raise Fault('field "%s" is %d, beyond a 32-bit integer' % (key, v))
        return v

    def text(self, value, what):
        """The code page 936 bytes of a UTF-8 text of the template."""
        if "\0" in value:
            raise Fault("%s holds a NUL character" % what)
        try:
            return value.encode("gbk")
        except UnicodeEncodeError as e:
            raise Fault("%s holds %r, which code page 936 cannot spell"
                        % (what, value[e.start:e.end])) from None

    def numbered(self, obj, key, what):
        """A field that maps event or property numbers to values: {number: value}."""
        out = {}
        for k, v in self.value(obj, key, "object", {}, required=False).items():
            if not re.fullmatch(r"0|[1-9][0-9]{0,8}", k):
                raise Fault('%s "%s" is no number' % (what, k))
            out[int(k)] = v
        return out

    def events(self, obj, fired, who):
        out = {}
        for number, handler in sorted(self.numbered(obj, "events", "event").items()):
            if not isinstance(handler, str):
                raise Fault("event %d must name a handler by a string, not %s" % (number, self.describe(handler)))
            if number not in fired:
                raise Fault("event %d: %s never fires it (%s)"
                            % (number, who, "it fires event %s only" % " and ".join(map(str, fired)) if fired
                               else "it fires no event"))
            if not IDENTIFIER.fullmatch(handler):
                raise Fault('event %d names the handler "%s", which is no C++ identifier' % (number, handler))
            out[number] = handler
        return out

    def font(self, obj, key):
        if key not in obj:
            return None
        f = self.fields(self.value(obj, key, "object"), ("face", "size", "bold"))
        return (self.text(self.value(f, "face", "string"), "the font face"),
                self.value(f, "size", "integer", 12, required=False),
                self.value(f, "bold", "boolean", False, required=False))

    def colour(self, obj, key):
        if key not in obj:
            return None
        c = self.value(obj, key, "array")
        if len(c) != 3 or any(not isinstance(v, int) or isinstance(v, bool) or not 0 <= v <= 255 for v in c):
            raise Fault('field "%s" must be [red, green, blue], each from 0 to 255' % key)
        return tuple(c)

    # ---- the template ------------------------------------------------------------------------

    def load(self):
        try:
            with open(self.path, "rb") as f:
                raw = f.read()
        except OSError as e:
            self.faults.append("%s: cannot be read (%s)" % (self.path, e.strerror))
            return
        try:
            doc = json.loads(raw.decode("utf-8"), object_pairs_hook=reject_duplicates,
                             parse_constant=reject_constant)
        except UnicodeDecodeError as e:
            self.faults.append("%s: malformed JSON: not UTF-8 at byte %d" % (self.path, e.start))
            return
        except json.JSONDecodeError as e:
            self.faults.append("%s:%d:%d: malformed JSON: %s" % (self.path, e.lineno, e.colno, e.msg))
            return
        except ValueError as e:
            self.faults.append("%s: malformed JSON: %s" % (self.path, e))
            return
        try:
            self.fields(doc, ("default_font", "window", "controls"))
            self.default_font = self.font(doc, "default_font") or (b"", 12, False)
            window = self.value(doc, "window", "object")
            controls = self.value(doc, "controls", "array")
        except Fault as e:
            self.fault("template", e)
            return
        self.load_window(window)
        for n, c in enumerate(controls):
            self.load_control(n, c)
        if self.faults:
            return
        self.whole = True
        self.link()

    def load_window(self, w):
        try:
            self.fields(w, ("name", "left", "top", "width", "height", "caption", "skin", "events"))
            name = self.value(w, "name", "string")
            self.window = {
                "name": self.text(name, "the name"),
                "label": name,
                "rect": tuple(self.value(w, k, "integer") for k in ("left", "top", "width", "height")),
                "caption": self.text(self.value(w, "caption", "string", "", required=False), "the caption"),
                "skin": self.value(w, "skin", "string", None, required=False),
                "events": self.events(w, WINDOW_EVENTS, "the window"),
            }
        except Fault as e:
            self.fault("window", e)

    def load_control(self, n, c):
        where = "control #%d" % (n + 1)
        if isinstance(c, dict) and isinstance(c.get("name"), str) and c["name"]:
            where = 'control "%s"' % c["name"]
        try:
            self.fields(c, ("name", "kind", "parent", "left", "top", "width", "height", "visible", "text",
                            "text_file", "state", "font", "colour", "colour_hover", "colour_pressed", "valign",
                            "multiline", "readonly", "pictures", "events", "caption_buttons"))
            name = self.value(c, "name", "string")
            if not name:
                raise Fault("the name is empty")
            kind_name = self.value(c, "kind", "string")
            if kind_name not in KINDS:
                raise Fault('unknown kind "%s" (known: %s)' % (kind_name, ", ".join(sorted(KINDS))))
            kind, fired = KINDS[kind_name]
            control = {
                "label": name,
                "name": self.text(name, "the name"),
                "kind": kind,
                "kind_name": kind_name,
                "parent_name": self.value(c, "parent", "string", "", required=False),
                "rect": tuple(self.value(c, k, "integer") for k in ("left", "top", "width", "height")),
                "visible": self.value(c, "visible", "boolean", True, required=False),
                "text": self.control_text(c),
                "state": self.state(c),
                "font": self.font(c, "font"),
                "colour": self.colour(c, "colour") or (0, 0, 0),
                "colour_hover": self.colour(c, "colour_hover"),
                "colour_pressed": self.colour(c, "colour_pressed"),
                "valign": self.valign(c),
                "multiline": self.value(c, "multiline", "boolean", False, required=False),
                "readonly": self.value(c, "readonly", "boolean", False, required=False),
                "pictures": self.pictures(c),
                "events": self.events(c, fired, "a " + kind_name),
                "caption_buttons": self.caption_buttons(c, kind_name),
            }
            self.controls.append(control)
        except Fault as e:
            self.fault(where, e)

    def control_text(self, c):
        if "text" in c and "text_file" in c:
            raise Fault('has both "text" and "text_file"')
        if "text_file" not in c:
            return self.text(self.value(c, "text", "string", "", required=False), "the text")
        name = self.value(c, "text_file", "string")
        path = os.path.join(self.folder, name)
        try:
            with open(path, "rb") as f:
                raw = f.read()
        except OSError as e:
            raise Fault("text file %s cannot be read (%s)" % (name, e.strerror)) from None
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError as e:
            raise Fault("text file %s is not UTF-8 at byte %d" % (name, e.start)) from None
        return self.text(text, "text file " + name)

    def state(self, c):
        out = {}
        for number, v in self.numbered(c, "state", "property").items():
            if not isinstance(v, int) or isinstance(v, bool) or not INT32[0] <= v <= INT32[1]:
                raise Fault("property %d must be a 32-bit integer, not %s" % (number, self.describe(v)))
            out[number] = v
        return sorted(out.items())

    def valign(self, c):
        v = self.value(c, "valign", "string", "centre", required=False)
        if v not in VALIGNS:
            raise Fault('field "valign" must be "centre" or "top", not "%s"' % v)
        return VALIGNS[v]

    def pictures(self, c):
        out = []
        for role, file in self.value(c, "pictures", "object", {}, required=False).items():
            if not isinstance(file, str) or not file.isascii() or not file:
                raise Fault('picture "%s" must name a file in ASCII letters' % role)
            if not role.isascii() or not role:
                raise Fault('picture role "%s" must be ASCII' % role)
            out.append((role, file))
        return sorted(out)

    def caption_buttons(self, c, kind_name):
        if "caption_buttons" not in c:
            return []
        if kind_name != "WindowEx":
            raise Fault("only a WindowEx has caption buttons")
        out = []
        for b in self.value(c, "caption_buttons", "array"):
            try:
                self.fields(b, ("role", "left", "top", "width", "height"))
                role = self.value(b, "role", "string")
                if role not in CAPTION_ROLES:
                    raise Fault('unknown role "%s" (known: %s)' % (role, ", ".join(CAPTION_ROLES)))
                out.append((role,) + tuple(self.value(b, k, "integer") for k in ("left", "top", "width", "height")))
            except Fault as e:
                raise Fault("caption button #%d: %s" % (len(out) + 1, e)) from None
        return out

    def link(self):
        """Names and parents, across the controls."""
        by_name = {}
        for n, c in enumerate(self.controls):
            where = 'control "%s"' % c["label"]
            if c["label"] == self.window["label"]:
                self.fault(where, "is named like the window")
            elif c["label"] in by_name:
                self.fault(where, "has the name of control #%d before it" % (by_name[c["label"]] + 1))
            else:
                by_name[c["label"]] = n
        for c in self.controls:
            parent = c["parent_name"]
            c["parent"] = by_name.get(parent, -1)
            if parent and parent not in by_name:
                self.fault('control "%s"' % c["label"], 'its parent "%s" names no control' % parent)
        skin = self.window["skin"]
        if skin is not None and (skin not in by_name or self.controls[by_name[skin]]["kind_name"] != "WindowEx"):
            self.fault("window", 'its skin "%s" names no WindowEx control' % skin)
        # A cycle would hang every walk up the parents at run time; each is told once, at the
        # first of its controls in the template.
        in_cycle = set()
        for n, c in enumerate(self.controls):
            chain = [n]
            p = c["parent"]
            while p >= 0 and p not in chain:
                chain.append(p)
                p = self.controls[p]["parent"]
            if p == n and n not in in_cycle:
                in_cycle.update(chain)
                self.fault('control "%s"' % c["label"], "is its own ancestor: " +
                           " -> ".join('"%s"' % self.controls[i]["label"] for i in chain + [n]))

    def handlers(self):
        """Every handler that the template binds, in the order it first appears."""
        out = []
        for owner, events in [("window", self.window["events"])] + [
                ('control "%s"' % c["label"], c["events"]) for c in self.controls]:
            for number, handler in sorted(events.items()):
                if handler not in [h for h, _ in out]:
                    out.append((handler, "%s: event %d" % (owner, number)))
        return out


def declared_handlers(folder):
    """name -> header of every `void name();` that the installer's headers declare."""
    found = {}
    for file in sorted(os.listdir(folder)):
        if not file.endswith(".h"):
            continue
        with open(os.path.join(folder, file), encoding="utf-8") as f:
            source = f.read()
        source = re.sub(r"//[^\n]*|/\*.*?\*/", " ", source, flags=re.S)
        for name in re.findall(r"\bvoid\s+([A-Za-z_]\w*)\s*\(\s*(?:void\s*)?\)\s*;", source):
            found.setdefault(name, file)
    return found


# ---- writing ---------------------------------------------------------------------------------

def c_string(data):
    """A C++ string literal of exactly these bytes, whatever the compiler's execution charset:
    every byte outside printable ASCII is a three-digit octal escape, which no digit after it can
    lengthen and which the compiler does not convert."""
    out = []
    for b in data:
        ch = chr(b)
        if ch in '\\"?':
            out.append("\\" + ch)
        elif 0x20 <= b < 0x7F:
            out.append(ch)
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def c_text(data, indent):
    """c_string, one literal per line of the text so that long texts stay readable."""
    lines = data.split(b"\r\n")
    parts = [line + b"\r\n" for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    return ("\n" + " " * indent).join(c_string(p) for p in parts) if parts else '""'


def c_list(name, items):
    return "{%s, %d}" % (name, len(items)) if items else "{}"


def tables_source(t, origin):
    w = t.window
    out = ["// Made by the build from %s by resources/window/compile_template.py: do not edit." % origin,
           "// Texts are code page 936 bytes.",
           '#include "platform/ui/template_tables.h"',
           "",
           "namespace platform::ui::tables {",
           "namespace {",
           ""]

    def font(f):
        return "{%s, %d, %s}" % (c_string(f[0]), f[1], "true" if f[2] else "false")

    def events(name, evs):
        if evs:
            out.append("constexpr Event %s[] = {%s};" % (name, ", ".join(
                '{%d, "%s"}' % (n, h) for n, h in sorted(evs.items()))))
        return c_list(name, evs)

    window_events = events("kWindowEvents", w["events"])
    rows = []
    for n, c in enumerate(t.controls):
        # A name that could not stand on one comment line is left out of it.
        shown = c["label"] if c["label"].isprintable() and not c["label"].endswith("\\") else ""
        out.append(("// #%d %s" % (n + 1, shown)).rstrip())
        state = pictures = buttons = "{}"
        if c["state"]:
            out.append("constexpr Number kState%d[] = {%s};" % (n, ", ".join("{%d, %d}" % s for s in c["state"])))
            state = c_list("kState%d" % n, c["state"])
        if c["pictures"]:
            out.append("constexpr Picture kPictures%d[] = {%s};" % (n, ", ".join(
                "{%s, %s}" % (c_string(r.encode()), c_string(f.encode())) for r, f in c["pictures"])))
            pictures = c_list("kPictures%d" % n, c["pictures"])
        evs = events("kEvents%d" % n, c["events"])
        if c["caption_buttons"]:
            out.append("constexpr CaptionButtonRecord kCaptionButtons%d[] = {%s};" % (n, ", ".join(
                "{%s, %d, %d, %d, %d}" % ((c_string(b[0].encode()),) + b[1:]) for b in c["caption_buttons"])))
            buttons = c_list("kCaptionButtons%d" % n, c["caption_buttons"])
        fnt = "nullptr"
        if c["font"]:
            out.append("constexpr Font kFont%d = %s;" % (n, font(c["font"])))
            fnt = "&kFont%d" % n
        hover = pressed = "nullptr"
        if c["colour_hover"]:
            out.append("constexpr Rgb kColourHover%d = {%d, %d, %d};" % ((n,) + c["colour_hover"]))
            hover = "&kColourHover%d" % n
        if c["colour_pressed"]:
            out.append("constexpr Rgb kColourPressed%d = {%d, %d, %d};" % ((n,) + c["colour_pressed"]))
            pressed = "&kColourPressed%d" % n
        rows.append("    {%s, Kind::%s, %d, %d, %d, %d, %d, %s,\n     %s,\n     %s, %s, {%d, %d, %d}, %s, %s, "
                    "VAlign::%s, %s, %s, %s, %s, %s}," % (
                        c_string(c["name"]), c["kind"], c["parent"], *c["rect"],
                        "true" if c["visible"] else "false", c_text(c["text"], 5), state, fnt, *c["colour"],
                        hover, pressed, c["valign"], "true" if c["multiline"] else "false",
                        "true" if c["readonly"] else "false", pictures, evs, buttons))
    out += ["",
            "constexpr Control kControls[] = {"] + rows + ["};", "", "}  // namespace", ""]
    out += ["extern const Window kMainWindow = {%s, %d, %d, %d, %d, %s, %s, %s, %s};" % (
        c_string(w["name"]), *w["rect"], c_string(w["caption"]), window_events, font(t.default_font),
        c_list("kControls", t.controls)),
        "",
        "}  // namespace platform::ui::tables",
        ""]
    return "\n".join(out)


def handlers_source(bound, headers, unbound, origin):
    out = ["// Made by the build from %s by resources/window/compile_template.py: do not edit." % origin,
           "// The installer's handler of every event that the window template binds."]
    out += ['#include "installer/%s"' % h for h in sorted(set(headers) | {"startup.h"})]
    out += ["",
            "namespace installer {",
            ""]
    if unbound:
        out.append("// Bound by the template but not defined yet, so their events stay unbound: %s."
                   % ", ".join(unbound))
    out += ["const std::vector<platform::EventBinding>& eventHandlers() {",
            "  static const std::vector<platform::EventBinding> handlers = {"]
    out += ['      {"%s", &%s},' % (h, h) for h in bound]
    out += ["  };",
            "  return handlers;",
            "}",
            "",
            "}  // namespace installer",
            ""]
    return "\n".join(out)


def write(path, text):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    temp = path + ".part"
    with open(temp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(temp, path)


def main(argv):
    parser = argparse.ArgumentParser(description="Checks the window template and compiles it to C++ tables.")
    parser.add_argument("template")
    parser.add_argument("--installer-dir", required=True, help="the folder of the installer's headers")
    parser.add_argument("--not-yet-defined", action="append", default=[], metavar="NAME",
                        help="a handler that may be missing for now; its events stay unbound")
    parser.add_argument("--tables", help="where to write the tables' C++ source")
    parser.add_argument("--handlers", help="where to write the handler table's C++ source")
    args = parser.parse_args(argv)

    # A stale output must never be compiled after a failed check.
    for out in (args.tables, args.handlers):
        if out and os.path.exists(out):
            os.remove(out)

    t = Template(args.template)
    t.load()
    bound, headers, unbound = [], [], []
    if t.whole:
        declared = declared_handlers(args.installer_dir)
        named = t.handlers()
        for handler, where in named:
            if handler in declared:
                bound.append(handler)
                headers.append(declared[handler])
            elif handler in args.not_yet_defined:
                unbound.append(handler)
            else:
                t.fault(where, "its handler %s is not defined: no installer header (%s/*.h) declares "
                               "void %s();" % (handler, os.path.basename(args.installer_dir), handler))
        for handler in args.not_yet_defined:
            if handler not in [h for h, _ in named]:
                t.fault("--not-yet-defined", "no event of the template binds %s" % handler)
    if t.faults:
        for f in t.faults:
            print(f, file=sys.stderr)
        print("compile_template: %s refused, %d fault%s" % (args.template, len(t.faults),
                                                            "" if len(t.faults) == 1 else "s"), file=sys.stderr)
        return 1
    origin = "resources/window/" + os.path.basename(args.template)
    if args.tables:
        write(args.tables, tables_source(t, origin))
    if args.handlers:
        write(args.handlers, handlers_source(bound, headers, unbound, origin))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
