#!/usr/bin/python3
"""The window template compiler as the build runs it (resources/window/compile_template.py).

A small good template must pass, and its tables, compiled with the kit's own reader, must give back
exactly what the template holds. Each bad template is that good one with one fault put in: it must
be refused with exactly one reason, the one that names its file, its control and its fault, and
leave no output behind. So a check that went missing or wrong would let its case pass or fail it
for another reason, and the case would fail.

Usage: compile_template_test.py SOURCE_DIR CXX   (CXX: a C++17 compiler for this machine)
"""
import copy
import json
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = CXX = None

# The installer's headers as the compiler reads them: only `void name();` declares a handler.
HEADER = """// The handlers of a small window.
#pragma once
namespace installer {
void onCreated();
void onLink();
void onOk();  // clicked
// void onCommented();
/* void onInBlock(); */
int onWrongType();
void onTakesArgument(int x);
}  // namespace installer
"""

LONG_TEXT = "第一行\r\n第二行 \"引号\" 与 \\ 和 ?? 与 9\r\n"


def good():
    return {
        "comment": "a small window",
        "default_font": {"face": "宋体", "size": 12},
        "window": {"name": "主窗口", "left": 10, "top": 20, "width": 300, "height": 200,
                   "caption": "标题", "skin": "皮肤", "events": {"0": "onCreated"}},
        "controls": [
            {"name": "链接", "kind": "LabelEx", "parent": "页面", "left": 5, "top": 6, "width": 50, "height": 20,
             "text": "寻找“路径”1", "font": {"face": "楷体", "size": 14, "bold": True},
             "colour": [1, 2, 3], "colour_hover": [4, 5, 6], "colour_pressed": [7, 8, 9], "valign": "top",
             "events": {"4": "onLink"}},
            {"name": "确定", "kind": "ButtonEx", "parent": "页面", "left": 60, "top": 6, "width": 40, "height": 20,
             "state": {"15": 1}, "pictures": {"normal": "ok_normal.png", "hover": "ok_hover.png"},
             "events": {"0": "onOk"}},
            {"name": "协议", "kind": "EditboxEx", "parent": "页面", "left": 5, "top": 30, "width": 90, "height": 60,
             "text_file": "long.txt", "multiline": True, "readonly": True, "visible": False},
            {"name": "时钟", "kind": "Timer", "left": 0, "top": 0, "width": 10, "height": 10,
             "state": {"8": 0}, "events": {"0": "onTick"}},
            {"name": "页面", "kind": "ShapeframeEx", "parent": "", "left": 20, "top": 30, "width": 200, "height": 100,
             "state": {"10": 0, "2": -5}, "pictures": {"picture": "page.png"}},
            {"name": "皮肤", "kind": "WindowEx", "left": 8, "top": 8, "width": 60, "height": 60,
             "pictures": {"background": "back.png"},
             "caption_buttons": [{"role": "close", "left": 270, "top": 2, "width": 20, "height": 12},
                                 {"role": "min", "left": 248, "top": 2, "width": 20, "height": 12}]},
        ],
    }


NOT_YET = ["onTick"]


def control(t, name):
    return next(c for c in t["controls"] if c["name"] == name)


def changed(change):
    """The good template with one change made to it."""
    t = good()
    change(t)
    return t


def setting(obj, key, value):
    obj[key] = value


def removing(obj, key):
    del obj[key]


