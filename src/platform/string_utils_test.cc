/*
 * Holds the text helpers to their edges: counts below 0 and above 80, texts of blanks only, widths
 * 0 and 81, bytes beyond ASCII and numbers around a given maximum. Tables of cases drive the
 * trimming and number tests, whose loops print the quoted input of a failed case.
 */
#include "platform/string_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace velmorax {
namespace {

TEST(StringUtilsTest, SpacesAndRepeatChar) {
  EXPECT_EQ(Spaces(0), "");
  EXPECT_EQ(Spaces(-5), "");
  EXPECT_EQ(Spaces(100), std::string(80, ' '));
  EXPECT_EQ(RepeatChar('-', 200), std::string(80, '-'));
  EXPECT_EQ(RepeatChar('-', 3), "---");
}

TEST(StringUtilsTest, NumbersHaveNoPadding) {
  EXPECT_EQ(WordToText(10000), "10000");
  EXPECT_EQ(WordToText(9), "9");
  EXPECT_EQ(WordToText(0), "0");
  EXPECT_EQ(WordToText(4294967295u), "4294967295");
  EXPECT_EQ(IntToText(-32768), "-32768");
  EXPECT_EQ(IntToText(0), "0");
}

TEST(StringUtilsTest, TrimSpacesAndTrimmedViewAgree) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  word  ", "word"}, {"   ", " "},       {" ", " "},
      {"", ""},             {"\tx ", "\tx"},   {std::string(120, ' '), " "},
      {"a b", "a b"},
  };
  // One table for both functions holds them to the same result; the tab stays because it is not
  // 20h.
  for (const Case& c : cases) {
    EXPECT_EQ(TrimSpaces(c.in), c.out) << '"' << c.in << '"';
    EXPECT_EQ(TrimmedView(c.in), c.out) << '"' << c.in << '"';
  }
  const std::string long_text = " " + std::string(130, 'x');
  EXPECT_EQ(TrimmedView(long_text).size(), 130u);  // only TrimSpaces cuts to 120
}

TEST(StringUtilsTest, FitToWidth) {
  EXPECT_EQ(FitToWidth("abc", 5), "abc  ");
  EXPECT_EQ(FitToWidth("abc", 2), "ab");
  EXPECT_EQ(FitToWidth("abc", 0), "");
  EXPECT_EQ(FitToWidth("abc", 81), "");
  // The source is longer than the 80 characters a result can hold, and the cut still lands on 79.
  EXPECT_EQ(FitToWidth(std::string(100, 'x'), 79), std::string(79, 'x'));
}

TEST(StringUtilsTest, UpperCaseFoldsOnlyAsciiLetters) {
  // The opening brace is the byte right after z, so it shows where the folded range ends.
  EXPECT_EQ(UpperCase("liver {z}"), "LIVER {Z}");
  EXPECT_EQ(UpperCase("\x82t\xe9"), "\x82T\xe9");  // code page 437 letters stay
}

}  // namespace
}  // namespace velmorax

namespace velmorax {
namespace {

TEST(StringUtilsTest, ParseInteger) {
  constexpr std::int64_t k32 = 2147483647;
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {" 12", 12},         {"12 ", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
      {"$1F", 31},         {"$1f", 31},           {"-1", -1},            {"+5", 5},
      {"-", std::nullopt}, {"$", std::nullopt},   {"$G", std::nullopt},  {"40000", 40000},
      {"2147483647", k32}, {"2147483648", std::nullopt},                 {"3000000000", std::nullopt},
      {"12a", std::nullopt}, {"- 1", std::nullopt},
  };
  // 3000000000 fails at its last digit: 300000000 is already above 2147483647 / 10 = 214748364.
  for (const Case& c : cases) {
    EXPECT_EQ(ParseInteger(c.text, k32), c.value) << '"' << c.text << '"';
  }
  // A largest number below one digit refuses that digit.
  EXPECT_EQ(ParseInteger("7", 5), std::nullopt);
  EXPECT_EQ(ParseInteger("5", 5), 5);
  // F is 15 and is refused as a digit above 9; the division alone would let it through, since (9 -
  // 15) / 16 is 0.
  EXPECT_EQ(ParseInteger("$F", 9), std::nullopt);
}

}  // namespace
}  // namespace velmorax
