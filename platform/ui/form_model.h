// The window's controls as they stand while the installer runs: their properties by number, what
// is shown, what lies under a point, and how pointer input turns into control states and events.
//
// Nothing here draws or touches the system: the Win32 side feeds it window messages and draws what
// it holds, and the tests drive it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/ui/template.h"
#include "platform/value.h"

namespace platform::ui {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool contains(int x, int y) const { return x >= left && y >= top && x < left + width && y < top + height; }
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && width == o.width && height == o.height;
  }
};

// One control's live state.
struct Control {
  const ControlSpec* spec = nullptr;
  int parent = -1;  // index of the parent control, -1 for the window
  int left = 0, top = 0, width = 0, height = 0;
  std::int32_t tag = 0, mousePointer = 0;
  bool visible = true;    // host visibility (property 5)
  bool disabled = false;  // host disabled (property 6): takes no input at all
  Text text;
  std::map<int, std::int32_t> numbers;  // per-kind numeric properties by number
  Bytes image;                          // picture box: the image bytes put in
  bool hover = false;                   // the pointer is over it
  bool pressed = false;                 // the left button went down on it and is still held
};

class FormModel {
 public:
  // Index that stands for the window itself when a name is looked up.
  static constexpr int kWindow = -2;
  static constexpr int kNone = -1;

  explicit FormModel(FormTemplate tmpl);
  FormModel(const FormModel&) = delete;
  FormModel& operator=(const FormModel&) = delete;

  const FormTemplate& tmpl() const { return tmpl_; }
  int count() const { return static_cast<int>(controls_.size()); }
  const Control& control(int index) const { return controls_.at(static_cast<std::size_t>(index)); }
  // The control of that name, kWindow for the window's own name, kNone for an unknown name.
  int find(const Text& name) const;
  const Text& caption() const { return caption_; }
  // The window skin control, or kNone.
  int skin() const { return skin_; }

  // Properties by number (see platform/form.h). A property that the control does not have reads 0.
  Value get(int index, int property) const;
  void set(int index, int property, const Value& value);

  // The control's place in window coordinates.
  Rect rectInWindow(int index) const;
  // Shown: its host is visible, a shape frame is shown, and so is every parent.
  bool isShown(int index) const;
  // Takes pointer input: shown, not disabled and of a kind that reacts to the mouse.
  bool isInteractive(int index) const;
  // The topmost shown control under the point, of a kind that covers the window's surface (every
  // kind but timers, the ZIP control and the window skin), or kNone.
  int controlAt(int x, int y) const;
  // The caption button of the skin under the point, as an index into the skin's buttons, or kNone.
  int captionButtonAt(int x, int y) const;
  int hoverCaptionButton() const { return hoverCaption_; }
  int pressedCaptionButton() const { return pressedCaption_; }

  // Pointer input, in window coordinates.
  void pointerMove(int x, int y);
  void pointerDown(int x, int y);
  void pointerUp(int x, int y);
  void pointerLeave();
  // Forgets a press without firing anything (the button was released elsewhere, out of our sight).
  void cancelPress();
  // True while a press on a control or caption button waits for its release.
  bool pressActive() const { return pressed_ != kNone || pressedCaption_ != kNone; }

  // A control event to dispatch: (control index, event number). Fired after the model has reached
  // the state that the event reports, because a handler may run for the rest of the program.
  std::function<void(int index, int event)> onEvent;
  // Something that may change the window's look or a runtime object: (index or kWindow, property
  // number, or -1 for the pointer-driven look of a control or caption button).
  std::function<void(int index, int property)> onChange;
  // A caption button was clicked: its role.
  std::function<void(const std::string& role)> onCaptionButton;

 private:
  void changed(int index, int property);
  void fire(int index, int event);
  void setHover(int index);
  void selectRadio(int index);
  // The topmost shown control under the point among the descendants of `parent` (kNone: the
  // window's own controls), in drawing order.
  int topmostAt(int parent, int x, int y) const;

  FormTemplate tmpl_;
  std::vector<Control> controls_;
  Text caption_;
  int skin_ = kNone;
  int hover_ = kNone;
  int pressed_ = kNone;
  int hoverCaption_ = kNone;
  int pressedCaption_ = kNone;
};

}  // namespace platform::ui