# (what is wrong, the template or its JSON text, the handlers that may be missing,
#  where the fault is (None: the file as a whole), the fault)
BAD = [
    ("malformed JSON", '{"window": {"name": "w",}', NOT_YET, None, "malformed JSON: "),
    ("a key twice in one object",
     json.dumps(good(), ensure_ascii=False).replace('"left": 5,', '"left": 5, "left": 6,', 1), NOT_YET,
     None, 'malformed JSON: key "left" appears twice in one object'),
    ("no window", changed(lambda t: removing(t, "window")), NOT_YET, "template", 'field "window" is missing'),
    ("controls not an array", changed(lambda t: setting(t, "controls", {})), NOT_YET,
     "template", 'field "controls" must be an array, not an object'),
    ("a field missing", changed(lambda t: removing(control(t, "确定"), "left")), NOT_YET,
     'control "确定"', 'field "left" is missing'),
    ("a place as a string", changed(lambda t: setting(control(t, "确定"), "left", "60")), NOT_YET,
     'control "确定"', 'field "left" must be an integer, not a string'),
    ("a size as a boolean", changed(lambda t: setting(control(t, "确定"), "width", True)), NOT_YET,
     'control "确定"', 'field "width" must be an integer, not a boolean'),
    ("a size as a fraction", changed(lambda t: setting(control(t, "确定"), "height", 20.5)), NOT_YET,
     'control "确定"', 'field "height" must be an integer, not a fraction'),
    ("a place beyond 32 bits", changed(lambda t: setting(control(t, "确定"), "top", 2**31)), NOT_YET,
     'control "确定"', 'field "top" is 2147483648, beyond a 32-bit integer'),
    ("visible as a number", changed(lambda t: setting(control(t, "协议"), "visible", 0)), NOT_YET,
     'control "协议"', 'field "visible" must be a boolean, not an integer'),
    ("a control of empty name", changed(lambda t: setting(control(t, "确定"), "name", "")), NOT_YET,
     "control #2", "the name is empty"),
    ("a nameless control", changed(lambda t: removing(control(t, "确定"), "name")), NOT_YET,
     "control #2", 'field "name" is missing'),
    ("a misspelt field", changed(lambda t: setting(control(t, "链接"), "colour_hovr", [0, 0, 0])), NOT_YET,
     'control "链接"', 'unknown field "colour_hovr"'),
    ("a misspelt window field", changed(lambda t: setting(t["window"], "captoin", "")), NOT_YET,
     "window", 'unknown field "captoin"'),
    ("a font without face", changed(lambda t: setting(control(t, "链接"), "font", {"size": 14})), NOT_YET,
     'control "链接"', 'field "face" is missing'),
    ("a state value as a string", changed(lambda t: setting(control(t, "确定"), "state", {"15": "1"})), NOT_YET,
     'control "确定"', "property 15 must be a 32-bit integer, not a string"),
    ("a state number that is no number", changed(lambda t: setting(control(t, "确定"), "state", {"x": 1})),
     NOT_YET, 'control "确定"', 'property "x" is no number'),
    ("a colour of two parts", changed(lambda t: setting(control(t, "链接"), "colour", [1, 2])), NOT_YET,
     'control "链接"', 'field "colour" must be [red, green, blue], each from 0 to 255'),
    ("a colour part past 255", changed(lambda t: setting(control(t, "链接"), "colour_hover", [1, 2, 256])),
     NOT_YET, 'control "链接"', 'field "colour_hover" must be [red, green, blue], each from 0 to 255'),
    ("an unknown alignment", changed(lambda t: setting(control(t, "链接"), "valign", "middle")), NOT_YET,
     'control "链接"', 'field "valign" must be "centre" or "top", not "middle"'),
    ("a picture file that is no string",
     changed(lambda t: setting(control(t, "确定"), "pictures", {"normal": 3})), NOT_YET,
     'control "确定"', 'picture "normal" must name a file in ASCII letters'),
    ("text and text file both", changed(lambda t: setting(control(t, "协议"), "text", "x")), NOT_YET,
     'control "协议"', 'has both "text" and "text_file"'),
    ("a text file that is not there", changed(lambda t: setting(control(t, "协议"), "text_file", "gone.txt")),
     NOT_YET, 'control "协议"', "text file gone.txt cannot be read (No such file or directory)"),
    ("a text that code page 936 cannot spell", changed(lambda t: setting(control(t, "链接"), "text", "路径 ☃")),
     NOT_YET, 'control "链接"', "the text holds '☃', which code page 936 cannot spell"),
    ("a text with a NUL, which would cut it short", changed(lambda t: setting(control(t, "链接"), "text", "a\0b")),
     NOT_YET, 'control "链接"', "the text holds a NUL character"),
    ("a text file that is not UTF-8", changed(lambda t: setting(control(t, "协议"), "text_file", "gbk.txt")),
     NOT_YET, 'control "协议"', "text file gbk.txt is not UTF-8 at byte 2"),
    ("a name that code page 936 cannot spell", changed(lambda t: setting(t["window"], "name", "窗口 ☃")),
     NOT_YET, "window", "the name holds '☃', which code page 936 cannot spell"),
    ("an unknown kind", changed(lambda t: setting(control(t, "确定"), "kind", "Gizmo")), NOT_YET,
     'control "确定"', 'unknown kind "Gizmo" (known: '),
    ("caption buttons on a page",
     changed(lambda t: setting(control(t, "页面"), "caption_buttons", control(t, "皮肤")["caption_buttons"])),
     NOT_YET, 'control "页面"', "only a WindowEx has caption buttons"),
    ("an unknown caption button",
     changed(lambda t: control(t, "皮肤")["caption_buttons"][1].update(role="help")), NOT_YET,
     'control "皮肤"', 'caption button #2: unknown role "help" (known: min, max, restore, close)'),
    ("a parent that names no control", changed(lambda t: setting(control(t, "确定"), "parent", "页面9")), NOT_YET,
     'control "确定"', 'its parent "页面9" names no control'),
    ("a parent named like the window", changed(lambda t: setting(control(t, "确定"), "parent", "主窗口")),
     NOT_YET, 'control "确定"', 'its parent "主窗口" names no control'),
    ("a control its own parent", changed(lambda t: setting(control(t, "页面"), "parent", "页面")), NOT_YET,
     'control "页面"', 'is its own ancestor: "页面" -> "页面"'),
    ("a cycle through two controls", changed(lambda t: setting(control(t, "页面"), "parent", "链接")), NOT_YET,
     'control "链接"', 'is its own ancestor: "链接" -> "页面" -> "链接"'),
    ("two controls of one name", changed(lambda t: setting(control(t, "协议"), "name", "确定")), NOT_YET,
     'control "确定"', "has the name of control #2 before it"),
    ("a control named like the window", changed(lambda t: setting(control(t, "时钟"), "name", "主窗口")),
     NOT_YET, 'control "主窗口"', "is named like the window"),
    ("an event that a label never fires", changed(lambda t: setting(control(t, "链接"), "events", {"0": "onLink"})),
     NOT_YET, 'control "链接"', "event 0: a LabelEx never fires it (it fires event 4 only)"),
    ("an event on a kind that fires none",
     changed(lambda t: setting(control(t, "页面"), "events", {"0": "onOk"})), NOT_YET,
     'control "页面"', "event 0: a ShapeframeEx never fires it (it fires no event)"),
    ("an event that the window never fires",
     changed(lambda t: setting(t["window"], "events", {"1": "onCreated"})), NOT_YET,
     "window", "event 1: the window never fires it (it fires event 0 only)"),
    ("an event number that is no number",
     changed(lambda t: setting(control(t, "确定"), "events", {"click": "onOk"})), NOT_YET,
     'control "确定"', 'event "click" is no number'),
    ("a handler named by no string", changed(lambda t: setting(control(t, "确定"), "events", {"0": 5})), NOT_YET,
     'control "确定"', "event 0 must name a handler by a string, not an integer"),
    ("a handler named by no identifier",
     changed(lambda t: setting(control(t, "确定"), "events", {"0": "on Ok"})), NOT_YET,
     'control "确定"', 'event 0 names the handler "on Ok", which is no C++ identifier'),
    ("a handler that no header declares",
     changed(lambda t: setting(control(t, "确定"), "events", {"0": "onCancel"})), NOT_YET,
     'control "确定": event 0', "its handler onCancel is not defined: no installer header (installer/*.h) "
                                 "declares void onCancel();"),
    ("a handler declared only in a comment",
     changed(lambda t: setting(control(t, "确定"), "events", {"0": "onCommented"})), NOT_YET,
     'control "确定": event 0', "its handler onCommented is not defined"),
    ("a handler declared only in a block comment",
     changed(lambda t: setting(control(t, "确定"), "events", {"0": "onInBlock"})), NOT_YET,
     'control "确定": event 0', "its handler onInBlock is not defined"),
    ("a handler that answers a value",
     changed(lambda t: setting(control(t, "确定"), "events", {"0": "onWrongType"})), NOT_YET,
     'control "确定": event 0', "its handler onWrongType is not defined"),
    ("a handler that takes an argument",
     changed(lambda t: setting(control(t, "确定"), "events", {"0": "onTakesArgument"})), NOT_YET,
     'control "确定": event 0', "its handler onTakesArgument is not defined"),
    ("a missing handler not let off", good(), [], 'control "时钟": event 0', "its handler onTick is not defined"),
    ("a handler let off that nothing binds", good(), NOT_YET + ["onTock"], "--not-yet-defined",
     "no event of the template binds onTock"),
    ("a skin that names no window skin", changed(lambda t: setting(t["window"], "skin", "页面")), NOT_YET,
     "window", 'its skin "页面" names no WindowEx control'),
]

