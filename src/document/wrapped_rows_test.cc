#include "document/wrapped_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fixture_document.h"
#include "testing/scoped_env.h"

namespace velmorax {
namespace {

// The rows of line 1 as text: each column's character, '|' for a wide one's second half.
std::vector<std::u32string> Rows(const Document& document, int width) {
  std::vector<std::u32string> rows;
  WrappedRows wrapped(document, kFirstLine, width);
  for (LineRow row; wrapped.Next(row);) {
    std::u32string& text = rows.emplace_back();
    for (const RowColumn& column : row.columns) {
      text += column.shown == kWideRightHalf ? U'|' : column.shown;
    }
  }
  return rows;
}

TEST(WrappedRowsTest, RowsAreCutBetweenCharactersWithTheTabStopsOfTheWholeLine) {
  struct Case {
    const char* encoding;
    std::string line;
    int width;
    std::vector<std::u32string> rows;
  };
  const Case cases[] = {
      {"cp437", "abcdefgh", 3, {U"abc", U"def", U"gh"}},
      {"cp437", "abcdef", 3, {U"abc", U"def"}},
      {"cp437", "", 3, {U""}},
      {"cp437", "a\tb", 2, {U"a○", U"b"}},         // a tab is a glyph of its own there
      {"utf-8", "ab漢c", 3, {U"ab", U"漢|c"}},     // the wide character starts the next row
      {"utf-8", "ab\tc", 5, {U"ab   ", U"   c"}},  // the tab reaches column 8 of the line
      {"utf-8", "éé\u0301é", 2, {U"éé", U"é"}},    // the accent stays on its letter
      {"utf-8", "", 4, {U""}},
  };
  for (const Case& c : cases) {
    const testing::ScopedEnv forced(kEncodingVariable, c.encoding);
    testing::FixtureDocument fixture(c.line + "\r\nnext\r\n");
    EXPECT_EQ(Rows(fixture.document(), c.width), c.rows) << c.encoding << " '" << c.line << "'";
    EXPECT_EQ(WrappedRowCount(fixture.document(), 1_line, c.width),
              static_cast<std::int64_t>(c.rows.size()));
  }
}

}  // namespace
}  // namespace velmorax
