/*
 * Drives the Find menu with scripted keys over a seven-line document and checks the screens, the
 * current line, the hit and the answer. Keys are queued first and then Run plays them. A frame is
 * recorded for each key read, so a frame's index is the number of keys read before it. Miss
 * scripts therefore need one key to close the error box and one more to leave the menu.
 */
#include "menus/find_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/menu_fixture.h"
#include "testing/screen_text.h"

namespace velmorax {
namespace {

using testing::BoxText;
using testing::FixtureDocument;

const std::string kForty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";

// The last line (7) is line_count: the forward searches never reach it.
const std::string kText =
    "Introduction\r\n"
    "The heart pumps blood\r\n"
    "\r\n"
    "Liver and kidneys\r\n" +
    kForty +
    " and more\r\n"
    "HEART failure\r\n"
    "zinc only here\r\n";

// The Find menu hangs from a bar entry at column 45: its items on rows 3..6 from column 47.
class FindMenuTest : public testing::MenuTest {
 protected:
  FindMenuTest() : MenuTest(kText, 45) { console_.Write("the page under the menu"); }
  void Run() { close_ = FindMenu(ui_, view_, choices_, fixture_.document(), bar_); }
  const Screen& Frame(std::size_t frame) const { return terminal_.frames().at(frame).screen; }
  // Item n stands on row 2 + n; columns 47 to 61 are the 15 columns of the separator, the widest
  // item here.
  std::string Item(std::size_t frame, int n) const { return Frame(frame).RowUtf8(2 + n, 47, 61); }
  // The prompt or message box in the middle of the screen.
  std::string Box(std::size_t frame) const { return BoxText(Frame(frame), 13); }

