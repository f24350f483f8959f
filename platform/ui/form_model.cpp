/*
 * Keeps the live state of a form built from a template: each control's place, size, visibility,
 * text, picture and numbered properties, and which control the pointer hovers over or presses.
 * Reads and writes go through get and set, which apply per-kind defaults and limits and report
 * each real change through onChange. The pointer calls find the control under the pointer in the
 * order that drawing stacks them, update hover and press state, and turn a completed press into a
 * click event through onEvent, or into a caption button's role through onCaptionButton. Each
 * control points at its spec inside the model's own copy of the template.
 */
#include "platform/ui/form_model.h"

#include <algorithm>

#include "platform/form.h"

namespace platform::ui {

FormModel::FormModel(FormTemplate tmpl) : tmpl_(std::move(tmpl)) {
  caption_ = tmpl_.window.caption;
  controls_.resize(tmpl_.controls.size());
  for (std::size_t i = 0; i < tmpl_.controls.size(); ++i) {
    const ControlSpec& s = tmpl_.controls[i];
    Control& c = controls_[i];
    c.spec = &s;
    c.left = s.left;
    c.top = s.top;
    c.width = s.width;
    c.height = s.height;
    c.visible = s.visible;
    c.text = s.text;
    c.numbers = s.state;
    // Only the first WindowSkin control becomes the skin that caption buttons are read from.
    if (s.kind == Kind::WindowSkin && skin_ == kNone) skin_ = static_cast<int>(i);
  }
  // Parents are resolved in a second pass because a parent may be listed after its child. Any
  // answer below zero is stored as kNone, so the loops that climb parents stop there.
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (!tmpl_.controls[i].parent.empty()) controls_[i].parent = find(tmpl_.controls[i].parent);
    if (controls_[i].parent < 0) controls_[i].parent = kNone;
  }
}

int FormModel::find(const Text& name) const {
  // The window's name is checked before the controls' names. Among duplicate control names, the
  // first listed is found.
  if (name == tmpl_.window.name) return kWindow;
  for (std::size_t i = 0; i < tmpl_.controls.size(); ++i) {
    if (tmpl_.controls[i].name == name) return static_cast<int>(i);
  }
  return kNone;
}

Value FormModel::get(int index, int property) const {
  if (index == kWindow) {
    if (property == prop::kWindowCaption) return Value(caption_);
    if (property == prop::kWidth) return Value(tmpl_.window.width);
    if (property == prop::kHeight) return Value(tmpl_.window.height);
    return Value(0);
  }
  if (index < 0 || index >= count()) return Value(0);
  const Control& c = control(index);
  switch (property) {
    case prop::kLeft: return Value(c.left);
    case prop::kTop: return Value(c.top);
    case prop::kWidth: return Value(c.width);
    case prop::kHeight: return Value(c.height);
    case prop::kTag: return Value(c.tag);
    case prop::kVisible: return Value(c.visible);
    case prop::kDisabled: return Value(c.disabled);
    case prop::kMousePointer: return Value(c.mousePointer);
    default: break;
  }
  // Property 8 carries the text only for the kinds listed. For other kinds it falls through to the
  // numbered properties.
  const Kind kind = c.spec->kind;
  if (property == 8 && (kind == Kind::Label || kind == Kind::EditBox || kind == Kind::CheckBox ||
                        kind == Kind::RadioButton || kind == Kind::Button)) {
    return Value(c.text);
  }
  if (property == prop::kPictureImage && kind == Kind::PictureBox) return Value(c.image);
  if (kind == Kind::ProgressBar && property == prop::kProgressMaximum) {
    auto it = c.numbers.find(property);
    // The progress maximum reads as 100 until it is set. Every other numbered property reads as 0.
    return Value(it == c.numbers.end() ? 100 : it->second);
  }
  auto it = c.numbers.find(property);
  return Value(it == c.numbers.end() ? 0 : it->second);
}

