#include "installer/random_letters.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/double/platform_double.h"

namespace {

using installer::randomInRange;
using installer::randomLetters;

class RandomLettersTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
  fake::Platform& sys() { return fake::platform(); }
};

struct DrawCase {
  std::int32_t low, high;
  std::uint64_t counter;
  std::int32_t expected;
};

TEST_F(RandomLettersTest, DrawsFromTheCountersLow32BitsWithWrappingArithmetic) {
  const DrawCase cases[] = {
      {97, 122, 0, 104},                      // h
      {97, 122, 1, 101},                      // e
      {97, 122, 2, 98},                       // b
      {97, 122, 0xFFFFFFFFull, 103},          // x wraps to 2^32 - 16: g, not w
      {65, 90, 0, 72},                        // H
      {1, 2, 7, 1},                           // odd counter: 1
      {1, 2, 8, 2},                           // even counter: 2
      {97, 122, 0xABCD00000001ull, 101},      // the high 32 bits play no part
      {5, 5, 123456789, 5},
      {-3, 3, 0, -3},                         // x = 7: 7 mod 7 = 0
      {-3, 3, 1, -1},                         // x = 30: 30 mod 7 = 2
      {INT_MIN, INT_MAX, 0, INT_MIN + 7},     // the span wraps to 0: every value is in range
  };
  for (const DrawCase& c : cases) {
    fake::reset();
    sys().counterValues = {c.counter};
    EXPECT_EQ(randomInRange(c.low, c.high), c.expected) << c.low << ".." << c.high << " t=" << c.counter;
    EXPECT_EQ(sys().counterReads, 1);
  }
}

TEST_F(RandomLettersTest, ReversedRangeAnswersZeroWithoutReadingTheCounter) {
  EXPECT_EQ(randomInRange(3, 2), 0);
  EXPECT_EQ(randomInRange(INT_MAX, INT_MIN), 0);
  EXPECT_EQ(sys().counterReads, 0);
}

TEST_F(RandomLettersTest, CountOfZeroOrLessGivesTheEmptyText) {
  EXPECT_EQ(randomLetters(0, 2), "");
  EXPECT_EQ(randomLetters(-4, 1), "");
  EXPECT_EQ(sys().counterReads, 0);
}

TEST_F(RandomLettersTest, ModesChooseTheCase) {
  sys().counterValues = {0, 1, 2};
  EXPECT_EQ(randomLetters(3), "heb");  // no mode: lower case
  sys().counterValues = {0};
  EXPECT_EQ(randomLetters(1, 1), "H");
  // Mixed: the case draw comes first; an odd counter there gives lower case.
  sys().counterValues = {1, 0, 2, 0};
  EXPECT_EQ(randomLetters(2, 2), "hH");
  // Every mode other than 0 and 1 mixes, negative ones included.
  sys().counterValues = {1, 1};
  EXPECT_EQ(randomLetters(1, -7), "e");
}

TEST_F(RandomLettersTest, SixteenMixedLettersAreSixteenAsciiLetters) {
  std::uint64_t t = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 32; ++i) sys().counterValues.push_back(t += 0x632BE59BD9B4E019ull);
  const platform::Text letters = randomLetters(16, 2);
  ASSERT_EQ(letters.size(), 16u);
  for (char c : letters) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << c;
  EXPECT_EQ(sys().counterReads, 32);
}

}  // namespace
