// The window template: the main window and its controls as stored, before anything runs.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/value.h"

namespace platform::ui {

enum class Kind {
  WindowSkin,   // skins the whole window; draws nothing at its own place
  ShapeFrame,   // a page: a picture that shows or hides its children with itself
  Label,
  Button,
  PictureBox,
  CheckBox,
  RadioButton,
  EditBox,
  ProgressBar,
  Timer,        // invisible at run time
  Zip,          // invisible at run time
};

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct FontSpec {
  Text face;      // code page 936
  int size = 12;  // the em height in pixels
  bool bold = false;
};

enum class VAlign { Centre, Top };

// A caption button that the window skin draws on the window's surface.
struct CaptionButton {
  std::string role;  // "min", "max", "restore" or "close"
  int left = 0, top = 0, width = 0, height = 0;
};

struct ControlSpec {
  Text name;        // code page 936, as the installer names it
  Kind kind = Kind::Label;
  Text parent;      // empty: the window
  int left = 0, top = 0, width = 0, height = 0;
  bool visible = true;                  // the host's visibility (property 5)
  Text text;                            // stored text (labels, edit boxes, check and radio boxes)
  std::map<int, std::int32_t> state;    // stored per-kind properties by number
  std::optional<FontSpec> font;         // none: the kit's default font
  Rgb colour;                           // text colour
  std::optional<Rgb> colourHover;       // labels: while the pointer is over it
  std::optional<Rgb> colourPressed;     // labels: while the left button is held down on it
  VAlign valign = VAlign::Centre;
  bool multiline = false;
  bool readOnly = false;
  std::map<std::string, std::string> pictures;  // role -> picture file name
  std::map<int, std::string> events;            // event number -> handler name
  std::vector<CaptionButton> captionButtons;    // window skin only
};

struct WindowSpec {
  Text name;
  int left = 0, top = 0, width = 0, height = 0;
  Text caption;
  std::map<int, std::string> events;
};

struct FormTemplate {
  WindowSpec window;
  FontSpec defaultFont;
  std::vector<ControlSpec> controls;  // first listed lies on top
};

// The main window's template as the build checked it and compiled it into the installer, from
// resources/window/template.json: every text in code page 936, every parent naming a control of
// the template, no control its own ancestor, no two controls of one name. Made afresh on each call.
FormTemplate windowTemplate();

}  // namespace platform::ui
