#include "document/line_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <type_traits>

namespace velmorax {
namespace {

// A line number is taken for nothing else, and nothing else for a line number, without a word.
static_assert(!std::is_convertible_v<LineNumber, std::uint32_t>);
static_assert(!std::is_convertible_v<std::uint32_t, LineNumber>);
static_assert(!std::is_convertible_v<int, LineNumber>);
static_assert(!std::is_convertible_v<LineNumber, bool>);
// Only a count moves a line; two lines are never added, scaled or compared with a number.
template <typename A, typename B>
concept Adds = requires(A a, B b) { a + b; };
template <typename A, typename B>
concept Scales = requires(A a, B b) { a * b; } || requires(A a, B b) { a / b; };
template <typename A, typename B>
concept Compares = requires(A a, B b) { a == b; } || requires(A a, B b) { a < b; };
static_assert(!Adds<LineNumber, LineNumber> && Adds<LineNumber, LineCount>);
static_assert(!Scales<LineNumber, int>);
static_assert(!Compares<LineNumber, int> && !Compares<LineNumber, LineCount>);
static_assert(Compares<LineNumber, LineNumber>);
static_assert(std::is_same_v<decltype(LineNumber{} - LineNumber{}), LineCount>);
static_assert(std::is_same_v<decltype(LineNumber{} + LineCount{}), LineNumber>);
// Held and passed as the integer it wraps.
static_assert(std::is_trivially_copyable_v<LineNumber> && sizeof(LineNumber) == 4);

TEST(LineNumberTest, MovesByCountsAndWrapsAt32BitsAsTheStoredNumbersDo) {
  static_assert(kFirstLine + 4 == 5_line && 5_line - 4 == kFirstLine);
  static_assert(9_line - 5_line == 4u);
  static_assert(LastLine(0) == kNoLine && LastLine(12) == 12_line);
  LineNumber last{UINT32_MAX};
  EXPECT_EQ(last + 1, kNoLine);
  EXPECT_EQ(++last, kNoLine);
  EXPECT_EQ(--last, 4294967295_line);
  EXPECT_EQ(kNoLine - 1, 4294967295_line);
  EXPECT_EQ(kNoLine - 4294967295_line, 1u);
  EXPECT_LT(4294967294_line, 4294967295_line);
  std::ostringstream shown;
  shown << 4294967295_line << " " << kNoLine;
  EXPECT_EQ(shown.str(), "4294967295 0");
}

}  // namespace
}  // namespace velmorax