void FormModel::set(int index, int property, const Value& value) {
  if (index == kWindow) {
    if (property == prop::kWindowCaption && caption_ != value.toText()) {
      caption_ = value.toText();
      changed(kWindow, property);
    }
    return;
  }
  if (index < 0 || index >= count()) return;
  Control& c = controls_[static_cast<std::size_t>(index)];
  const Kind kind = c.spec->kind;
  // A change is reported only when the stored value really differs.
  auto assign = [&](auto& field, auto v) {
    if (field == v) return;
    field = v;
    changed(index, property);
  };
  switch (property) {
    case prop::kLeft: return assign(c.left, value.toInt());
    case prop::kTop: return assign(c.top, value.toInt());
    case prop::kWidth: return assign(c.width, std::max(0, value.toInt()));
    case prop::kHeight: return assign(c.height, std::max(0, value.toInt()));
    case prop::kTag: return assign(c.tag, value.toInt());
    case prop::kVisible: return assign(c.visible, value.toInt() != 0);
    case prop::kDisabled: return assign(c.disabled, value.toInt() != 0);
    case prop::kMousePointer: return assign(c.mousePointer, value.toInt());
    default: break;
  }
  if (property == 8 && (kind == Kind::Label || kind == Kind::EditBox || kind == Kind::CheckBox ||
                        kind == Kind::RadioButton || kind == Kind::Button)) {
    return assign(c.text, value.toText());
  }
  if (property == prop::kPictureImage && kind == Kind::PictureBox) return assign(c.image, value.toBytes());

  std::int32_t number = value.toInt();
  const bool isFlag = (kind == Kind::ShapeFrame && property == prop::kFrameShown) ||
                      (kind == Kind::CheckBox && property == prop::kCheckTicked) ||
                      (kind == Kind::RadioButton && property == prop::kRadioSelected) ||
                      (kind == Kind::Button && property == prop::kButtonDisabled);
  // Flags are stored as 0 or 1, so writing 5 stores 1.
  if (isFlag) number = number != 0 ? 1 : 0;
  if (kind == Kind::Timer && property == prop::kTimerPeriod) number = std::max(0, number);
  if (kind == Kind::ProgressBar && property == prop::kProgressPosition) {
    // The position is clamped to the current maximum: with a maximum of 100, writing 150 stores
    // 100, and a negative maximum holds it at 0.
    number = std::clamp(number, 0, std::max(0, get(index, prop::kProgressMaximum).toInt()));
  }
  // Writing 1 goes through selectRadio so the group's other radios are cleared. Writing 0 takes
  // the plain path.
  if (kind == Kind::RadioButton && property == prop::kRadioSelected && number == 1) {
    selectRadio(index);
    return;
  }
  // The old value is read through get so that defaults count: writing 100 to a progress maximum
  // that was never set stores it but reports nothing.
  const std::int32_t before = get(index, property).toInt();  // with the kind's defaults
  c.numbers[property] = number;
  if (before == number) return;
  // Lowering the maximum pulls the position down with it, from 80 to 50 when the maximum becomes
  // 50. Only the maximum's change is reported.
  if (kind == Kind::ProgressBar && property == prop::kProgressMaximum) {
    // The position is held between 0 and the maximum.
    const std::int32_t pos = get(index, prop::kProgressPosition).toInt();
    const std::int32_t held = std::clamp(pos, 0, std::max(0, number));
    if (held != pos) c.numbers[prop::kProgressPosition] = held;
  }
  // Disabling the pressed button drops the press, so a later release cannot click it.
  if (kind == Kind::Button && property == prop::kButtonDisabled && number == 1 && pressed_ == index) {
    pressed_ = kNone;
    c.pressed = false;
  }
  changed(index, property);
}

