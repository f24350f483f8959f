// The window template as the installer carries it: every control with its kind, parent, place,
// size, stored text, stored state and bound event, the long texts in their code page 936 form, and
// the handler table that the build made from it. (This file's literals are compiled to code page
// 936, as the installer's are.)
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "installer/startup.h"
#include "platform/form.h"
#include "platform/ui/template.h"

#ifndef TALLOWIN_HANDLERS_NOT_YET_DEFINED
#error "TALLOWIN_HANDLERS_NOT_YET_DEFINED lists the handlers that the build lets stay unbound"
#endif

namespace {

using platform::Text;
using platform::ui::Kind;

// Each test takes the template by value, so no test sees another's copy.
platform::ui::FormTemplate loadTemplate() { return platform::ui::windowTemplate(); }

// One expected control, listed in the template's own order.
struct Row {
  const char* name;
  Kind kind;
  const char* parent;
  int left, top, width, height;
  const char* text;  // nullptr: not compared (long texts are checked below)
  // The stored state maps an index to its value; the maps are compared whole, so a missing or
  // extra entry fails.
  std::map<int, std::int32_t> state;
  bool visible;
  // Each event number maps to the handler name bound to it; an empty map means that nothing is
  // bound.
  std::map<int, std::string> events;
};

TEST(WindowTemplate, HoldsEveryControlAsStored) {
  const Row rows[] = {
      {"支持我们", Kind::CheckBox, "页面1", 277, 270, 128, 24, "使用Vashtun为主页", {{10, 1}}, true, {}},
      {"按钮EX4", Kind::Button, "", 840, 56, 37, 18, "", {}, false, {{0, "onCloseClicked"}}},
      {"图片框EX3", Kind::PictureBox, "", 629, 472, 176, 70, "", {}, false, {}},
      {"签名", Kind::Label, "", 76, 452, 431, 67, nullptr, {}, true, {}},
      {"程序名", Kind::Label, "", 67, 57, 206, 24, "Tallowin -  安装", {}, true, {}},
      {"图标图片", Kind::PictureBox, "", 40, 56, 25, 25, "", {}, true, {}},
      {"页面1", Kind::ShapeFrame, "", 75, 123, 450, 320, "", {{10, 0}}, true, {}},
      {"标签EX4", Kind::Label, "页面1", 210, 272, 53, 20, "", {}, true, {}},
      {"标签EX2", Kind::Label, "页面1", 142, 272, 80, 20, "安装的版本：", {}, true, {}},
      {"标签EX1", Kind::Label, "页面1", 344, 297, 63, 20, "寻找路径", {}, true, {{4, "onBrowseClicked"}}},
      {"路径选择", Kind::EditBox, "页面1", 103, 297, 240, 20, "", {}, true, {}},
      {"标签EX3", Kind::Label, "页面1", 37, 298, 80, 20, "安装路径：", {}, true, {}},
      {"图片框EX2", Kind::PictureBox, "页面1", 132, 95, 176, 70, "", {}, true, {}},
      {"按钮EX3", Kind::Button, "页面1", 128, 200, 184, 64, "", {{15, 0}}, true, {{0, "onNextClicked"}}},
      {"时钟1", Kind::Timer, "页面3", 360, 291, 37, 26, "", {{8, 0}}, true, {{0, "onTimerTick"}}},
      {"ZIP压缩1", Kind::Zip, "", 344, 56, 40, 40, "", {}, true, {}},
      {"页面3", Kind::ShapeFrame, "", 75, 123, 450, 320, "", {{10, 0}}, true, {}},
      {"进度", Kind::Label, "页面3", 32, 291, 104, 24, "安装进度: 0 %", {}, true, {}},
      {"提示", Kind::Label, "页面3", 32, 256, 256, 24, "准备中。。。", {}, true, {}},
      {"进度条EX1", Kind::ProgressBar, "页面3", 37, 280, 375, 10, "", {{8, 0}, {10, 100}}, true, {}},
      {"图片框EX1", Kind::PictureBox, "页面3", 0, 0, 450, 250, "", {}, true, {}},
      {"页面2", Kind::ShapeFrame, "", 75, 123, 450, 320, "", {{10, 0}}, true, {}},
      {"按钮EX2", Kind::Button, "页面2", 296, 274, 125, 39, "", {{15, 0}}, true, {{0, "onExitClicked"}}},
      {"按钮EX1", Kind::Button, "页面2", 163, 274, 125, 39, "", {{15, 1}}, true, {{0, "onInstallClicked"}}},
      {"单选框EX2", Kind::RadioButton, "页面2", 35, 296, 117, 16, "我不同意该协议", {{10, 1}}, true,
       {{0, "onDisagreeSelected"}}},
      {"单选框EX1", Kind::RadioButton, "页面2", 35, 276, 104, 16, "我同意该协议", {{10, 0}}, true,
       {{0, "onAgreeSelected"}}},
      {"编辑框EX1", Kind::EditBox, "页面2", 8, 21, 432, 251, nullptr, {}, true, {}},
      {"窗口EX1", Kind::WindowSkin, "", 8, 8, 60, 60, "", {}, true, {}},
  };
  const platform::ui::FormTemplate t = loadTemplate();
  // The counts must agree before rows[i] and controls[i] are paired by index.
  ASSERT_EQ(t.controls.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    const platform::ui::ControlSpec& c = t.controls[i];
    SCOPED_TRACE(row.name);
    // Pairing by index means a reordered template fails here, even if every control is present.
    EXPECT_EQ(c.name, Text(row.name));  // the template's order is kept
    EXPECT_EQ(c.kind, row.kind);
    EXPECT_EQ(c.parent, Text(row.parent));
    EXPECT_EQ((std::array<int, 4>{c.left, c.top, c.width, c.height}),
              (std::array<int, 4>{row.left, row.top, row.width, row.height}));
    if (row.text) {
      EXPECT_EQ(c.text, Text(row.text));
    }
    EXPECT_EQ(c.state, row.state);
    EXPECT_EQ(c.visible, row.visible);
    EXPECT_EQ(c.events, row.events);
  }
  // The window's own record. Its caption is stored empty; the start-up tests see it set to the
  // program name only after creation.
  EXPECT_EQ(t.window.name, Text("主窗口"));
  EXPECT_EQ((std::array<int, 4>{t.window.left, t.window.top, t.window.width, t.window.height}),
            (std::array<int, 4>{50, 50, 900, 562}));
  EXPECT_EQ(t.window.caption, "");
  EXPECT_EQ(t.window.events, (std::map<int, std::string>{{0, "onWindowCreated"}}));
}

TEST(WindowTemplate, LongTextsHaveTheirSizeAndLinesInCodePage936) {
  const platform::ui::FormTemplate t = loadTemplate();
  auto textOf = [&](const char* name) {
    for (const auto& c : t.controls) {
      if (c.name == Text(name)) return c.text;
    }
    return Text();
  };
  // Lines are one more than the number of CRLF pairs. The search resumes two bytes past each
  // match, so "\r\n\r\n" counts as two breaks.
  auto lines = [](const Text& text) {
    std::size_t n = 1;
    for (std::size_t at = text.find("\r\n"); at != Text::npos; at = text.find("\r\n", at + 2)) ++n;
    return n;
  };
  const Text signature = textOf("签名");
  // The sizes are byte counts of the code page 936 form, where each Chinese character takes two
  // bytes.
  EXPECT_EQ(signature.size(), 218u);
  EXPECT_EQ(lines(signature), 4u);
  const Text agreement = textOf("编辑框EX1");
  EXPECT_EQ(agreement.size(), 1600u);
  EXPECT_EQ(lines(agreement), 30u);
  // A text ending in CRLF counts an empty last line, so 30 lines means 29 lines with text.
  EXPECT_EQ(agreement.substr(agreement.size() - 2), "\r\n");  // the last line is empty
}

TEST(WindowTemplate, FontsAndColoursOfTheTexts) {
  const platform::ui::FormTemplate t = loadTemplate();
  std::map<Text, const platform::ui::ControlSpec*> byName;
  for (const auto& c : t.controls) byName[c.name] = &c;
  // at() throws for a name that is not in the template, rather than adding a null entry.
  auto spec = [&](const char* name) { return byName.at(Text(name)); };
  using platform::ui::Rgb;
  EXPECT_EQ(spec("程序名")->font->face, Text("楷体"));
  EXPECT_EQ(spec("程序名")->font->size, 14);
  EXPECT_TRUE(spec("程序名")->font->bold);
  EXPECT_EQ(spec("程序名")->colour, (Rgb{255, 255, 255}));
  EXPECT_EQ(spec("签名")->font->face, Text("宋体"));
  EXPECT_TRUE(spec("签名")->font->bold);
  EXPECT_EQ(spec("签名")->colour, (Rgb{255, 255, 255}));
  for (const char* name : {"进度", "提示"}) {
    EXPECT_EQ(spec(name)->font->face, Text("楷体"));
    EXPECT_EQ(spec(name)->font->size, 12);
    EXPECT_EQ(spec(name)->colour, (Rgb{0, 0, 0}));
  }
  EXPECT_EQ(spec("路径选择")->font->face, Text("宋体"));
  EXPECT_EQ(spec("路径选择")->colour, (Rgb{34, 107, 150}));
  EXPECT_EQ(spec("标签EX4")->colour, (Rgb{255, 0, 0}));
  // The font is optional; 标签EX2 carries none, so the dereferences above rely on the other controls
  // having one.
  EXPECT_FALSE(spec("标签EX2")->font.has_value());
  EXPECT_EQ(spec("标签EX1")->colour, (Rgb{34, 107, 150}));
  // The hover and pressed colours are optional too, and are given only for this clickable label.
  EXPECT_EQ(*spec("标签EX1")->colourHover, (Rgb{0, 0, 255}));
  EXPECT_EQ(*spec("标签EX1")->colourPressed, (Rgb{255, 0, 0}));
  EXPECT_TRUE(spec("编辑框EX1")->multiline);
  EXPECT_TRUE(spec("编辑框EX1")->readOnly);
  EXPECT_FALSE(spec("路径选择")->multiline);
  EXPECT_FALSE(spec("路径选择")->readOnly);
}

// The handler table must match exactly the handlers the template binds, apart from those that the
// build lists as not yet defined.
TEST(WindowTemplate, EveryBoundHandlerIsInTheInstallersTableBarThoseNotDefinedYet) {
  std::set<std::string> notYet;
  // The list is read as whitespace-separated names; the #error above makes sure it exists.
  std::istringstream list(TALLOWIN_HANDLERS_NOT_YET_DEFINED);
  for (std::string name; list >> name;) notYet.insert(name);

  const platform::ui::FormTemplate t = loadTemplate();
  std::set<std::string> wanted;
  auto want = [&](const std::map<int, std::string>& events) {
    for (const auto& [number, handler] : events) {
      // A handler named in the list is not required, so the table may leave it out.
      if (!notYet.count(handler)) wanted.insert(handler);
    }
  };
  want(t.window.events);
  for (const auto& c : t.controls) want(c.events);

  std::set<std::string> table;
  for (const platform::EventBinding& b : installer::eventHandlers()) {
    SCOPED_TRACE(b.handlerName);
    EXPECT_NE(b.handler, nullptr);
    // insert reports false for a name already seen, which catches one handler listed twice.
    EXPECT_TRUE(table.insert(b.handlerName).second);  // each once
  }
  EXPECT_EQ(table, wanted);
  // onWindowCreated must stay required, so listing it as not yet defined fails here.
  EXPECT_TRUE(wanted.count("onWindowCreated"));
}

}  // namespace
