/*
 * Runs the Keyword menu and its functions with scripted keys over a seven-line document, and
 * checks the table, the lists on the screen and the search results. Keep fills the table, keys are
 * queued, and Run or a direct call plays them. A frame is recorded for each key read, so the frame
 * numbers count the keys before them. Direct calls pass a null menu, which puts the list at its
 * fixed place instead of beside an item.
 */
#include "menus/keyword_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/menu_fixture.h"
#include "testing/screen_text.h"

namespace velmorax {
namespace {

using testing::BoxText;
using testing::FixtureDocument;
using testing::TrimmedRow;

// The last line (7) is line_count: the forward searches never reach it.
const std::string kText =
    "Introduction\r\n"
    "The heart pumps blood\r\n"
    "\r\n"
    "Liver and kidneys\r\n"
    "HEART failure\r\n"
    "Heart rate\r\n"
    "zinc only here\r\n";

// The Keyword menu hangs from a bar entry at column 28: its items on rows 3..7 from column 30.
// A list cascaded from item n opens at column 38, row n + 3, its entries from column 40.
class KeywordMenuTest : public testing::MenuTest {
 protected:
  KeywordMenuTest() : MenuTest(kText, 28) { console_.Write("the page under the menu"); }
  // Writes the table in the order given, without sorting, so a test that needs sorted keywords
  // passes them sorted.
  void Keep(const std::vector<std::string>& keywords) {
    notes_.keyword_count = 0;
    for (const std::string& k : keywords) {
      // The count is raised before the entry is written, because entries are numbered from 1.
      notes_.keywords[++notes_.keyword_count] = k;
    }
  }
  std::vector<std::string> Keywords() const {
    std::vector<std::string> keywords;
    for (int k = 1; k <= notes_.keyword_count; ++k) {
      keywords.push_back(notes_.keywords[k].str());
    }
    return keywords;
  }
  void Run() { close_ = KeywordMenu(ui_, view_, choices_, notes_, fixture_.document(), bar_); }
  const Screen& Frame(std::size_t frame) const { return terminal_.frames().at(frame).screen; }
  std::string Row(std::size_t frame, int row, int column, int width) const {
    return Frame(frame).RowUtf8(row, column, column + width - 1);
  }
  std::string Box(std::size_t frame) const { return BoxText(Frame(frame), 13); }

