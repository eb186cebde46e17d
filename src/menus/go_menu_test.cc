#include "menus/go_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/menu_fixture.h"
#include "testing/screen_text.h"

namespace velmorax {
namespace {

using testing::FixtureDocument;
using ::testing::HasSubstr;
using testing::NumberedLines;
using testing::TrimmedRow;

// Ends each line with CR LF, so the document has one line per entry and the positions in the list
// are its line numbers.
std::string Document(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

std::string SampleDocument() {
  const std::filesystem::path sample =
      std::filesystem::path(VELMORAX_SAMPLES_DIR) / "HEALTH.TXT";
  // Binary mode keeps the CR bytes as they are in the file. A file that cannot be opened yields an
  // empty text, which the line count check in the sample test catches.
  std::ifstream in(sample, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Go menu hangs from a bar entry at column 13: its box spans columns 13..30 and rows 2..13,
// its items on rows 3..12 from column 15.
class GoMenuTest : public testing::MenuTest {
 protected:
  explicit GoMenuTest(const std::string& text = NumberedLines(100)) : MenuTest(text, 13) {
    current_ = 40_line;
    console_.Write("the page under the menu");
  }
  // Runs the menu over keys; the script must be used up.
  void Run(std::string_view keys) { Run(keys, fixture_.document()); }
  // The type needs its full name because the helper function Document hides it in this namespace.
  void Run(std::string_view keys, const velmorax::Document& document) {
    terminal_.Type(keys);
    close_ = GoMenu(ui_, view_, choices_, notes_, document, bar_);
    // Keys left over mean that the menu closed earlier than the script expects.
    EXPECT_EQ(terminal_.keys_left(), 0u);
  }
  // Chooses Even Page Set, which shares its first letter with End.
  void ChooseEvenPageSet() {
    // Eight presses lead from Top, the first item, to the ninth; the two separators count as
    // stops. The keys are only queued here, so this call comes before the Run that answers the
    // question.
    for (int i = 1; i < 9; ++i) {
      terminal_.Press(scan::kDown);
    }
    terminal_.Type("\r");
  }
  // How many frames showed the text on the prompt row.
  int TimesShown(std::string_view text) const {
    // Counts over the frames recorded so far in the test, so a test with several runs compares the
    // count before and after.
    int n = 0;
    for (const ScriptedTerminal::Frame& frame : terminal_.frames()) {
      n += TrimmedRow(frame.screen, 13).find(text) != std::string::npos ? 1 : 0;
    }
    return n;
  }

  LineNumber& current_ = view_.current_line;
  bool close_ = true;
};

// The items are padded to 14 columns although the longest, Even Page Set, has 13. With a margin
// and a frame on both sides that makes the 18 columns from 13 to 30.
TEST_F(GoMenuTest, ShowsTenItemsUnderTheBarEntryAndRestoresThePage) {
  const Screen page = console_.screen();
  Run("\x1b");
  const std::string items[] = {"Top    ^Home",  "Middle   - ",   "End    ^End",  "-------------",
                               "Line Number",   "-------------", "Page Number ", "Odd Page Set",
                               "Even Page Set", "Search DOWN"};
  for (int i = 0; i < 10; ++i) {
    const std::string padded = items[i] + std::string(14 - items[i].size(), ' ');
    EXPECT_EQ(TrimmedRow(terminal_.frames().at(0).screen, 3 + i, 13), "│ " + padded + " │") << i;
  }
  EXPECT_FALSE(close_);
  EXPECT_EQ(current_, 40_line);
  EXPECT_EQ(console_.screen(), page);
}

TEST_F(GoMenuTest, TopMiddleAndEndMoveAndCloseTheBar) {
  struct Case {
    LineCount lines;
    int text_rows;
    char key;
    LineNumber expected;
  };
  // The target is the last or middle line less the text rows and one more: with 38 rows, End on
  // 100 lines gives 100 - 39 = 61 and Middle 50 - 39 = 11. Around the lower limit, 25 lines with
  // 23 rows give exactly 1, and 24 lines give 0, which is raised to 1.
  const Case cases[] = {
      {100, 23, 'T', 1_line},
      {100, 23, 'M', 26_line},
      {100, 23, 'E', 76_line},
      {100, 38, 'M', 11_line},
      {100, 38, 'E', 61_line},
      // A document of about one or two screens starts at its first line.
      {30, 23, 'M', 1_line},
      {30, 23, 'E', 6_line},
      {24, 23, 'E', 1_line},
      {25, 23, 'E', 1_line},
      {10, 23, 'E', 1_line},
      {0, 23, 'M', 1_line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.key) + " on " + std::to_string(c.lines) + " lines, " +
                 std::to_string(c.text_rows) + " rows");
    const FixtureDocument document(NumberedLines(c.lines));
    view_.layout.text_rows = c.text_rows;
    current_ = 40_line;
    // Reset so that a true answer comes from this case and not from the one before.
    close_ = false;
    Run(std::string(1, c.key), document.document());
    EXPECT_EQ(current_, c.expected);
    EXPECT_TRUE(close_);
  }
}

TEST_F(GoMenuTest, LineNumberTakesLinesOfTheDocumentOnly) {
  struct Case {
    const char* typed;
    bool taken;
  };
  // The limits are 1 and 100, both taken, with 0 and 101 just outside. A leading blank is
  // accepted; a sign, letters or no answer are refused like a number out of range.
  const Case cases[] = {{"1", true},    {"100", true}, {" 57", true},  {"0", false},
                        {"101", false}, {"-1", false}, {"abc", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    current_ = 40_line;
    // Bells and frames add up over the cases, so each case checks only the difference.
    const int bells = terminal_.bells();
    const int shown = TimesShown("No such line!");
    // A refused number leaves the menu open: Esc then leaves it.
    Run(std::string("L") + c.typed + "\r" + (c.taken ? "" : " \x1b"));
    const std::string typed = c.typed;
    // The typed text is converted only when it is taken; std::stoul skips the blank in " 57" but
    // would throw on "abc" or an empty text.
    EXPECT_EQ(current_,
              c.taken ? LineNumber{static_cast<std::uint32_t>(std::stoul(typed))} : 40_line);
    EXPECT_EQ(close_, c.taken);
    EXPECT_EQ(terminal_.bells() - bells, c.taken ? 0 : 1);
    EXPECT_EQ(TimesShown("No such line!") - shown, c.taken ? 0 : 1);
  }
}

// Frame 0 reads L and frame 1 the digit, so frame 2, which reads Enter, is the first to show the
// 5.
TEST_F(GoMenuTest, LineNumberShowsItsQuestion) {
  Run("L5\r");
  EXPECT_THAT(TrimmedRow(terminal_.frames().at(2).screen, 13), HasSubstr("Line Number: 5"));
}

class LongGoMenuTest : public GoMenuTest {
 protected:
  LongGoMenuTest() : GoMenuTest(NumberedLines(70000)) {}
};

// 70000 is above 65535 and would become 4464 in 16 bits. 70001 is one past the last line, so it is
// refused and the line stays.
TEST_F(LongGoMenuTest, LineNumbersAreNotCutTo16Bits) {
  Run("L70000\r");
  EXPECT_EQ(current_, 70000_line);
  Run("L70001\r \x1b");
  EXPECT_EQ(current_, 70000_line);
  EXPECT_FALSE(close_);
}

TEST_F(GoMenuTest, SeparatorsAndTheSearchModeKeepTheMenuOpen) {
  Run("-S\x1b");
  EXPECT_EQ(choices_.search_mode, SearchMode::Up);
  EXPECT_FALSE(close_);
  EXPECT_EQ(current_, 40_line);
  // The item shows the new mode at the next selection.
  EXPECT_EQ(terminal_.frames().at(2).screen.RowUtf8(12, 15, 27), "Search UP    ");
  // Two more steps, through Global, bring the mode from Up back to Down.
  Run("SS\x1b");
  EXPECT_EQ(choices_.search_mode, SearchMode::Down);
}

// The odd heads put 8 + 62 + 5 = 75 characters before the digit, hence column 76. Page 4a has one
// blank less, so its digit is at column 75 and its letter at 76.
class PageGoMenuTest : public GoMenuTest {
 protected:
  // Odd pages carry "ODD HEAD" and the number at column 76, even pages the number at column 6
  // and "EVEN HEAD"; pages 4a and 8 are printed as odd pages. A text line mentions numbers too.
  PageGoMenuTest()
      : GoMenuTest(Document({
            "ODD HEAD" + std::string(62, ' ') + "Page 1",   // 1
            "text of pages 1, 2 and 4a",                    // 2
            "Page 2" + std::string(30, ' ') + "EVEN HEAD",  // 3
            "text",                                         // 4
            "ODD HEAD" + std::string(62, ' ') + "Page 3",   // 5
            "Page 4" + std::string(30, ' ') + "EVEN HEAD",  // 6
            "ODD HEAD" + std::string(61, ' ') + "Page 4a",  // 7
            "Page 6" + std::string(30, ' ') + "EVEN HEAD",  // 8
            "ODD HEAD" + std::string(62, ' ') + "Page 8",   // 9
            "end",                                          // 10
        })) {}
};

// The answer 1 tells which number on the current line is the page number, and its column and the
// text beside it become the setting. Odd Page Set fills both settings; the later Even Page Set has
// to leave the odd one as it was.
TEST_F(PageGoMenuTest, OddPageSetSetsBothAndEvenPageSetOnlyTheEven) {
  current_ = 1_line;
  Run("O1\r\x1b");
  // The left side, trimmed at its ends only, cut to 12.
  EXPECT_EQ(notes_.odd_page_find.marker_text, "ODD HEAD    ");
  EXPECT_EQ(notes_.odd_page_find.column, 76);
  EXPECT_EQ(notes_.even_page_find.marker_text, "ODD HEAD    ");
  EXPECT_EQ(notes_.even_page_find.column, 76);
  EXPECT_FALSE(close_);
  current_ = 3_line;
  ChooseEvenPageSet();
  Run("2\r\x1b");
  EXPECT_EQ(notes_.odd_page_find.marker_text, "ODD HEAD    ");
  EXPECT_EQ(notes_.even_page_find.marker_text, "EVEN HEAD");
  EXPECT_EQ(notes_.even_page_find.column, 6);
  EXPECT_EQ(TimesShown("Current line shows what page number?: 2"), 1);
}

TEST_F(PageGoMenuTest, AfterOnlyOddPageSetEvenPagesAreFoundWithTheOddSetting) {
  current_ = 1_line;
  Run("O1\r\x1b");
  Run("P6\r ");  // printed as an even page
  EXPECT_EQ(current_, 1_line);
  EXPECT_EQ(TimesShown("Could not find page 6"), 1);
  EXPECT_TRUE(close_);
  Run("P8\r");
  EXPECT_EQ(current_, 9_line);
  // With the even setting made, even pages are found where they are printed as such.
  current_ = 3_line;
  ChooseEvenPageSet();
  Run("2\r\x1b");
  current_ = 1_line;
  Run("P6\r");
  EXPECT_EQ(current_, 8_line);
  current_ = 1_line;
  Run("P8\r ");
  EXPECT_EQ(current_, 1_line);
}

TEST_F(PageGoMenuTest, APageEndingInALetterUsesTheOddSetting) {
  current_ = 5_line;
  Run("O3\r\x1b");
  current_ = 3_line;
  ChooseEvenPageSet();
  Run("2\r\x1b");
  current_ = 1_line;
  Run("P4a\r");
  EXPECT_EQ(current_, 7_line);
  current_ = 1_line;
  Run("P4\r");
  EXPECT_EQ(current_, 6_line);
}

TEST_F(PageGoMenuTest, PageNumberWithoutASettingClosesTheBar) {
  // The blank closes the message. The bar closes as well, because a failed page search still ends
  // in a move to the current line.
  Run("P3\r ");
  EXPECT_EQ(TimesShown("Page find data not set!"), 1);
  EXPECT_EQ(current_, 40_line);
  EXPECT_TRUE(close_);
}

class WindowGoMenuTest : public GoMenuTest {
 protected:
  // Page 7 printed alone at columns 46, 47, 53 and 54 of lines 2 to 5.
  WindowGoMenuTest()
      : GoMenuTest(Document({"start", std::string(45, ' ') + "7", std::string(46, ' ') + "7",
                             std::string(52, ' ') + "7", std::string(53, ' ') + "7", "end"})) {
    notes_.odd_page_find = {"", 50};
  }
};

TEST_F(WindowGoMenuTest, WithoutAMarkerThePageStartsWithinThreeColumns) {
  current_ = 1_line;
  Run("P7\r");
  EXPECT_EQ(current_, 3_line);  // not line 2, column 46
  Run("P7\r");
  EXPECT_EQ(current_, 4_line);
  Run("P7\r ");  // line 5, column 54, is not the page
  EXPECT_EQ(current_, 4_line);
  EXPECT_EQ(TimesShown("Could not find page 7"), 1);
}

class SampleGoMenuTest : public GoMenuTest {
 protected:
  SampleGoMenuTest() : GoMenuTest(SampleDocument()) {}
};

TEST_F(SampleGoMenuTest, FindsPrintedPagesOfTheSampleDocument) {
  ASSERT_GT(fixture_.document().line_count(), 700u);
  current_ = 1_line;
  Run("O1\rL61\r");
  EXPECT_EQ(notes_.odd_page_find.marker_text, "VELMORAX HEA");
  EXPECT_EQ(notes_.odd_page_find.column, 79);
  ChooseEvenPageSet();
  Run("2\rP7\r");
  EXPECT_EQ(notes_.even_page_find.marker_text, "VELMORAX HEA");
  EXPECT_EQ(notes_.even_page_find.column, 6);
  EXPECT_EQ(current_, 361_line);
  Run("P12\r");
  EXPECT_EQ(current_, 661_line);
  choices_.search_mode = SearchMode::Up;
  Run("P7\r");
  EXPECT_EQ(current_, 361_line);
}

}  // namespace
}  // namespace velmorax
