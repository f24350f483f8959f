// The skinned window as the kit draws it: the real template, loaded and created as the installer
// does, drawn page by page into the layered window's surface, written to PNG files for people to
// look at, and probed at spots whose look is known.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "installer/controls.h"
#include "installer/startup.h"
#include "platform/form.h"
#include "platform/win32/form_window.h"
#include "platform/win32/render.h"
#include "platform/win32/resources.h"
#include "platform/ui/form_model.h"
#include "platform/ui/template.h"

namespace {

using namespace installer;
namespace prop = platform::prop;

struct Argb {
  int a, r, g, b;
};

// The surface holds premultiplied pixels; probes compare straight colours.
Argb at(const platform::win32::Surface& s, int x, int y) {
  const std::uint32_t p = s.pixel(x, y);
  Argb c{static_cast<int>(p >> 24), static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
         static_cast<int>(p & 0xFF)};
  if (c.a > 0 && c.a < 255) {
    c.r = c.r * 255 / c.a;
    c.g = c.g * 255 / c.a;
    c.b = c.b * 255 / c.a;
  }
  return c;
}

// Pixels in the rectangle that are clearly green: the words on an enabled green-lettered face.
int greenPixels(const platform::win32::Surface& s, int left, int top, int width, int height) {
  int n = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      const Argb c = at(s, x, y);
      n += c.a > 200 && c.g - c.r > 60 && c.g - c.b > 40;
    }
  }
  return n;
}

class KitRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SetEnvironmentVariableA("ProgramFiles", "C:\\Program Files");
    platform::loadWindow(主窗口, eventHandlers());
  }
  platform::win32::FormWindow& window() { return *platform::win32::FormWindow::current(); }
  const platform::win32::Surface& draw() {
    window().composeNow();
    return window().surface();
  }
  void show(ControlName page) {
    for (ControlName p : {页面1, 页面2, 页面3}) platform::writeProperty(p, prop::kFrameShown, p == page ? 1 : 0);
  }
  void save(const char* name) {
    const char* dir = std::getenv("TALLOWIN_SHOTS");
    if (!dir) return;
    CreateDirectoryA(dir, nullptr);
    const std::string path = std::string(dir) + "\\" + name;
    EXPECT_TRUE(platform::win32::Renderer::savePng(window().surface(), std::wstring(path.begin(), path.end())));
  }
};

TEST_F(KitRenderTest, TheSkinShapesTheWindow) {
  show(页面1);
  const auto& s = draw();
  ASSERT_EQ(s.width(), 900);
  ASSERT_EQ(s.height(), 562);
  EXPECT_EQ(at(s, 2, 300).a, 0);          // transparent along the edges
  EXPECT_EQ(at(s, 40, 300).a, 166);       // the translucent panel
  EXPECT_EQ(at(s, 40, 300).r, 0);
  EXPECT_EQ(at(s, 300, 560).a, 0);
  // No button where the hidden close button lies.
  const Argb corner = at(s, 858, 65);
  EXPECT_EQ(corner.a, 166);
  EXPECT_LT(corner.r + corner.g + corner.b, 30);
}

TEST_F(KitRenderTest, PageOneShowsItsFieldIconAndTexts) {
  show(页面1);
  const auto& s = draw();
  save("kit-page1.png");
  const Argb field = at(s, 75 + 20, 121 + 20);
  EXPECT_EQ(field.a, 255);
  EXPECT_GT(field.b, 200);
  EXPECT_GE(field.b, field.r);
  // The icon is drawn into its 25-pixel box: opaque somewhere in its middle.
  EXPECT_EQ(at(s, 40 + 12, 56 + 12).a, 255);
  // The next button carries its green words.
  EXPECT_GT(greenPixels(s, 75 + 128, 121 + 200, 184, 64), 100);
  // Texts, read back through the controls' properties.
  EXPECT_EQ(platform::readProperty(标签EX4, prop::kLabelText).toText(), "4.0.5.5");
  EXPECT_EQ(platform::readProperty(路径选择, prop::kEditContent).toText(), "C:\\Program Files\\Tallowin");
  EXPECT_EQ(platform::readProperty(主窗口, prop::kWindowCaption).toText(), "Tallowin -  安装");
  wchar_t caption[64] = {};
  GetWindowTextW(window().hwnd(), caption, 64);
  EXPECT_EQ(std::wstring(caption), L"Tallowin -  安装");
}