  LineNumber& current_ = view_.current_line;
  bool close_ = true;
  std::optional<SearchHit>& highlight_ = view_.hit;
};

// The items are padded to 14 columns, though the longest, Search DOWN, has 11.
TEST_F(KeywordMenuTest, ShowsFiveItemsAndLeavesWithEsc) {
  const Screen page = console_.screen();
  terminal_.Type("\x1b");
  Run();
  const std::string items[] = {"Find    F3", "Add", "Delete", "--------", "Search DOWN"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(TrimmedRow(Frame(0), 3 + i, 28),
              "│ " + items[i] + std::string(14 - items[i].size(), ' ') + " │")
        << i;
  }
  EXPECT_FALSE(close_);
  EXPECT_EQ(console_.screen(), page);
}

TEST_F(KeywordMenuTest, FindSearchesTheChosenKeywordInTheSearchMode) {
  Keep({"blood", "heart"});
  struct Case {
    SearchMode mode;
    LineNumber from;
    LineNumber found;
  };
  // Global finds the first occurrence every time.
  const Case cases[] = {{SearchMode::Global, 4_line, 2_line},
                        {SearchMode::Global, 2_line, 2_line},
                        {SearchMode::Down, 2_line, 5_line},
                        {SearchMode::Down, 5_line, 6_line},
                        {SearchMode::Up, 5_line, 2_line}};
  for (const Case& c : cases) {
    choices_.search_mode = c.mode;
    // Put back for each case, so the check below proves that this hit stored the keyword.
    choices_.last_search_text = "F6";
    current_ = c.from;
    close_ = false;
    highlight_.reset();
    terminal_.Type("F").Press(scan::kDown).Type("\r");
    Run();
    EXPECT_EQ(current_, c.found) << "from " << c.from << " mode " << NameIndex(c.mode);
    EXPECT_TRUE(close_);
    EXPECT_TRUE(highlight_);
    EXPECT_EQ(choices_.last_search_text, "heart");
  }
  // The list of the last run, cascaded from item 1, with heart highlighted.
  const std::size_t list = terminal_.frames().size() - 1;
  EXPECT_EQ(Row(list, 5, 38, 24), "│ blood                │");
  EXPECT_EQ(Row(list, 6, 40, 5), "heart");
  EXPECT_EQ(Frame(list).at(40, 6).attr, ui_.colors.highlight_color);
}

TEST_F(KeywordMenuTest, EveryFailedFindSaysKeywordNotFoundAndKeepsTheMenu) {
  struct Case {
    const char* name;
    std::vector<std::string> keywords;
    std::string keys;  // after F
    bool busy_key = false;
  };
  const Case cases[] = {
      {"Esc in the list", {"heart"}, "\x1b"},
      {"no keywords: no list", {}, ""},
      {"only on the last line", {"zinc"}, "\r"},
      {"a key during the scan", {"heart"}, "\r", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keep(c.keywords);
    choices_.search_mode = SearchMode::Global;
    current_ = 4_line;
    highlight_.reset();
    terminal_.Type("F").Type(c.keys);
    if (c.busy_key) {
      terminal_.TypeWhileBusy("x");
    }
    // One frame reads F, then one each key for the list and the busy key if there is one. In the
    // last case that is 1 + 1 + 1, so the message is 3 frames after the start.
    const std::size_t message = terminal_.frames().size() + 1 + c.keys.size() + c.busy_key;
    terminal_.Type(" \x1b");
    Run();
    EXPECT_EQ(Box(message), "Keyword not found!");
    EXPECT_EQ(current_, 4_line);
    EXPECT_FALSE(close_);
    EXPECT_FALSE(highlight_);
    // A failed find does not store the keyword, even when one was chosen from the list.
    EXPECT_EQ(choices_.last_search_text, "F6");
    EXPECT_EQ(terminal_.keys_left(), 0u);
  }
}

// By byte values Banana and Zinc would come before apple and the y's, so this order shows that
// letter case is ignored. The bare Enter adds an empty keyword, which sorts first, and 45 letters
// are kept as 40.
TEST_F(KeywordMenuTest, AddKeepsTheKeywordsSortedWithoutRegardToCase) {
  terminal_.Type("AZinc\r").Type("Aapple\r").Type("ABanana\r").Type("A\r");
  terminal_.Type("A" + std::string(45, 'y') + "\r").Type("\x1b");
  Run();
  EXPECT_EQ(Box(1), "Enter keyword:");
  EXPECT_EQ(Keywords(),
            (std::vector<std::string>{"", "apple", "Banana", std::string(40, 'y'), "Zinc"}));
  EXPECT_FALSE(close_);
}

TEST_F(KeywordMenuTest, AddToAFullTableAsksNothing) {
  Keep(std::vector<std::string>(kMaxKeywords, "same"));
  terminal_.Type("A\x1b");  // a question would take the Esc and wait for one more key
  Run();
  EXPECT_EQ(notes_.keyword_count, kMaxKeywords);
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(KeywordMenuTest, DeleteAsksAndKeepsTheOrderOfTheRest) {
  Keep({"apple", "Banana", "Zinc"});
  // Frame 0 reads D, frame 1 the arrow, frame 2 Enter and frame 3 the y, so the question is on
  // frame 3.
  terminal_.Type("D").Press(scan::kDown).Type("\r").Type("y");  // Banana
  // The list opens again on its first entry, so Enter alone chooses apple.
  terminal_.Type("D").Type("\r").Type("N");                     // apple, kept
  terminal_.Type("D\x1b");                                      // no choice
  terminal_.Type("\x1b");
  Run();
  EXPECT_EQ(Box(3), "Delete keyword Banana?:");
  EXPECT_EQ(Keywords(), (std::vector<std::string>{"apple", "Zinc"}));
  EXPECT_FALSE(close_);
}

TEST_F(KeywordMenuTest, SeparatorAndThreeModeChangesLeaveTheMenuAsItWas) {
  terminal_.Type("-SSS\x1b");
  Run();
  EXPECT_EQ(Row(1, 7, 30, 13), "Search DOWN  ");
  EXPECT_EQ(Row(2, 7, 30, 13), "Search UP    ");
  EXPECT_EQ(Row(3, 7, 30, 13), "Search GLOBAL");
  EXPECT_EQ(Row(4, 7, 30, 13), "Search DOWN  ");
  EXPECT_EQ(choices_.search_mode, SearchMode::Down);
  EXPECT_FALSE(close_);
}

// With 15 rows the list shows a to o on rows 3 to 17, its frame closing on row 18; p to t need
// scrolling. PgDn moves the choice by five, from entry 1 to 6. Frame 0 is the list itself, as no
// menu is open.
TEST_F(KeywordMenuTest, TheF3ListStandsAtColumn35Row2WithFifteenRows) {
  std::vector<std::string> keywords;
  for (char c = 'a'; c < 'a' + 20; ++c) {
    keywords.push_back(std::string(1, c) + "-word");
  }
  Keep(keywords);
  terminal_.Press(scan::kPgDn).Type("\r");
  EXPECT_EQ(PickKeyword(ui_, notes_, nullptr), 6);
  EXPECT_EQ(Row(0, 2, 35, 1), "┌");
  EXPECT_EQ(Row(0, 3, 37, 20), "a-word              ");
  EXPECT_EQ(Row(0, 17, 37, 6), "o-word");
  EXPECT_EQ(Row(0, 18, 35, 1), "└");
}

TEST_F(KeywordMenuTest, TheF3FindReportsInTheSameWords) {
  Keep({"kidneys"});
  terminal_.Type("\r");
  EXPECT_TRUE(FindKeyword(ui_, view_, choices_, notes_, fixture_.document(), nullptr));
  EXPECT_EQ(current_, 4_line);
  EXPECT_TRUE(highlight_);
  // A failed find leaves an earlier hit in place, so it is cleared here for the last check to mean
  // anything.
  highlight_.reset();
  terminal_.Type("\r ");
  EXPECT_FALSE(FindKeyword(ui_, view_, choices_, notes_, fixture_.document(), nullptr));
  EXPECT_EQ(Box(2), "Keyword not found!");
  EXPECT_EQ(current_, 4_line);
  EXPECT_FALSE(highlight_);
}

// Keywords of 20 characters and more, up to 40: the list widens, each keyword whole on its row.
TEST_F(KeywordMenuTest, LongKeywordsAreListedWholeAndChosenOnTheirRows) {
  Keep({"blood", std::string(20, 'h'), std::string(40, 'k'), "zinc"});
  for (const int k : {2, 3, 4}) {
    SCOPED_TRACE(k);
    // A fresh terminal makes frame 0 the first screen of this round.
    terminal_ = ScriptedTerminal();
    for (int i = 1; i < k; ++i) {
      terminal_.Press(scan::kDown);
    }
    terminal_.Type("\r");
    EXPECT_EQ(PickKeyword(ui_, notes_, nullptr), k);
    const Screen& shown = terminal_.frames().back().screen;
    EXPECT_EQ(Row(0, 2, 35, 1), "┌");
    // The text runs over 41 columns from 37 to 77, then a margin at 78 and the frame at 79, the
    // last column used.
    EXPECT_EQ(shown.at(79, 2).ch, U'┐');  // 40 columns and a blank one
    for (int n = 1; n <= 4; ++n) {
      const std::string keyword = notes_.keywords[n].str();
      EXPECT_EQ(Row(0, 2 + n, 37, 41), keyword + std::string(41 - keyword.size(), ' ')) << n;
    }
    EXPECT_EQ(Row(0, 7, 35, 1), "└");
    EXPECT_EQ(shown.at(37, 2 + k).attr, ui_.colors.highlight_color);
  }
}

TEST(FormatKeywordItemTest, EmptyOutsideTheTable) {
  Annotations notes;
  notes.keywords[1] = "heart";
  // Stands in the table beyond the count of 1, as an old entry might, and has to come back empty.
  notes.keywords[2] = "left over";
  notes.keyword_count = 1;
  EXPECT_EQ(FormatKeywordItem(notes, 1), "heart");
  EXPECT_EQ(FormatKeywordItem(notes, 0), "");
  EXPECT_EQ(FormatKeywordItem(notes, 2), "");
  EXPECT_EQ(FormatKeywordItem(notes, -1), "");
}

}  // namespace
}  // namespace velmorax
