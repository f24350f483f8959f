// The window keeps answering through the installation's long work under Wine: the payload copy
// written out and the payload extracted handle the window's messages before they begin (so that
// the status written just before them is painted first) and again while a large file is on its
// way, not only once it is done.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "platform/system.h"
#include "tests/win32/system_fixtures.h"
#include "tests/zip/zip_writer.h"

namespace {

constexpr UINT kBeforeWork = WM_APP + 7;

// What the window reads of the work whenever it gets to answer: before the work, on a message
// posted just ahead of it; during the work, on each tick of a fast timer.
std::function<std::int64_t()> readBefore, readOnTick;
std::vector<std::int64_t> seenBefore, seenOnTicks;

LRESULT CALLBACK watchingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kBeforeWork) {
    seenBefore.push_back(readBefore());
    return 0;
  }
  if (message == WM_TIMER) {
    seenOnTicks.push_back(readOnTick());
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A file's size, or -1 while it is not there.
std::int64_t sizeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<std::int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// Large enough that the work takes several of the window's answering intervals.
constexpr std::int64_t kLarge = 96 << 20;

class LongWorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = system_tests::makeTestWindow(L"LongWorkTest", &watchingProc);
    ASSERT_NE(window, nullptr);
    seenBefore.clear();
    seenOnTicks.clear();
  }
  void TearDown() override {
    KillTimer(window, 1);
    DestroyWindow(window);
    system_tests::handlePendingMessages();
  }

  // What the installer leaves just before a long step: something for the window to handle (a
  // status written), and a timer whose ticks tell when the window answers afterwards.
  void beforeTheWork() {
    PostMessageW(window, kBeforeWork, 0, 0);
    SetTimer(window, 1, 1, nullptr);
  }

  // Ticks that came while the large file was there but not yet whole.
  int ticksMidWay() const {
    int n = 0;
    for (std::int64_t size : seenOnTicks) n += size > 0 && size < kLarge;
    return n;
  }

  HWND window = nullptr;
  system_tests::ThrowawayFolder folder;
};

TEST_F(LongWorkTest, WritingAFileAnswersBeforeItBeginsAndBetweenItsChunks) {
  const std::wstring file = folder.wide() + L"payload.zip";
  readBefore = readOnTick = [file] { return sizeOf(file); };
  beforeTheWork();
  ASSERT_TRUE(platform::writeFile(folder.text() + "payload.zip", platform::Bytes(kLarge, 'p')));
  EXPECT_EQ(seenBefore, std::vector<std::int64_t>{-1});  // handled before the file was made
  EXPECT_GE(ticksMidWay(), 1) << seenOnTicks.size() << " ticks in all";
  EXPECT_EQ(sizeOf(file), kLarge);
}

TEST_F(LongWorkTest, ExtractingAnswersBeforeItBeginsAndBetweenTheChunksOfAFile) {
  const std::string archive = folder.text() + "payload.zip";
  ASSERT_TRUE(testzip::writeArchive(archive, {testzip::Entry("first.txt", "first"),
                                              testzip::Entry("big.bin", std::string(kLarge, 'z'))}));
  const std::wstring target = folder.wide() + L"target";
  ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
  readBefore = [target] { return static_cast<std::int64_t>(system_tests::namesIn(target).size()); };
  readOnTick = [target] { return sizeOf(target + L"\\big.bin"); };
  beforeTheWork();
  ASSERT_EQ(platform::extractZip("ZIP压缩1", archive, folder.text() + "target"), 1);
  EXPECT_EQ(seenBefore, std::vector<std::int64_t>{0});  // handled before the first entry landed
  EXPECT_GE(ticksMidWay(), 1) << seenOnTicks.size() << " ticks in all";
  EXPECT_EQ(sizeOf(target + L"\\big.bin"), kLarge);
}

}  // namespace
