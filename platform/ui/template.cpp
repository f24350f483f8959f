/*
 * Turns the compiled constant tables into a FormTemplate, copying every field into owned strings,
 * maps and optionals so that nothing in the result points into the tables. A parent stored as an
 * index becomes that control's name. Lists of events, state numbers and pictures become maps keyed
 * by number or role.
 */
#include "platform/ui/template.h"

#include "platform/ui/template_tables.h"

namespace platform::ui {
namespace {

FontSpec fontOf(const tables::Font& f) { return FontSpec{f.face, f.size, f.bold}; }

std::map<int, std::string> eventsOf(const tables::List<tables::Event>& events) {
  std::map<int, std::string> out;
  // If a number is listed twice, its last handler wins, since each entry overwrites the one
  // before.
  for (const tables::Event& e : events) out[e.number] = e.handler;
  return out;
}

}  // namespace

FormTemplate windowTemplate() {
  const tables::Window& w = tables::kMainWindow;
  FormTemplate t;
  t.window.name = w.name;
  t.window.left = w.left;
  t.window.top = w.top;
  t.window.width = w.width;
  t.window.height = w.height;
  t.window.caption = w.caption;
  t.window.events = eventsOf(w.events);
  t.defaultFont = fontOf(w.defaultFont);
  t.controls.reserve(w.controls.count);
  for (const tables::Control& c : w.controls) {
    ControlSpec s;
    s.name = c.name;
    s.kind = c.kind;
    // This relies on the tables' promise that the index names a control; a parent of -1 leaves the
    // name empty, which stands for the window.
    if (c.parent >= 0) s.parent = w.controls.items[c.parent].name;
    s.left = c.left;
    s.top = c.top;
    s.width = c.width;
    s.height = c.height;
    s.visible = c.visible;
    s.text = c.text;
    for (const tables::Number& n : c.state) s.state[n.property] = n.value;
    // A null pointer becomes an empty optional, so a control without its own font uses the kit's
    // default.
    if (c.font) s.font = fontOf(*c.font);
    s.colour = c.colour;
    if (c.colourHover) s.colourHover = *c.colourHover;
    if (c.colourPressed) s.colourPressed = *c.colourPressed;
    s.valign = c.valign;
    s.multiline = c.multiline;
    s.readOnly = c.readOnly;
    // If a role is listed twice, its last file wins.
    for (const tables::Picture& p : c.pictures) s.pictures[p.role] = p.file;
    s.events = eventsOf(c.events);
    for (const tables::CaptionButtonRecord& b : c.captionButtons) {
      s.captionButtons.push_back(CaptionButton{b.role, b.left, b.top, b.width, b.height});
    }
    t.controls.push_back(std::move(s));
  }
  return t;
}

}  // namespace platform::ui