# What the kit's reader gives back for the tables: one line per item, texts as the hex of their
# bytes, kinds by their name in the template.
DUMP = r"""
#include <cstdio>
#include <string>
#include "platform/ui/template.h"
using namespace platform::ui;
static std::string hex(const std::string& s) {
  std::string out;
  char b[3];
  for (unsigned char c : s) { std::snprintf(b, sizeof b, "%02x", c); out += b; }
  return out;
}
static const char* kindName(Kind k) {
  switch (k) {
    case Kind::WindowSkin: return "WindowEx";
    case Kind::ShapeFrame: return "ShapeframeEx";
    case Kind::Label: return "LabelEx";
    case Kind::Button: return "ButtonEx";
    case Kind::PictureBox: return "PictureEx";
    case Kind::CheckBox: return "ChoiceboxEx";
    case Kind::RadioButton: return "RadiobuttonsEx";
    case Kind::EditBox: return "EditboxEx";
    case Kind::ProgressBar: return "ProgressbarEx";
    case Kind::Timer: return "Timer";
    case Kind::Zip: return "Zip";
  }
  return "?";
}
static void rgb(const char* what, const Rgb& c) { std::printf("  %s %d %d %d\n", what, c.r, c.g, c.b); }
static void font(const char* what, const FontSpec& f) {
  std::printf("  %s %s %d %d\n", what, hex(f.face).c_str(), f.size, f.bold ? 1 : 0);
}
int main() {
  const FormTemplate t = windowTemplate();
  std::printf("window %s %d %d %d %d %s\n", hex(t.window.name).c_str(), t.window.left, t.window.top,
              t.window.width, t.window.height, hex(t.window.caption).c_str());
  for (const auto& [n, h] : t.window.events) std::printf("  event %d %s\n", n, h.c_str());
  font("default_font", t.defaultFont);
  for (const ControlSpec& c : t.controls) {
    std::printf("control %s %s %s %d %d %d %d %d\n", hex(c.name).c_str(), kindName(c.kind), hex(c.parent).c_str(),
                c.left, c.top, c.width, c.height, c.visible ? 1 : 0);
    std::printf("  text %s\n", hex(c.text).c_str());
    for (const auto& [n, v] : c.state) std::printf("  state %d %d\n", n, v);
    if (c.font) font("font", *c.font);
    rgb("colour", c.colour);
    if (c.colourHover) rgb("colour_hover", *c.colourHover);
    if (c.colourPressed) rgb("colour_pressed", *c.colourPressed);
    std::printf("  valign %s multiline %d readonly %d\n", c.valign == VAlign::Top ? "top" : "centre",
                c.multiline ? 1 : 0, c.readOnly ? 1 : 0);
    for (const auto& [r, f] : c.pictures) std::printf("  picture %s %s\n", r.c_str(), f.c_str());
    for (const auto& [n, h] : c.events) std::printf("  event %d %s\n", n, h.c_str());
    for (const CaptionButton& b : c.captionButtons) {
      std::printf("  caption_button %s %d %d %d %d\n", b.role.c_str(), b.left, b.top, b.width, b.height);
    }
  }
}
"""


