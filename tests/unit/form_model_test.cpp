// The kit's control logic, headless: what lies under the pointer, how a press becomes a click,
// radio groups, the progress bar's clamp, and which changes the window must redraw for.
#include "platform/ui/form_model.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/form.h"
#include "tests/double/platform_double.h"

namespace {

using platform::Text;
using platform::ui::FormModel;
using platform::ui::FormTemplate;
using platform::ui::Kind;
namespace prop = platform::prop;

// A window of 300 by 200 pixels with no control yet.
FormTemplate emptyForm() {
  FormTemplate t;
  t.window.name = "w";
  t.window.width = 300;
  t.window.height = 200;
  return t;
}

// Adds a control at the end of the list, under everything listed before it.
platform::ui::ControlSpec& addControl(FormTemplate& t, const char* name, Kind kind, const char* parent, int l, int tp,
                                      int w, int h) {
  platform::ui::ControlSpec s;
  s.name = name;
  s.kind = kind;
  s.parent = parent;
  s.left = l;
  s.top = tp;
  s.width = w;
  s.height = h;
  t.controls.push_back(s);
  return t.controls.back();
}

// A small window: a page with a button, a label that reacts to the pointer, two radio buttons and
// a check box; a second page; a progress bar and a timer on the window; caption buttons.
FormTemplate smallForm() {
  FormTemplate t = emptyForm();
  auto add = [&](const char* name, Kind kind, const char* parent, int l, int tp, int w, int h) -> auto& {
    return addControl(t, name, kind, parent, l, tp, w, h);
  };
  add("ok", Kind::Button, "page", 10, 10, 50, 20).events = {{0, "onOk"}};
  add("link", Kind::Label, "page", 10, 40, 50, 20).events = {{4, "onLink"}};
  add("yes", Kind::RadioButton, "page", 10, 70, 50, 15).events = {{0, "onYes"}};
  add("no", Kind::RadioButton, "page", 10, 90, 50, 15).state = {{10, 1}};
  add("tick", Kind::CheckBox, "page", 70, 70, 50, 15).state = {{10, 1}};
  add("page", Kind::ShapeFrame, "", 20, 20, 150, 120).state = {{10, 1}};
  add("other", Kind::RadioButton, "page2", 0, 0, 40, 15);
  add("page2", Kind::ShapeFrame, "", 20, 20, 150, 120).state = {{10, 0}};
  add("bar", Kind::ProgressBar, "", 180, 20, 100, 10).state = {{8, 0}, {10, 100}};
  add("clock", Kind::Timer, "", 180, 40, 10, 10);
  add("skin", Kind::WindowSkin, "", 0, 0, 10, 10).captionButtons = {{"min", 250, 2, 20, 12}, {"close", 272, 2, 20, 12}};
  return t;
}

class FormModelTest : public ::testing::Test {
 protected:
  FormModelTest() : form(smallForm()) {
    form.onEvent = [this](int index, int event) { events.emplace_back(form.control(index).spec->name, event); };
    form.onChange = [this](int index, int property) { changes.emplace_back(index, property); };
    form.onCaptionButton = [this](const std::string& role) { captions.push_back(role); };
  }
  int at(const char* name) { return form.find(name); }
  std::pair<int, int> centre(const char* name) {
    const auto r = form.rectInWindow(at(name));
    return {r.left + r.width / 2, r.top + r.height / 2};
  }
  void click(const char* name) {
    const auto [x, y] = centre(name);
    form.pointerDown(x, y);
    form.pointerUp(x, y);
  }
  int get(const char* name, int property) { return form.get(at(name), property).toInt(); }

