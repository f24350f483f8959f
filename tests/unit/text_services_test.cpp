// The form runtime's portable text services: replacing the removal script's placeholders, and what
// the uninstall registration rests on: splitting the version, the installation date as text, and
// the leading number of a text; and the reading of the records that the installer carries.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/services.h"
#include "platform/text.h"
#include "platform/value.h"

namespace {

using platform::Text;

TEST(ReplaceTexts, APlaceholderMatchesOnlyWhereACharacterBegins) {
  struct Case {
    Text text, expected;
  };
  // "根目录" is B8 F9 C4 BF C2 BC. After a lead byte B8 the same bytes straddle characters
  // (B8 B8, F9 C4, BF C2, BC and what follows) and name no placeholder.
  const Case cases[] = {
      {"Rd \"根目录\"", "Rd \"D:\\Old\\\""},
      {"\xB8根目录x", "\xB8根目录x"},
      {"\x81\\根目录", "\x81\\D:\\Old\\"},  // after a character whose second byte is a backslash's
      {"根目录根目录", "D:\\Old\\D:\\Old\\"},
      {"执行文件名", "C:\\T\\根目录"},  // what is put in is never searched again
      {"根目", "根目"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::replaceTexts(c.text, {{"根目录", "D:\\Old\\"}, {"执行文件名", "C:\\T\\根目录"}}), c.expected)
        << c.text;
  }
}

struct SplitCase {
  Text text, separator;
  int limit;
  std::vector<Text> pieces;
};

TEST(SplitText, PiecesBeforeEachSeparatorThenANonEmptyRestUpToTheLimit) {
  const SplitCase cases[] = {
      {"4.0.5.5", ".", 3, {"4", "0", "5"}},  // the version's three pieces; the rest is dropped
      {"4.0.5.5", ".", 10, {"4", "0", "5", "5"}},
      {"4.0.", ".", 10, {"4", "0"}},          // an empty rest is no piece
      {"4..5", ".", 10, {"4", "", "5"}},      // an empty piece between two separators is one
      {".", ".", 10, {""}},
      {"4", ".", 3, {"4"}},
      {"", ".", 3, {}},
      {"4.0.5", ".", 0, {}},
      {"版本::4::0", "::", 2, {"版本", "4"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(platform::splitText(c.text, c.separator, c.limit), c.pieces) << c.text;
}

struct TimeCase {
  platform::DateTime time;
  Text text;
};

TEST(TimeToText, TheDateThenTheTimeDownToItsLastPartThatIsNotZero) {
  const TimeCase cases[] = {
      {{2026, 12, 14, 0, 0, 0}, "2026年12月14日"},  // midnight: the date alone
      {{2026, 3, 5, 9, 0, 0}, "2026年3月5日9时"},
      {{2026, 3, 5, 9, 30, 0}, "2026年3月5日9时30分"},
      {{2026, 3, 5, 9, 0, 5}, "2026年3月5日9时0分5秒"},
      {{2026, 3, 5, 0, 0, 5}, "2026年3月5日0时0分5秒"},
      {{2026, 3, 5, 0, 7, 0}, "2026年3月5日0时7分"},
      {{2026, 1, 1, 23, 59, 59}, "2026年1月1日23时59分59秒"},
  };
  for (const TimeCase& c : cases) EXPECT_EQ(platform::timeToText(c.time, 1), c.text) << c.text;
}

TEST(TimeToText, AnyOtherModeGivesTheNumericFormWithTwoDigitMinutesAndSeconds) {
  const TimeCase cases[] = {
      {{2026, 3, 5, 9, 7, 5}, "2026-3-5 9:07:05"},
      {{2026, 12, 14, 23, 59, 59}, "2026-12-14 23:59:59"},
      {{2026, 1, 1, 0, 0, 0}, "2026-1-1 0:00:00"},
  };
  for (const TimeCase& c : cases) EXPECT_EQ(platform::timeToText(c.time, 0), c.text) << c.text;
}

struct NumberCase {
  Text text;
  std::int32_t number;
};

TEST(TextToInt, TheLeadingDecimalNumberAfterBlanksAndOneSign) {
  const NumberCase cases[] = {
      {"4", 4},
      {"0", 0},
      {" \t\r\n42abc", 42},
      {"-7", -7},
      {"+8", 8},
      {"5.5", 5},
      {"0x10", 0},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},  // the sign belongs to the digits
      {"--5", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},  // held at the limits of a 32-bit number
      {"-2147483648", INT_MIN},
      {"-99999999999", INT_MIN},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(platform::textToInt(c.text), c.number) << c.text;
}

struct BackslashCase {
  Text text;
  bool endsWithOne;
};

TEST(EndsWithBackslash, OnlyWhenTheLastCharacterIsABackslashNotASecondByte) {
  // 乗 is 0x81 0x5C in code page 936: its second byte is the backslash's.
  ASSERT_EQ(Text("乗"), "\x81\x5c");
  const BackslashCase cases[] = {
      {"C:\\Games\\乗", false},
      {"C:\\Games\\乗\\", true},
      {"乗", false},
      {"乗乗", false},
      {"\\乗", false},
      {"C:\\Games\\乗\\乗", false},
      {"C:\\", true},
      {"Z:\\", true},
      {"\\", true},
      {"", false},
      {"C:\\Games", false},
      {"C:\\Games\\", true},
      {"C:\\Games\\\\", true},
      {"D:\\游戏", false},
      {"D:\\游戏\\", true},
      {"C:\\Games\\\x81", false},     // a lead byte left alone at the end
      {"\x81", false},
      {"C:\\Games\\\x81\\\\", true},  // 乗 and then a backslash of its own
      {"a\x81\\b\\", true},           // 乗 in the middle, a backslash at the end
  };
  for (const BackslashCase& c : cases) EXPECT_EQ(platform::endsWithBackslash(c.text), c.endsWithOne) << c.text;
}

// A record: a 32-bit count of 1, a 32-bit length, then that many bytes.
platform::Bytes record(std::uint32_t count, std::uint32_t length, const platform::Bytes& body) {
  platform::Bytes out;
  for (std::uint32_t v : {count, length}) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(BytesOfRecord, ReadsTheBodyAndRefusesAMalformedRecord) {
  const platform::Bytes body{'P', 'K', 3, 4};
  EXPECT_EQ(platform::bytesOfRecord(record(1, 4, body)), body);
  EXPECT_EQ(platform::bytesOfRecord(record(1, 2, body)), (platform::Bytes{'P', 'K'}));  // what follows is not its own
  EXPECT_TRUE(platform::bytesOfRecord(record(2, 4, body)).empty());   // a count other than 1
  EXPECT_TRUE(platform::bytesOfRecord(record(1, 5, body)).empty());   // a length past the end
  EXPECT_TRUE(platform::bytesOfRecord(platform::Bytes{1, 0, 0}).empty());
}

// A payload of many megabytes is copied chunk by chunk, the caller's turn between them.
TEST(BytesOfRecord, ALargeBodyIsCopiedWholeWithTheCallersTurnBetweenChunks) {
  platform::Bytes body(9 * 1024 * 1024 + 5);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
  const platform::Bytes image = record(1, static_cast<std::uint32_t>(body.size()), body);
  int turns = 0;
  EXPECT_EQ(platform::bytesOfRecord(image.data(), image.size(), [&turns] { ++turns; }), body);
  EXPECT_EQ(turns, 3);  // after 4 MiB, 8 MiB and the rest
}

}  // namespace
