/*
 * Checks the line search on a small nine-line document with a scripted terminal: where each mode
 * begins and ends, how case is folded, and that a miss leaves the caller's line alone. Each search
 * runs under a work runner on that terminal, so a key can stop it and the screen can be compared
 * afterwards. The mode cycle is tested apart, without the fixture.
 */
#include "search/search_engine.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "ui/work_runner.h"

namespace velmorax {
namespace {

using testing::FixtureDocument;

// 26 letters, 10 digits and 4 capitals make exactly 40 characters. Text appended to it therefore
// falls past the part that is compared, while a change to its last character still prevents a
// match.
const std::string kForty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";

// Line 9 (line_count + 1) is the unterminated rest.
const std::string kText =
    "Introduction\r\n"           // 1
    "The heart pumps blood\r\n"  // 2
    "\r\n"                       // 3
    "HEART disease [note]\r\n"   // 4
    "Caf\x82 au lait\r\n"        // 5, e acute in code page 437
    "Heart rate\r\n"             // 6
    + kForty + " tail\r\n" +     // 7
    "last line: zinc\r\n"        // 8 = line_count
    "rest without end: copper";  // 9

class SearchEngineTest : public ::testing::Test {
 protected:
  // line is both the start and the result: a hit replaces it and a miss leaves it.
  bool Search(SearchMode mode, std::string_view text, LineNumber& line, bool exact = false) {
    WorkRunner work(ui_);
    const std::optional<LineNumber> hit =
        SearchLines(work, fixture_.document(), mode, text, exact, line);
    line = hit.value_or(line);
    return hit.has_value();
  }

  FixtureDocument fixture_{kText};
  // The order matters: console_ is built on terminal_ and ui_ on console_, and members are
  // constructed as declared.
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  UiKit ui_{console_};
};

TEST_F(SearchEngineTest, DirectionsBoundsAndFolding) {
  ASSERT_EQ(fixture_.document().line_count(), 8u);
  struct Case {
    SearchMode mode;
    std::string text;
    LineNumber from;
    LineNumber found;  // 0: not found
    bool exact = false;
  };
  const Case cases[] = {
      {SearchMode::Global, "heart", 6_line, 2_line},
      {SearchMode::Global, "heart", 2_line,
       2_line},  // a repeated Global search finds the same line
      {SearchMode::Down, "heart", 2_line, 4_line},
      {SearchMode::Down, "heart", 4_line, 6_line},
      {SearchMode::Down, "heart", 6_line, 0_line},
      {SearchMode::Up, "heart", 6_line, 4_line},
      {SearchMode::Up, "heart", 2_line, 0_line},
      {SearchMode::Up, "intro", 2_line, 1_line},
      {SearchMode::Up, "intro", 1_line, 0_line},  // Up from line 1 examines nothing
      {SearchMode::Up, "intro", 0_line, 0_line},
      // The forward scans stop before line_count.
      {SearchMode::Global, "zinc", 1_line, 0_line},
      {SearchMode::Down, "zinc", 5_line, 0_line},
      {SearchMode::Down, "zinc", 7_line, 0_line},
      {SearchMode::Up, "zinc", 9_line, 8_line},
      {SearchMode::Global, "copper", 1_line, 0_line},
      {SearchMode::Up, "copper", 10_line, 9_line},
      {SearchMode::Down, "heart", 4'000'000'000_line, 0_line},
      // Only a..z fold; the search text takes part with its first 40 characters.
      {SearchMode::Global, "hEaRt", 1_line, 2_line},
      {SearchMode::Global, "Heart", 1_line, 6_line, true},
      {SearchMode::Global, "HEART", 1_line, 4_line, true},
      {SearchMode::Global, "{NOTE}", 1_line, 0_line},
      {SearchMode::Global, "[NOTE]", 1_line, 4_line},
      {SearchMode::Global, "CAF\x90", 1_line, 0_line},  // E acute is not folded
      {SearchMode::Global, "caf\x82", 1_line, 5_line},
      {SearchMode::Global, kForty + "0123456789", 1_line, 7_line},
      {SearchMode::Global, kForty.substr(0, 39) + "X" + "0123456789", 1_line, 0_line},
      // An empty text is in every line but the empty ones.
      {SearchMode::Down, "", 2_line, 4_line},
      {SearchMode::Global, "", 5_line, 1_line},
  };
  for (const Case& c : cases) {
    LineNumber line = c.from;
    const bool found = Search(c.mode, c.text, line, c.exact);
    EXPECT_EQ(found, c.found != 0_line)
        << c.text << " from " << c.from << " mode " << NameIndex(c.mode);
    EXPECT_EQ(line, found ? c.found : c.from) << c.text << " from " << c.from;
  }
}

TEST_F(SearchEngineTest, AKeyStopsTheScanAsNotFoundAndIsConsumed) {
  terminal_.TypeWhileBusy("x").Type("y");
  LineNumber line{5};
  EXPECT_FALSE(Search(SearchMode::Global, "heart", line));
  EXPECT_EQ(line, 5_line);
  EXPECT_EQ(terminal_.keys_left(), 1u);
  EXPECT_TRUE(Search(SearchMode::Global, "heart", line));
  EXPECT_EQ(line, 2_line);
}

TEST_F(SearchEngineTest, TheScreenIsLeftAsItWas) {
  console_.Write("page");
  // A copy, not a reference, so that it keeps the rows as they were before the scan.
  const Screen before = console_.screen();
  LineNumber line = kFirstLine;
  Search(SearchMode::Down, "rate", line);
  EXPECT_EQ(line, 6_line);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(console_.screen().RowUtf8(row), before.RowUtf8(row)) << "row " << row;
  }
}

TEST_F(SearchEngineTest, AnEmptiedDocumentHasTheTextNowhere) {
  // The document was opened with its full text, so the file loses its lines under an open reader.
  fixture_.Overwrite("");
  for (SearchMode mode : {SearchMode::Global, SearchMode::Down, SearchMode::Up}) {
    LineNumber line{5};
    EXPECT_FALSE(Search(mode, "heart", line)) << NameIndex(mode);
    EXPECT_EQ(line, 5_line);
  }
}

TEST(CycleSearchModeTest, StepsThroughTheThreeModes) {
  SearchMode mode = SearchMode::Global;
  CycleSearchMode(mode);
  EXPECT_EQ(mode, SearchMode::Down);
  CycleSearchMode(mode);
  EXPECT_EQ(mode, SearchMode::Up);
  CycleSearchMode(mode);
  EXPECT_EQ(mode, SearchMode::Global);
  // 7 lies outside the enum; such a value has to come back to Global and not step further.
  mode = static_cast<SearchMode>(7);
  CycleSearchMode(mode);
  EXPECT_EQ(mode, SearchMode::Global);
}

}  // namespace
}  // namespace velmorax