TEST_F(KitRenderTest, PageTwoShowsTheInstallButtonDisabledUntilTheAgreementIsAccepted) {
  show(页面2);
  platform::writeProperty(按钮EX1, prop::kButtonDisabled, 1);
  const auto& disabled = draw();
  save("kit-page2.png");
  const int greyed = greenPixels(disabled, 75 + 163, 121 + 274, 125, 39);
  EXPECT_LT(greyed, 5);
  EXPECT_GT(greenPixels(disabled, 75 + 296, 121 + 274, 125, 39), 50);  // the exit button is enabled
  platform::writeProperty(按钮EX1, prop::kButtonDisabled, 0);
  EXPECT_GT(greenPixels(draw(), 75 + 163, 121 + 274, 125, 39), 50);
  platform::writeProperty(按钮EX1, prop::kButtonDisabled, 1);
}

TEST_F(KitRenderTest, PageThreeShowsTheBannerAndTheBarFilledUpToThePosition) {
  show(页面3);
  platform::writeProperty(进度条EX1, prop::kProgressPosition, 40);
  const auto& s = draw();
  save("kit-page3.png");
  const Argb banner = at(s, 75 + 5, 121 + 5);
  EXPECT_EQ(banner.a, 255);
  EXPECT_NEAR(banner.r, 1, 2);
  EXPECT_NEAR(banner.g, 104, 2);
  EXPECT_NEAR(banner.b, 121, 2);
  const int barLeft = 75 + 37, barMiddle = 121 + 280 + 5;
  const Argb fill = at(s, barLeft + 40, barMiddle);  // 40 % of 375 pixels reaches x = 150
  EXPECT_GT(fill.g, fill.r);
  EXPECT_GT(fill.g, 150);
  // Past the fill the dark translucent track darkens the page field under it.
  const Argb beyond = at(s, barLeft + 300, barMiddle);
  const Argb page = at(s, barLeft + 300, barMiddle - 12);
  EXPECT_LT(beyond.r + beyond.g + beyond.b, page.r + page.g + page.b - 150);
  EXPECT_LT(beyond.g - beyond.r, 40);  // not the green fill
  EXPECT_EQ(platform::readProperty(进度, prop::kLabelText).toText(), "安装进度: 0 %");
  EXPECT_EQ(platform::readProperty(提示, prop::kLabelText).toText(), "准备中。。。");
  platform::writeProperty(进度条EX1, prop::kProgressPosition, 500);  // held at the maximum
  EXPECT_EQ(platform::readProperty(进度条EX1, prop::kProgressPosition).toInt(), 100);
  const Argb full = at(draw(), barLeft + 370, barMiddle);
  EXPECT_GT(full.r, 150);  // the fill's yellow end
  EXPECT_GT(full.g, 150);
}

// A progress point redraws only the bar, its label and the status line; the window must come out
// exactly as a whole redraw draws it, pixel for pixel, over all three pages' worth of pictures.
TEST_F(KitRenderTest, APartialRedrawLeavesTheSamePixelsAsAWholeOne) {
  show(页面3);
  draw();
  struct Step {
    int position;
    const char* label;
    const char* status;
  };
  const Step steps[] = {{1, "安装进度: 1 %", "安装系统准备中！...... _(:з」∠)_"},
                        {37, "安装进度: 37 %", "【主文件】 释放文件中！....  "},
                        {100, "安装进度: 100 %", "安装完成欢迎使用！点击开始即可打开Tallowin"}};
  for (const Step& step : steps) {
    platform::writeProperty(进度条EX1, prop::kProgressPosition, step.position);
    platform::writeProperty(进度, prop::kLabelText, step.label);
    platform::writeProperty(提示, prop::kLabelText, step.status);
    const auto& s = draw();
    const std::vector<std::uint32_t> partial(s.pixels(), s.pixels() + s.width() * s.height());
    // Hiding and showing the page again makes the next drawing a whole one.
    platform::writeProperty(页面3, prop::kFrameShown, 0);
    platform::writeProperty(页面3, prop::kFrameShown, 1);
    const auto& w = draw();
    const std::vector<std::uint32_t> whole(w.pixels(), w.pixels() + w.width() * w.height());
    int differing = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) differing += partial[i] != whole[i];
    EXPECT_EQ(differing, 0) << "at position " << step.position;
  }
  platform::writeProperty(进度条EX1, prop::kProgressPosition, 0);
  platform::writeProperty(进度, prop::kLabelText, "安装进度: 0 %");
  platform::writeProperty(提示, prop::kLabelText, "准备中。。。");
}