  FormModel form;
  std::vector<std::pair<Text, int>> events;
  std::vector<std::pair<int, int>> changes;
  std::vector<std::string> captions;
};

TEST_F(FormModelTest, ChildrenLieOverTheirParentAndAHiddenPageHidesItsChildren) {
  const auto [x, y] = centre("ok");
  EXPECT_EQ(form.controlAt(x, y), at("ok"));
  EXPECT_EQ(form.controlAt(25, 135), at("page"));  // a spot of the page that no child covers
  EXPECT_EQ(form.controlAt(5, 5), FormModel::kNone);  // bare window: it can be dragged there
  EXPECT_EQ(form.controlAt(185, 45), FormModel::kNone);  // timers cover nothing
  EXPECT_FALSE(form.isShown(at("other")));
  form.set(at("page"), prop::kFrameShown, 0);
  form.set(at("page2"), prop::kFrameShown, 1);
  EXPECT_FALSE(form.isShown(at("ok")));
  EXPECT_EQ(form.controlAt(x, y), at("page2"));
  EXPECT_TRUE(form.isShown(at("other")));
  // The host's own visibility (property 5) hides as well.
  form.set(at("page2"), prop::kVisible, 0);
  EXPECT_FALSE(form.isShown(at("other")));
}

TEST_F(FormModelTest, PagesMoveWithTheirChildren) {
  form.set(at("page"), prop::kTop, 18);
  EXPECT_EQ(form.rectInWindow(at("ok")).top, 28);
  EXPECT_EQ(form.rectInWindow(at("ok")).left, 30);
}

TEST_F(FormModelTest, AButtonClicksOnlyWhenReleasedOverIt) {
  click("ok");
  EXPECT_EQ(events, (std::vector<std::pair<Text, int>>{{"ok", 0}}));
  events.clear();
  const auto [x, y] = centre("ok");
  form.pointerDown(x, y);
  EXPECT_TRUE(form.control(at("ok")).pressed);
  form.pointerUp(5, 5);  // released elsewhere
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(form.control(at("ok")).pressed);
}

TEST_F(FormModelTest, ADisabledButtonFiresNothingAndShowsNoPress) {
  form.set(at("ok"), prop::kButtonDisabled, 1);
  click("ok");
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(form.control(at("ok")).pressed);
  form.set(at("ok"), prop::kButtonDisabled, 0);
  click("ok");
  EXPECT_EQ(events.size(), 1u);
  // Disabled by the host (property 6), or through its page, it takes no input either.
  events.clear();
  form.set(at("page"), prop::kDisabled, 1);
  click("ok");
  EXPECT_TRUE(events.empty());
}

TEST_F(FormModelTest, ALabelFiresOnThePressAndTakesItsColourStates) {
  const auto [x, y] = centre("link");
  form.pointerMove(x, y);
  EXPECT_TRUE(form.control(at("link")).hover);
  form.pointerDown(x, y);
  EXPECT_EQ(events, (std::vector<std::pair<Text, int>>{{"link", 4}}));
  EXPECT_TRUE(form.control(at("link")).pressed);
  form.pointerUp(x, y);
  EXPECT_EQ(events.size(), 1u);  // nothing more on the release
  EXPECT_FALSE(form.control(at("link")).pressed);
  EXPECT_TRUE(form.control(at("link")).hover);
  form.pointerMove(5, 5);
  EXPECT_FALSE(form.control(at("link")).hover);
  form.pointerMove(x, y);
  form.pointerLeave();
  EXPECT_FALSE(form.control(at("link")).hover);
}

TEST_F(FormModelTest, ARadioButtonSelectsItselfDeselectsItsGroupThenFires) {
  form.onEvent = [this](int index, int event) {
    // The handler sees the group as the kit left it.
    EXPECT_EQ(get("yes", 10), 1);
    EXPECT_EQ(get("no", 10), 0);
    events.emplace_back(form.control(index).spec->name, event);
  };
  click("yes");
  EXPECT_EQ(events, (std::vector<std::pair<Text, int>>{{"yes", 0}}));
  // Clicking the selected one again fires again.
  click("yes");
  EXPECT_EQ(events.size(), 2u);
  // Another page's radio button is another group.
  form.set(at("other"), prop::kRadioSelected, 1);
  EXPECT_EQ(get("yes", 10), 1);
  // Selecting by property deselects the group too.
  form.onEvent = nullptr;
  form.set(at("no"), prop::kRadioSelected, 1);
  EXPECT_EQ(get("yes", 10), 0);
  EXPECT_EQ(get("no", 10), 1);
}

TEST_F(FormModelTest, ACheckBoxTogglesOnClick) {
  click("tick");
  EXPECT_EQ(get("tick", 10), 0);
  click("tick");
  EXPECT_EQ(get("tick", 10), 1);
}

TEST_F(FormModelTest, TheProgressPositionIsHeldBetweenZeroAndTheMaximum) {
  struct Case {
    int maximum, write, held;
  };
  const Case cases[] = {{100, 50, 50}, {100, 101, 100}, {100, -3, 0}, {100, 100, 100}, {10, 7, 7}, {0, 5, 0}};
  for (const Case& c : cases) {
    form.set(at("bar"), prop::kProgressMaximum, c.maximum);
    form.set(at("bar"), prop::kProgressPosition, c.write);
    EXPECT_EQ(get("bar", prop::kProgressPosition), c.held) << c.maximum << " " << c.write;
  }
  form.set(at("bar"), prop::kProgressMaximum, 100);
  form.set(at("bar"), prop::kProgressPosition, 80);
  form.set(at("bar"), prop::kProgressMaximum, 60);  // a lower maximum pulls the position down
  EXPECT_EQ(get("bar", prop::kProgressPosition), 60);
}

TEST_F(FormModelTest, OnlyRealChangesAskForARedraw) {
  form.set(at("ok"), prop::kLabelText, "");
  form.set(at("page"), prop::kFrameShown, 1);
  form.set(at("bar"), prop::kProgressPosition, 0);
  EXPECT_TRUE(changes.empty());
  form.set(at("bar"), prop::kProgressPosition, 3);
  form.set(at("bar"), prop::kProgressPosition, 3);
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{at("bar"), prop::kProgressPosition}}));
}