// A group is the radio buttons that share a parent, so all top-level radios form one group. A
// value that was never set counts as 0, and only the radios whose value actually changes are
// reported.
void FormModel::selectRadio(int index) {
  const int parent = controls_[static_cast<std::size_t>(index)].parent;
  for (int i = 0; i < count(); ++i) {
    Control& other = controls_[static_cast<std::size_t>(i)];
    if (other.spec->kind != Kind::RadioButton || other.parent != parent) continue;
    const std::int32_t want = i == index ? 1 : 0;
    auto it = other.numbers.find(prop::kRadioSelected);
    if (it != other.numbers.end() && it->second == want) continue;
    if (it == other.numbers.end() && want == 0) continue;
    other.numbers[prop::kRadioSelected] = want;
    changed(i, prop::kRadioSelected);
  }
}

// Ancestors' offsets are added: a control at (10, 5) inside a frame at (100, 50) lies at (110,
// 55).
Rect FormModel::rectInWindow(int index) const {
  const Control& c = control(index);
  Rect r{c.left, c.top, c.width, c.height};
  for (int p = c.parent; p >= 0; p = control(p).parent) {
    r.left += control(p).left;
    r.top += control(p).top;
  }
  return r;
}

bool FormModel::isShown(int index) const {
  for (int i = index; i >= 0; i = control(i).parent) {
    const Control& c = control(i);
    if (!c.visible) return false;
    // A ShapeFrame hides itself and its children unless kFrameShown is nonzero. This value is read
    // through get, so it is 0 unless the template's state or a later set gives it.
    if (c.spec->kind == Kind::ShapeFrame && get(i, prop::kFrameShown).toInt() == 0) return false;
  }
  return true;
}

namespace {
// Timers, Zip and WindowSkin controls never take a hit themselves, yet their children still can.
bool coversSurface(Kind kind) { return kind != Kind::Timer && kind != Kind::Zip && kind != Kind::WindowSkin; }
bool reactsToPointer(Kind kind) {
  return kind == Kind::Button || kind == Kind::Label || kind == Kind::CheckBox || kind == Kind::RadioButton ||
         kind == Kind::EditBox;
}
}  // namespace

bool FormModel::isInteractive(int index) const {
  if (index < 0 || index >= count()) return false;
  const Control& c = control(index);
  if (!reactsToPointer(c.spec->kind) || !isShown(index)) return false;
  // A disabled ancestor disables everything under it. A Button can also be disabled by its own
  // flag.
  for (int i = index; i >= 0; i = control(i).parent) {
    if (control(i).disabled) return false;
  }
  if (c.spec->kind == Kind::Button && get(index, prop::kButtonDisabled).toInt() != 0) return false;
  return true;
}

int FormModel::controlAt(int x, int y) const { return topmostAt(kNone, x, y); }

int FormModel::topmostAt(int parent, int x, int y) const {
  // The hit follows the drawing: among siblings the one listed first is drawn last, so lies on
  // top, and each control's children are drawn right after it, over it but under its
  // earlier-listed siblings and theirs.
  for (int i = 0; i < count(); ++i) {
    const Control& c = control(i);
    if (c.parent != parent || !isShown(i)) continue;
    // A child is tested before its parent's own rectangle because it is drawn over the parent.
    const int child = topmostAt(i, x, y);
    if (child != kNone) return child;
    if (coversSurface(c.spec->kind) && rectInWindow(i).contains(x, y)) return i;
  }
  return kNone;
}

int FormModel::captionButtonAt(int x, int y) const {
  if (skin_ == kNone) return kNone;
  const auto& buttons = tmpl_.controls[static_cast<std::size_t>(skin_)].captionButtons;
  // Buttons are tested in listed order. The answer is an index into the skin's captionButtons
  // list, and no button is found without a skin.
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const CaptionButton& b = buttons[i];
    if (Rect{b.left, b.top, b.width, b.height}.contains(x, y)) return static_cast<int>(i);
  }
  return kNone;
}

