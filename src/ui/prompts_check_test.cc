/*
 * Tests the helpers that predict what typed input answers. TypedAnswer applies the line editing,
 * and ExpectedNumber reads a text as a number within a limit. The second test joins number pieces
 * at random and passes them to CheckNumberAnswers, whose returned text must be empty.
 */
#include "ui/prompts_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace velmorax {
namespace {

// A leading blank, a sign and $ for hexadecimal may come before the digits, so " -$1f" gives -31.
// One above the limit, a sign without digits and a trailing blank all give no number.
TEST(PromptsCheckTest, TheRulesWrittenOut) {
  EXPECT_EQ(ExpectedNumber(" -$1f", 100), -31);
  EXPECT_EQ(ExpectedNumber("2147483648", INT32_MAX), std::nullopt);
  EXPECT_EQ(ExpectedNumber("+", INT32_MAX), std::nullopt);
  EXPECT_EQ(ExpectedNumber("12 ", INT32_MAX), std::nullopt);
  // The literal is split because a hexadecimal escape takes in any hex digits that follow, so 4
  // and 5 would join \x1b. Backspace turns 12 into 1, the 3 makes 13, and escape drops the line,
  // leaving 45.
  EXPECT_EQ(TypedAnswer("12\b3\x1b"
                        "45"),
            "45");
}

// Numbers near every limit, with signs, blanks, hexadecimal and line editing, the same ones on
// every run.
TEST(PromptsCheckTest, AnyTypedNumber) {
  const char* const pieces[] = {" ",
                                "+",
                                "-",
                                "$",
                                "0",
                                "7",
                                "9",
                                "F",
                                "f",
                                "g",
                                "\b",
                                "\x1b",
                                "32767",
                                "32768",
                                "65535",
                                "65536",
                                "2147483647",
                                "2147483648",
                                "$7FFFFFFF",
                                "$80000000",
                                "4294967295",
                                "4294967296",
                                "9223372036854775807",
                                "9223372036854775808",
                                "$FFFFFFFFFFFFFFFF",
                                "00000000000000000000001"};
  std::mt19937 random(99);
  for (int round = 0; round < 2000; ++round) {
    std::string input;
    for (int n = 1 + static_cast<int>(random() % 5); n > 0; --n) {
      // About one piece in eight is a single random byte, which may be a control character or
      // zero.
      input += random() % 8 == 0 ? std::string(1, static_cast<char>(random()))
                                 : std::string(pieces[random() % std::size(pieces)]);
    }
    ASSERT_EQ(CheckNumberAnswers(input), "") << ::testing::PrintToString(input);
  }
}

}  // namespace
}  // namespace velmorax
