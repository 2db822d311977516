/*
 * Compares the conversion helpers with literal results: numbers to text and back, letter case,
 * time stamps, clock seconds and message boxes. The parsing tests walk tables of inputs under
 * SCOPED_TRACE, so a failure shows the text that caused it. Text that is no number gives 0 rather
 * than an error, so a caller cannot tell it from a real zero. Clock, dialog and beep results are
 * set and read through a FakePlatform.
 */
#include "terminal/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace zel {
namespace {

TEST(TextHelpers, NumbersAsText) {
  EXPECT_EQ(NumberToShortText(0), "");
  EXPECT_EQ(NumberToShortText(-5), "-5");
  EXPECT_EQ(NumberToShortText(1234567), "1234567");
  EXPECT_EQ(NumberToText(0), "0");
  EXPECT_EQ(NumberToText(-2147483648LL), "-2147483648");
  EXPECT_EQ(WordToText(65535), "65535");
}

TEST(TextHelpers, TextAsNumbers) {
  struct Case {
    std::string text;
    int number;
    std::uint16_t word;
  };
  // A word holds 0 to 65535, so "-7" and "65536" parse as numbers but give the word 0. Leading
  // blanks are accepted, while one trailing blank spoils the whole text.
  const std::vector<Case> cases = {
      {"12", 12, 12},
      {"  -7", -7, 0},
      {"+3", 3, 3},
      {"007", 7, 7},
      {"65536", 65536, 0},
      {"2147483647", 2147483647, 0},
      {"2147483648", 0, 0},
      {"12a", 0, 0},
      {"12 ", 0, 0},
      {"", 0, 0},
      {"-", 0, 0},
      {"1.5", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToNumber(c.text), c.number);
    EXPECT_EQ(TextToWord(c.text), c.word);
  }
  // Only the first 20 characters count for the short form, 80 for the long one.
  const std::string ones = std::string(19, '0') + "12";
  // The 21 characters are cut to 20, which leaves 19 zeros and the 1. Two lines down, 81
  // characters are cut to 80 and the final 5 is lost.
  EXPECT_EQ(ShortTextToNumber(ones), 1);
  EXPECT_EQ(TextToNumber(ones), 12);
  EXPECT_EQ(TextToNumber(std::string(79, '0') + "45"), 4);
}

TEST(TextHelpers, TextAsReal) {
  struct Case {
    std::string text;
    double value;
  };
  const std::vector<Case> cases = {
      {"1.5", 1.5}, {" -2e3", -2000.0}, {".25", 0.25}, {"+4", 4.0},
      {"abc", 0.0}, {"1.5x", 0.0},      {"inf", 0.0},  {"0x10", 0.0}, {"", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(TextToReal(c.text), c.value);
  }
}

TEST(TextHelpers, CaseAndCharacterTests) {
  EXPECT_EQ(UpperCase("abc xyz \xE4"), "ABC XYZ \xE4");
  EXPECT_EQ(LowerCase("ABC \xC4\xD6\xDE \xD7 \x8A\x9F"), "abc \xE4\xF6\xFE \xD7 \x9A\xFF");
  EXPECT_TRUE(AllDigits(""));
  EXPECT_TRUE(AllDigits("0123456789"));
  EXPECT_FALSE(AllDigits("12a"));
  EXPECT_FALSE(AllDigits(" 1"));
  EXPECT_EQ(TextBefore("Swedish ;1101", ';'), "Swedish ");
  EXPECT_EQ(TextBefore(";1101", ';'), ";1101");
  EXPECT_EQ(TextBefore("Swedish", ';'), "Swedish");
}

TEST(TextHelpers, TimeStampsCountTwelveDayMonths) {
  // Days count as month * 12 + day: January 31 is 12 + 31 = 43, February 1 only 24 + 1 = 25.
  // Splitting 43 gives 3 * 12 + 7, hence March 7 in the last check.
  EXPECT_GT(TimeStamp(1995, 1, 31, 12, 0, 0), TimeStamp(1995, 2, 1, 0, 0, 0));
  EXPECT_EQ(TimeStamp(1991, 0, 0, 0, 0, 1), 365 * 86400 + 1);
  EXPECT_EQ(TimeStampNow(DateTime{1996, 3, 4, 5, 6, 7}), TimeStamp(1996, 3, 4, 5, 6, 7));

  const std::vector<DateTime> times = {
      {1990, 1, 1, 0, 0, 0}, {1991, 12, 11, 23, 59, 59}, {2024, 6, 5, 12, 30, 15},
      {2099, 2, 0, 1, 2, 3},
  };
  for (const DateTime& t : times) {
    SCOPED_TRACE(t.year);
    EXPECT_EQ(SplitTimeStamp(TimeStamp(t.year, t.month, t.day, t.hour, t.minute, t.second)), t);
  }
  // A day of 12 or more spills into the month.
  EXPECT_EQ(SplitTimeStamp(TimeStamp(1995, 1, 31, 0, 0, 0)), (DateTime{1995, 3, 7, 0, 0, 0}));
}

TEST(TextHelpers, ClockAndMessages) {
  test::FakePlatform fake;
  fake.clock.now = 12'999;
  EXPECT_EQ(ClockSeconds(fake.clock), 12);

  DebugMessage(fake.dialogs, fake.windows, "value", -3);
  ASSERT_EQ(fake.dialogs.shown.size(), 1u);
  EXPECT_EQ(fake.dialogs.shown[0].caption, "Debug message");
  EXPECT_EQ(fake.dialogs.shown[0].text, "value\r\n-3");
  // The message itself beeps once; DoubleBeep then adds two to the same counter.
  EXPECT_EQ(fake.windows.beeps, 1);
  DoubleBeep(fake.windows);
  EXPECT_EQ(fake.windows.beeps, 3);
}

}  // namespace
}  // namespace zel