void FormModel::changed(int index, int property) {
  if (onChange) onChange(index, property);
}

void FormModel::fire(int index, int event) {
  if (onEvent) onEvent(index, event);
}

// Both the old and the new hover target are reported with property -1, which marks a pointer-state
// change rather than a property change.
void FormModel::setHover(int index) {
  if (hover_ == index) return;
  const int old = hover_;
  hover_ = index;
  if (old >= 0) {
    controls_[static_cast<std::size_t>(old)].hover = false;
    changed(old, -1);
  }
  if (index >= 0) {
    controls_[static_cast<std::size_t>(index)].hover = true;
    changed(index, -1);
  }
}

void FormModel::pointerMove(int x, int y) {
  const int caption = captionButtonAt(x, y);
  if (caption != hoverCaption_) {
    hoverCaption_ = caption;
    changed(skin_, -1);
  }
  // A caption button under the pointer takes precedence over controls. Only an interactive control
  // gets hover.
  const int at = caption == kNone ? controlAt(x, y) : kNone;
  setHover(isInteractive(at) ? at : kNone);
}

void FormModel::pointerDown(int x, int y) {
  // Hover is brought up to date before the press. Labels fire on press, while the other kinds wait
  // for release.
  pointerMove(x, y);
  const int caption = captionButtonAt(x, y);
  if (caption != kNone) {
    pressedCaption_ = caption;
    changed(skin_, -1);
    return;
  }
  const int at = controlAt(x, y);
  if (!isInteractive(at)) return;
  Control& c = controls_[static_cast<std::size_t>(at)];
  pressed_ = at;
  c.pressed = true;
  changed(at, -1);
  if (c.spec->kind == Kind::Label) fire(at, event::kLabelPressed);
}

void FormModel::pointerUp(int x, int y) {
  if (pressedCaption_ != kNone) {
    const int caption = pressedCaption_;
    pressedCaption_ = kNone;
    changed(skin_, -1);
    // A caption button's role is passed on only when the pointer is released over the same button
    // it was pressed on.
    if (captionButtonAt(x, y) == caption && onCaptionButton) {
      onCaptionButton(tmpl_.controls[static_cast<std::size_t>(skin_)].captionButtons[static_cast<std::size_t>(caption)].role);
    }
    pointerMove(x, y);
    return;
  }
  const int index = pressed_;
  if (index == kNone) {
    pointerMove(x, y);
    return;
  }
  // Press state is cleared and reported before any handler runs, so handlers see the control as
  // released.
  pressed_ = kNone;
  Control& c = controls_[static_cast<std::size_t>(index)];
  c.pressed = false;
  changed(index, -1);
  pointerMove(x, y);
  // A click counts only when released over the control it began on, and only while it still
  // takes input (a handler may have disabled it meanwhile).
  if (controlAt(x, y) != index || !isInteractive(index)) return;
  switch (c.spec->kind) {
    case Kind::Button:
      fire(index, event::kClicked);
      break;
    case Kind::RadioButton:
      selectRadio(index);
      fire(index, event::kClicked);
      break;
    case Kind::CheckBox:
      set(index, prop::kCheckTicked, get(index, prop::kCheckTicked).toInt() == 0 ? 1 : 0);
      fire(index, event::kClicked);
      break;
    default:
      break;
  }
}

void FormModel::pointerLeave() {
  if (hoverCaption_ != kNone) {
    hoverCaption_ = kNone;
    changed(skin_, -1);
  }
  setHover(kNone);
}

// Drops any press without firing an event. Hover is left as it is.
void FormModel::cancelPress() {
  if (pressedCaption_ != kNone) {
    pressedCaption_ = kNone;
    changed(skin_, -1);
  }
  if (pressed_ != kNone) {
    controls_[static_cast<std::size_t>(pressed_)].pressed = false;
    changed(pressed_, -1);
    pressed_ = kNone;
  }
}

}  // namespace platform::ui
