// The window template as the build compiles it into the installer: constant tables, written by
// resources/window/compile_template.py from resources/window/template.json and checked there.
//
// What the check promises, so that nothing at run time needs to look again: every parent is the
// index of an earlier or later control and no control is its own ancestor; the names are unique
// and none is the window's; every event is one that the control's kind fires; every text is
// code page 936 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui/template.h"

namespace platform::ui::tables {

// A constant array and its length.
template <typename T>
struct List {
  const T* items = nullptr;
  std::size_t count = 0;
  const T* begin() const { return items; }
  const T* end() const { return items + count; }
};

struct Number {
  int property;
  std::int32_t value;
};

struct Picture {
  const char* role;
  const char* file;  // a skin picture's file name
};

struct Event {
  int number;
  const char* handler;  // the installer's handler by name
};

struct Font {
  const char* face;
  int size;  // the em height in pixels
  bool bold;
};

struct CaptionButtonRecord {
  const char* role;
  int left, top, width, height;
};

struct Control {
  const char* name;
  Kind kind;
  int parent;  // index into the window's controls; -1: the window
  int left, top, width, height;
  bool visible;
  const char* text;
  List<Number> state;
  const Font* font;  // nullptr: the kit's default font
  Rgb colour;
  const Rgb* colourHover;    // nullptr: none
  const Rgb* colourPressed;  // nullptr: none
  VAlign valign;
  bool multiline;
  bool readOnly;
  List<Picture> pictures;
  List<Event> events;
  List<CaptionButtonRecord> captionButtons;
};

struct Window {
  const char* name;
  int left, top, width, height;
  const char* caption;
  List<Event> events;
  Font defaultFont;
  List<Control> controls;  // first listed lies on top
};

// The installer's main window, compiled in by the build.
extern const Window kMainWindow;

}  // namespace platform::ui::tables