TEST_F(FormModelTest, PropertiesReadBackAsWrittenAndUnknownOnesReadZero) {
  form.set(at("link"), prop::kLabelText, "寻找");
  EXPECT_EQ(form.get(at("link"), prop::kLabelText).toText(), "寻找");
  form.set(at("clock"), prop::kTimerPeriod, 300);
  EXPECT_EQ(get("clock", prop::kTimerPeriod), 300);
  form.set(at("clock"), prop::kTimerPeriod, -1);
  EXPECT_EQ(get("clock", prop::kTimerPeriod), 0);
  EXPECT_EQ(get("ok", 42), 0);
  form.set(FormModel::kWindow, prop::kWindowCaption, "标题");
  EXPECT_EQ(form.caption(), "标题");
  EXPECT_EQ(form.get(FormModel::kNone, prop::kLeft).toInt(), 0);  // no such control
}

TEST_F(FormModelTest, CaptionButtonsClickLikeButtons) {
  form.pointerMove(280, 8);
  EXPECT_EQ(form.hoverCaptionButton(), 1);
  form.pointerDown(280, 8);
  EXPECT_EQ(form.pressedCaptionButton(), 1);
  EXPECT_TRUE(form.pressActive());
  form.pointerUp(280, 8);
  EXPECT_EQ(captions, (std::vector<std::string>{"close"}));
  form.pointerDown(255, 8);
  form.pointerUp(100, 100);  // dragged off: nothing
  EXPECT_EQ(captions.size(), 1u);
  EXPECT_EQ(form.captionButtonAt(5, 5), FormModel::kNone);
}

TEST_F(FormModelTest, ACancelledPressFiresNothing) {
  const auto [x, y] = centre("ok");
  form.pointerDown(x, y);
  form.cancelPress();
  EXPECT_FALSE(form.pressActive());
  form.pointerUp(x, y);
  EXPECT_TRUE(events.empty());
}