  LineNumber& current_ = view_.current_line;
  // Starts true, so a test that expects false proves that the menu answered it.
  bool close_ = true;
  std::optional<SearchHit>& highlight_ = view_.hit;
};

TEST_F(FindMenuTest, ShowsFourItemsWithTheLastTextAndLeavesWithEsc) {
  const Screen page = console_.screen();
  terminal_.Type("\x1b");
  Run();
  EXPECT_EQ(Item(0, 1), "Find Text:  F5 ");
  EXPECT_EQ(Item(0, 2), "Last Find:  F6 ");
  EXPECT_EQ(Item(0, 3), "---------------");
  EXPECT_EQ(Item(0, 4), "Search DOWN    ");
  EXPECT_FALSE(close_);
  EXPECT_FALSE(highlight_);
  EXPECT_EQ(current_, 1_line);
  EXPECT_EQ(console_.screen(), page);
}

// The label is 21 bytes but 19 columns: é takes two bytes for one column and 中 three bytes for
// two, so a width counted in bytes would move the frame.
TEST_F(FindMenuTest, ALastTextOfAUtf8DocumentShowsAsItsCharactersInAsManyColumns) {
  console_.set_typing_utf8(true);
  choices_.last_search_text = "café 中";
  terminal_.Type("\x1b");
  Run();
  // The box is as wide as the longest item's 19 columns, from column 47, its margin and frame
  // after them.
  EXPECT_EQ(Frame(0).RowUtf8(4, 47, 67), "Last Find:  café 中 │");
}

// Twenty characters take 40 columns and the label before them 12, but only 33 remain from column
// 47 to 79, so the row has to be cut. A cut inside a character would show as U+FFFD.
TEST_F(FindMenuTest, ALongUtf8LastTextIsCutBetweenCharacters) {
  console_.set_typing_utf8(true);
  std::string text;
  for (int i = 0; i < 20; ++i) {
    text += "\xe4\xb8\xad";  // 中, three bytes, two columns
  }
  choices_.last_search_text = text;
  terminal_.Type("\x1b");
  Run();
  const std::string row = Frame(0).RowUtf8(4, 47, 79);
  EXPECT_EQ(row.find("\xef\xbf\xbd"), std::string::npos) << row;  // no U+FFFD
  EXPECT_NE(row.find("\xe4\xb8\xad"), std::string::npos) << row;
}

TEST_F(FindMenuTest, FindTextAsksSearchesAndClosesTheBar) {
  terminal_.Type("F").Type("heart\r");
  Run();
  EXPECT_EQ(Box(1), "Enter text to search for:");
  EXPECT_EQ(choices_.last_search_text, "heart");
  EXPECT_EQ(current_, 2_line);
  EXPECT_TRUE(close_);
  ASSERT_TRUE(highlight_);
  EXPECT_EQ(highlight_->line, 2_line);
  EXPECT_EQ(highlight_->text, "heart");
}

TEST_F(FindMenuTest, LastFindRepeatsTheTextFromTheCurrentLine) {
  choices_.last_search_text = "HEART";
  current_ = 2_line;
  terminal_.Type("L");
  Run();
  EXPECT_EQ(current_, 6_line);
  EXPECT_TRUE(close_);
  EXPECT_TRUE(highlight_);
}

TEST_F(FindMenuTest, AFailedFindKeepsTheMenuAndTheOldItemText) {
  choices_.search_mode = SearchMode::Up;
  terminal_.Type("F").Type("liver\r").Type(" ");  // Up from line 1: not found
  terminal_.Type("S");                            // Global
  terminal_.Type("L");
  Run();
  EXPECT_EQ(Box(7), "Text not found");  // frames 1..6 read the answer
  EXPECT_EQ(terminal_.bells(), 1);
  EXPECT_EQ(Item(8, 2), "Last Find:  F6 ");
  EXPECT_EQ(Item(9, 4), "Search GLOBAL  ");
  EXPECT_EQ(current_, 4_line);
  EXPECT_TRUE(close_);
}

// Choosing the separator does nothing, and the mode steps Down, Up, Global and back to Down. Frame
// 0 reads the separator's key, so frame 1 still shows Down and frame 4 shows it again.
TEST_F(FindMenuTest, SeparatorAndThreeModeChangesLeaveTheMenuAsItWas) {
  terminal_.Type("-SSS\x1b");
  Run();
  EXPECT_EQ(Item(1, 4), "Search DOWN    ");
  EXPECT_EQ(Item(2, 4), "Search UP      ");
  EXPECT_EQ(Item(3, 4), "Search GLOBAL  ");
  EXPECT_EQ(Item(4, 4), "Search DOWN    ");
  EXPECT_EQ(choices_.search_mode, SearchMode::Down);
  EXPECT_FALSE(close_);
}

TEST_F(FindMenuTest, TextsAtTheEdges) {
  struct Case {
    const char* name;
    SearchMode mode;
    LineNumber from;
    std::string typed;
    LineNumber found;  // 0: "Text not found"
  };
  const Case cases[] = {
      {"only on the last line", SearchMode::Global, 1_line, "zinc", 0_line},
      {"Down from the line before the last", SearchMode::Down, 6_line, "zinc", 0_line},
      {"Up from line 1", SearchMode::Up, 1_line, "Introduction", 0_line},
      {"empty: the next line that is not empty", SearchMode::Down, 2_line, "", 4_line},
      {"50 characters: the first 40 count", SearchMode::Global, 1_line, kForty + "0123456789",
       5_line},
      {"the case of the letters does not count", SearchMode::Global, 1_line, "heart FAILURE",
       6_line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    choices_.search_mode = c.mode;
    current_ = c.from;
    close_ = false;
    // The terminal keeps the frames of earlier cases, so this case's indexes count from here.
    const std::size_t frames = terminal_.frames().size();
    terminal_.Type("F").Type(c.typed + "\r");
    if (c.found == 0_line) {
      // Only a miss needs these keys; after a hit the bar is closed and they would be left for the
      // next case.
      terminal_.Type(" \x1b");
    }
    Run();
    // The stored text keeps the 50 characters although the search compares only 40.
    EXPECT_EQ(choices_.last_search_text, c.typed.substr(0, 80));
    EXPECT_EQ(current_, c.found == 0_line ? c.from : c.found);
    EXPECT_EQ(close_, c.found != 0_line);
    if (c.found == 0_line) {
      // One frame reads F, one each typed character and one Enter. For zinc that is 1 + 4 + 1, so
      // the message is 6 frames after the start.
      EXPECT_EQ(Box(frames + 2 + c.typed.size()), "Text not found");
    }
  }
}

TEST_F(FindMenuTest, AKeyTypedDuringTheScanStopsItAsNotFound) {
  choices_.last_search_text = "failure";
  terminal_.Type("L").TypeWhileBusy("x").Type(" \x1b");
  Run();
  EXPECT_EQ(Box(2), "Text not found");  // frame 1 read the key that stopped the scan
  EXPECT_EQ(current_, 1_line);
  EXPECT_FALSE(close_);
  EXPECT_FALSE(highlight_);
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(FindMenuTest, RunFindLeavesLineAndFlagsAloneWhenNothingIsFound) {
  choices_.last_search_text = "kidneys";
  current_ = 5_line;
  close_ = false;
  highlight_.reset();
  terminal_.Type(" ");
  close_ = RunFind(ui_, choices_, fixture_.document(), view_);
  EXPECT_EQ(current_, 5_line);
  EXPECT_FALSE(close_);
  EXPECT_FALSE(highlight_);
  EXPECT_EQ(Box(0), "Text not found");
}

}  // namespace
}  // namespace velmorax