def expected_dump(t, texts):
    """What DUMP must print for the template t, worked out from the template alone."""
    gbk = lambda s: s.encode("gbk").hex()
    w = t["window"]
    out = ["window %s %d %d %d %d %s" % (gbk(w["name"]), w["left"], w["top"], w["width"], w["height"],
                                         gbk(w.get("caption", "")))]
    out += ["  event %s %s" % (n, h) for n, h in sorted(w.get("events", {}).items(), key=lambda e: int(e[0]))]
    f = t["default_font"]
    out.append("  default_font %s %d %d" % (gbk(f["face"]), f.get("size", 12), int(f.get("bold", False))))
    for c in t["controls"]:
        out.append("control %s %s %s %d %d %d %d %d" % (gbk(c["name"]), c["kind"], gbk(c.get("parent", "")),
                                                      c["left"], c["top"], c["width"], c["height"],
                                                      int(c.get("visible", True))))
        text = texts[c["text_file"]] if "text_file" in c else c.get("text", "")
        out.append("  text %s" % gbk(text))
        out += ["  state %d %d" % (int(n), v) for n, v in sorted(c.get("state", {}).items(), key=lambda s: int(s[0]))]
        if "font" in c:
            out.append("  font %s %d %d" % (gbk(c["font"]["face"]), c["font"].get("size", 12),
                                           int(c["font"].get("bold", False))))
        out.append("  colour %d %d %d" % tuple(c.get("colour", (0, 0, 0))))
        for key in ("colour_hover", "colour_pressed"):
            if key in c:
                out.append("  %s %d %d %d" % ((key,) + tuple(c[key])))
        out.append("  valign %s multiline %d readonly %d" % (c.get("valign", "centre"), int(c.get("multiline", False)),
                                                            int(c.get("readonly", False))))
        out += ["  picture %s %s" % p for p in sorted(c.get("pictures", {}).items())]
        out += ["  event %s %s" % (n, h) for n, h in sorted(c.get("events", {}).items(), key=lambda e: int(e[0]))]
        out += ["  caption_button %s %d %d %d %d" % (b["role"], b["left"], b["top"], b["width"], b["height"])
                for b in c.get("caption_buttons", [])]
    return out


class CompileTemplateTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="compile_template_test.")
        self.addCleanup(self.dir.cleanup)
        root = self.dir.name
        self.window = os.path.join(root, "window")
        self.installer = os.path.join(root, "installer")
        os.makedirs(self.window)
        os.makedirs(self.installer)
        with open(os.path.join(self.installer, "handlers.h"), "w", encoding="utf-8") as f:
            f.write(HEADER)
        with open(os.path.join(self.window, "long.txt"), "w", encoding="utf-8", newline="") as f:
            f.write(LONG_TEXT)
        with open(os.path.join(self.window, "gbk.txt"), "wb") as f:
            f.write("协议".encode("gbk"))
        self.template = os.path.join(self.window, "template.json")
        self.tables = os.path.join(root, "out", "window_tables.cpp")
        self.handlers = os.path.join(root, "out", "event_handlers.cpp")

    def compile(self, template, not_yet):
        with open(self.template, "w", encoding="utf-8") as f:
            f.write(template if isinstance(template, str) else json.dumps(template, ensure_ascii=False, indent=1))
        args = [sys.executable, os.path.join(SOURCE, "resources", "window", "compile_template.py"), self.template,
                "--installer-dir", self.installer, "--tables", self.tables, "--handlers", self.handlers]
        for name in not_yet:
            args += ["--not-yet-defined", name]
        return subprocess.run(args, capture_output=True, encoding="utf-8")

    def test_a_bad_template_is_refused_with_its_one_reason(self):
        # Outputs of an earlier good run: a refused template must not leave them to be compiled.
        self.assertEqual(self.compile(good(), NOT_YET).returncode, 0)
        for what, template, not_yet, where, fault in BAD:
            with self.subTest(what):
                run = self.compile(template, not_yet)
                self.assertEqual(run.returncode, 1, run.stderr)
                faults = run.stderr.splitlines()
                self.assertEqual(faults[-1], "compile_template: %s refused, 1 fault" % self.template)
                self.assertEqual(len(faults), 2, run.stderr)
                head = self.template + (": %s: " % where if where else "")
                self.assertTrue(faults[0].startswith(head), faults[0])
                self.assertIn(fault, faults[0][len(head):] if where else faults[0])
                self.assertFalse(os.path.exists(self.tables))
                self.assertFalse(os.path.exists(self.handlers))

    def test_a_good_template_binds_what_the_installer_declares(self):
        run = self.compile(good(), NOT_YET)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, "")
        with open(self.handlers, encoding="utf-8") as f:
            handlers = f.read()
        self.assertIn('#include "installer/handlers.h"', handlers)
        bound = [line.strip() for line in handlers.splitlines() if line.strip().startswith('{"')]
        self.assertEqual(bound, ['{"onCreated", &onCreated},', '{"onLink", &onLink},', '{"onOk", &onOk},'])

    def test_a_handler_let_off_is_bound_once_the_installer_declares_it(self):
        with open(os.path.join(self.installer, "timing.h"), "w", encoding="utf-8") as f:
            f.write("namespace installer {\nvoid onTick();\n}\n")
        run = self.compile(good(), NOT_YET)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(self.handlers, encoding="utf-8") as f:
            handlers = f.read()
        self.assertIn('#include "installer/timing.h"', handlers)
        self.assertIn('{"onTick", &onTick},', handlers)

    def test_the_tables_read_back_as_the_template_holds(self):
        run = self.compile(good(), NOT_YET)
        self.assertEqual(run.returncode, 0, run.stderr)
        main = os.path.join(self.dir.name, "dump.cpp")
        with open(main, "w", encoding="utf-8") as f:
            f.write(DUMP)
        program = os.path.join(self.dir.name, "dump")
        build = subprocess.run([CXX, "-std=c++17", "-finput-charset=UTF-8", "-fexec-charset=GBK", "-Wall",
                                "-Werror", "-I", SOURCE, "-o", program, main, self.tables,
                                os.path.join(SOURCE, "platform", "ui", "template.cpp")],
                               capture_output=True, encoding="utf-8")
        self.assertEqual(build.returncode, 0, build.stderr)
        dump = subprocess.run([program], capture_output=True, encoding="ascii", check=True).stdout
        self.assertEqual(dump.splitlines(), expected_dump(good(), {"long.txt": LONG_TEXT}))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    SOURCE, CXX = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