// Where controls overlap, a click goes to the one drawn on top: among siblings the first listed,
// and a window control listed before a page lies over that page's children too.
TEST(FormModelHits, AClickGoesToTheControlDrawnOnTop) {
  FormTemplate t = emptyForm();
  auto add = [&](const char* name, Kind kind, const char* parent, int l, int tp, int w, int h) {
    platform::ui::ControlSpec& s = addControl(t, name, kind, parent, l, tp, w, h);
    if (kind == Kind::ShapeFrame) s.state = {{prop::kFrameShown, 1}};
    if (kind == Kind::Button) s.events = {{0, "x"}};
  };
  add("front", Kind::Button, "", 40, 40, 60, 30);
  add("back", Kind::Button, "", 60, 50, 60, 30);
  add("badge", Kind::Button, "", 110, 110, 30, 20);
  add("page", Kind::ShapeFrame, "", 100, 100, 100, 80);
  add("inner", Kind::Button, "page", 5, 5, 50, 30);
  FormModel form(t);
  std::vector<Text> clicked;
  form.onEvent = [&](int index, int) { clicked.push_back(form.control(index).spec->name); };
  struct Case {
    int x, y;
    const char* want;
  };
  const Case cases[] = {
      {70, 60, "front"},   // both buttons: the first listed is on top
      {110, 75, "back"},   // the second alone
      {120, 120, "badge"}, // over the page's own button
      {150, 130, "inner"}, // the page's button beside the badge
      {180, 170, "page"},  // the page alone
  };
  for (const Case& c : cases) {
    const int at = form.controlAt(c.x, c.y);
    ASSERT_NE(at, FormModel::kNone) << c.want;
    EXPECT_EQ(form.control(at).spec->name, c.want);
    clicked.clear();
    form.pointerDown(c.x, c.y);
    form.pointerUp(c.x, c.y);
    if (form.control(at).spec->kind == Kind::Button) {
      EXPECT_EQ(clicked, std::vector<Text>{c.want});
    }
  }
}

// A control that takes no input changes nothing and fires nothing when clicked, however it came to
// be disabled, also when it is disabled between the press and the release.
TEST_F(FormModelTest, ADisabledControlTakesNoClick) {
  struct Case {
    const char* target;
    const char* disabled;  // the control or page whose property is set
    int property;
    bool betweenPressAndRelease;
  };
  const Case cases[] = {
      {"ok", "ok", prop::kButtonDisabled, false},
      {"ok", "ok", prop::kDisabled, false},
      {"yes", "yes", prop::kDisabled, false},
      {"tick", "tick", prop::kDisabled, false},
      {"link", "link", prop::kDisabled, false},
      {"yes", "page", prop::kDisabled, false},
      {"ok", "ok", prop::kButtonDisabled, true},
      {"yes", "yes", prop::kDisabled, true},
      {"tick", "page", prop::kDisabled, true},
  };
  for (const Case& c : cases) {
    FormModel fresh(smallForm());
    std::vector<int> fired;
    fresh.onEvent = [&](int, int event) { fired.push_back(event); };
    const int target = fresh.find(c.target);
    const auto r = fresh.rectInWindow(target);
    const int x = r.left + r.width / 2, y = r.top + r.height / 2;
    if (!c.betweenPressAndRelease) fresh.set(fresh.find(c.disabled), c.property, 1);
    fresh.pointerDown(x, y);
    if (c.betweenPressAndRelease) fired.clear();  // a label fires on the press, before
    if (c.betweenPressAndRelease) fresh.set(fresh.find(c.disabled), c.property, 1);
    fresh.pointerUp(x, y);
    SCOPED_TRACE(std::string(c.target) + " via " + c.disabled + "." + std::to_string(c.property) +
                 (c.betweenPressAndRelease ? " mid-click" : ""));
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(fresh.get(fresh.find("yes"), prop::kRadioSelected).toInt(), 0);
    EXPECT_EQ(fresh.get(fresh.find("tick"), prop::kCheckTicked).toInt(), 1);
    EXPECT_FALSE(fresh.control(target).pressed);
  }
}

}  // namespace
