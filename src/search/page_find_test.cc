#include "search/page_find.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

namespace velmorax {
namespace {

// Only the last character is looked at: a8 is even although it is no number, while 12a and 4- are
// odd although they contain even digits.
TEST(PageSettingForTest, TheLastDigitChoosesAndAnythingElseIsOdd) {
  Annotations notes;
  notes.odd_page_find = {"ODD", 1};
  notes.even_page_find = {"EVEN", 1};
  const struct {
    const char* page;
    const char* marker;
  } cases[] = {{"12", "EVEN"}, {"7", "ODD"},  {"10", "EVEN"}, {"9", "ODD"},  {"iv", "ODD"},
               {"12a", "ODD"}, {"4-", "ODD"}, {"", "ODD"},    {"a8", "EVEN"}};
  for (const auto& c : cases) {
    EXPECT_EQ(PageSettingFor(notes, c.page).marker_text, c.marker) << c.page;
  }
}

// With a marker, the window starts six columns before the column, but not before 1, and is column
// + 6 long. Column 2 gives start 1 and length 8, which cuts 12 at columns 8 and 9 in half. Column
// -6 gives length 0. Without a marker only the first occurrence counts: a 7 in column 1 is 49
// columns from 50, and the second one at column 50 is not tried.
TEST(ShowsPageTest, MarkerAndWindowOrColumn) {
  const std::string odd_line = "HEALTH" + std::string(67, ' ') + "Page 7";  // 7 at column 79
  const struct {
    const char* name;
    // The marker comes first, then the 1-based column.
    PageFindSetting setting;
    std::string line;
    const char* page;
    bool shown;
  } cases[] = {
      {"marker and page in the window", {"HEALTH", 79}, odd_line, "7", true},
      {"marker in another case", {"health", 79}, odd_line, "7", false},
      {"page before the window", {"HEALTH", 79}, "HEALTH 7", "7", false},
      {"window from column 1", {"HEAD", 3}, "7 HEAD", "7", true},
      // The window is column + 6 long: at column 10 it ends at column 19.
      {"last column of the window", {"X", 10}, "X" + std::string(17, ' ') + "7", "7", true},
      {"past the window", {"X", 10}, "X" + std::string(18, ' ') + "7", "7", false},
      {"page in another case", {"HEAD", 6}, "HEAD iv", "IV", false},
      {"page over the window's end", {"X", 2}, "X      12", "12", false},
      {"a column that reaches no text", {"X", -6}, "X 7", "7", false},
      {"no marker, column 50 exactly", {"", 50}, std::string(49, ' ') + "77", "77", true},
      {"no marker, first occurrence decides",
       {"", 50},
       "7" + std::string(48, ' ') + "7",
       "7",
       false},
      // Found by the search in another case only: the page has no column in the line.
      {"no marker, column 0, other case", {"", 0}, "XII", "xii", false},
      {"no marker, column 0, at column 3", {"", 0}, "  xii", "xii", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShowsPage(c.setting, c.line, c.page), c.shown) << c.name;
  }
}

// A UTF-8 marker is cut between characters: "aÄÄÄÄÄÄ" (13 bytes) keeps "aÄÄÄÄÄ", 11 of them;
// "– Über" (9 bytes) stays whole. Code page 437 text is cut at 12 bytes as it is.
TEST(PageSettingOfLineTest, AUtf8MarkerIsCutBetweenCharacters) {
  const std::string a_umlauts = "a\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84";
  const std::tuple<std::string, const char*, TextEncoding, std::string> cases[] = {
      {a_umlauts + "\xc3\x84 1", "1", TextEncoding::kUtf8, a_umlauts},
      {a_umlauts + "\xc3\x84 1", "1", TextEncoding::kCp437, a_umlauts + "\xc3"},
      {"Seite 12 \xe2\x80\x93 \xc3\x9c" "ber", "12", TextEncoding::kUtf8,
       "\xe2\x80\x93 \xc3\x9c" "ber"},
  };
  for (const auto& [line, page, encoding, marker] : cases) {
    const std::optional<PageFindSetting> setting = PageSettingOfLine(line, page, encoding);
    ASSERT_TRUE(setting) << line;
    EXPECT_EQ(setting->marker_text.str(), marker) << line;
  }
}
}  // namespace
}  // namespace velmorax