TEST_F(KitRenderTest, AShorterLabelTextClearsTheLinesThatTheLongerOneDrew) {
  show(页面3);
  // Three lines run past the status label's box; then one line alone, redrawn in part.
  platform::writeProperty(提示, prop::kLabelText, "第一行\n第二行\n第三行");
  draw();
  platform::writeProperty(提示, prop::kLabelText, "【主文件】 解压释放完成！");
  const auto& s = draw();
  const std::vector<std::uint32_t> partial(s.pixels(), s.pixels() + s.width() * s.height());
  platform::writeProperty(页面3, prop::kFrameShown, 0);
  platform::writeProperty(页面3, prop::kFrameShown, 1);
  const auto& w = draw();
  int differing = 0;
  for (std::size_t i = 0; i < partial.size(); ++i) differing += partial[i] != w.pixels()[i];
  EXPECT_EQ(differing, 0);
  platform::writeProperty(提示, prop::kLabelText, "准备中。。。");
}

// Two renderers of the real template, one that got the first drawing ready on its worker thread
// (decoded pictures, fonts, sized copies) and one that loads everything as it draws: drawn at once,
// while the worker may still be busy, every page comes out the same, pixel for pixel.
TEST(RendererPreparation, APreparedRendererDrawsWhatOneThatLoadsAsItDrawsDraws) {
  namespace ui = platform::ui;
  using platform::win32::Renderer;
  using platform::win32::Surface;
  auto source = [](const std::string& name) { return platform::win32::resourceBytes(name); };
  for (ControlName page : {页面1, 页面2, 页面3}) {
    ui::FormModel preparedModel(ui::windowTemplate()), plainModel(ui::windowTemplate());
    Renderer prepared(source), plain(source);
    prepared.prepare(preparedModel.tmpl());
    for (ui::FormModel* model : {&preparedModel, &plainModel}) {
      model->set(model->find(page), prop::kFrameShown, 1);
    }
    Surface a, b;
    ASSERT_TRUE(a.resize(900, 562));
    ASSERT_TRUE(b.resize(900, 562));
    ASSERT_TRUE(prepared.compose(preparedModel, a));
    ASSERT_TRUE(plain.compose(plainModel, b));
    int differing = 0;
    for (int i = 0; i < 900 * 562; ++i) differing += a.pixels()[i] != b.pixels()[i];
    EXPECT_EQ(differing, 0) << page;
    EXPECT_NE(a.pixel(40, 300), 0u) << page;  // the skin is there at all
  }
}

}  // namespace

namespace {

int timerTicks = 0;

void countTick() {
  // As the installer's own handler does: the first tick stops the timer.
  if (++timerTicks == 3) platform::writeProperty(时钟1, prop::kTimerPeriod, 0);
}

TEST(TimerControl, TicksEachPeriodWhileThePeriodIsAboveZero) {
  platform::loadWindow(主窗口, {{"onTimerTick", &countTick}});
  timerTicks = 0;
  platform::writeProperty(时钟1, prop::kTimerPeriod, 40);
  platform::delayPumping(600);
  EXPECT_EQ(timerTicks, 3);  // stopped by its handler at the third tick
  EXPECT_EQ(platform::readProperty(时钟1, prop::kTimerPeriod).toInt(), 0);
  platform::writeProperty(时钟1, prop::kTimerPeriod, 0);
  platform::delayPumping(200);
  EXPECT_EQ(timerTicks, 3);
}

}  // namespace
