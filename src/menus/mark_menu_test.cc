/*
 * Runs the Mark menu on a scripted terminal and checks the bookmark table, the current line and
 * the text on the screen. Keys are queued first, then Run works through them, and each key read
 * records a frame, so a frame's number is the count of keys read before it. Bookmarks, frames and
 * bells carry over from one Run to the next within a test, which is why some tests reset them or
 * count from a starting value.
 */
#include "menus/mark_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/menu_fixture.h"
#include "testing/screen_text.h"

namespace velmorax {
namespace {

using testing::FixtureDocument;
using testing::NumberedLines;

// The Mark menu hangs from a bar entry at column 33: its items on rows 3..6 from column 35.
// A list cascaded from item n has its frame at column 40, row n + 3, its texts from column 42.
class MarkMenuTest : public testing::MenuTest {
 protected:
  MarkMenuTest() : MenuTest(NumberedLines(300), 33) {
    // Differs from the lines that tests type or store, so a jump or a wrong source for the line
    // shows up.
    current_ = 250_line;
    console_.Write("the page under the menu");
  }
  void Run() { close_ = MarkMenu(ui_, view_, bookmarks_, fixture_.document(), bar_); }
  // The length counts screen cells, not bytes, and the end column is inclusive: 15 cells from
  // column 33 end at 47.
  std::string Text(std::size_t frame, int column, int row, std::size_t length) const {
    return terminal_.frames().at(frame).screen.RowUtf8(row, column,
                                                       column + static_cast<int>(length) - 1);
  }
  // The one-row text of the prompt box on row 13 of a frame.
  std::string Prompt(std::size_t frame) const {
    return testing::BoxText(terminal_.frames().at(frame).screen, 13);
  }
  std::string AllSlots() const {
    std::string slots;
    for (int k = 1; k <= kBookmarkCount; ++k) {
      slots += std::to_string(bookmarks_[k].value()) + " ";
    }
    return slots;
  }

  BookmarkTable& bookmarks_ = notes_.bookmarks;
  LineNumber& current_ = view_.current_line;
  // Starts true, so a test that expects false sees the result of Run and not the initial value.
  bool close_ = true;
};

TEST_F(MarkMenuTest, ShowsFourItemsAndRestoresThePage) {
  const Screen page = console_.screen();
  terminal_.Type("\x1b");
  Run();
  EXPECT_EQ(Text(0, 33, 2, 15), "┌" + testing::Repeated("─", 13) + "┐");
  EXPECT_EQ(Text(0, 33, 3, 15), "│ Find    F4  │");
  EXPECT_EQ(Text(0, 33, 4, 15), "│ Add Current │");
  EXPECT_EQ(Text(0, 33, 5, 15), "│ Enter       │");
  EXPECT_EQ(Text(0, 33, 6, 15), "│ Delete      │");
  EXPECT_FALSE(close_);
  EXPECT_EQ(console_.screen(), page);
}

TEST_F(MarkMenuTest, FindJumpsToASetSlotAndClosesTheBar) {
  // The document has only 300 lines: Find goes to the stored line without comparing it with the
  // document's length.
  bookmarks_[3] = 1450_line;
  terminal_.Type("F").Press(scan::kDown).Press(scan::kDown).Type("\r");
  Run();
  EXPECT_EQ(current_, 1450_line);
  EXPECT_TRUE(close_);
  // Find is item 1, so its list starts on row 1 + 3 = 4. The ten slots fill rows 5 to 14 and the
  // lower border is row 15; the width is 15 for the text plus 4 for borders and blanks.
  EXPECT_EQ(Text(1, 40, 4, 19), "┌" + testing::Repeated("─", 17) + "┐");
  EXPECT_EQ(Text(1, 42, 5, 12), "1: Not Set  ");
  EXPECT_EQ(Text(1, 42, 7, 12), "3: Line 1450");
  EXPECT_EQ(Text(1, 42, 14, 12), "10: Not Set ");
  EXPECT_EQ(Text(1, 40, 15, 1), "└");
}

TEST_F(MarkMenuTest, FindWithoutASetSlotLeavesTheMenuOpen) {
  terminal_.Type("F\r").Type("F\x1b").Type("\x1b");  // slot 1 is not set; then no choice
  Run();
  EXPECT_EQ(current_, 250_line);
  EXPECT_FALSE(close_);
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(MarkMenuTest, AddCurrentSetsTheNamedSlot) {
  // A, Y, 3, Enter and F are read at frames 0 to 4, which makes frame 5 the list with the new
  // bookmark.
  terminal_.Type("AY3\r").Type("F").Type("\x1b\x1b");
  Run();
  EXPECT_EQ(Prompt(1), "Add line 250 as bookmark? Y/N:");
  EXPECT_EQ(Prompt(2), "Bookmark number:");
  EXPECT_EQ(Text(5, 42, 7, 12), "3: Line 250 ");
  EXPECT_EQ(bookmarks_[3], 250_line);
  EXPECT_FALSE(close_);
}

TEST_F(MarkMenuTest, AddCurrentAnsweredNoAsksNothingMore) {
  terminal_.Type("An\x1b");
  Run();
  EXPECT_EQ(AllSlots(), "0 0 0 0 0 0 0 0 0 0 ");
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(MarkMenuTest, SettingASlotTwiceKeepsTheSecondLine) {
  terminal_.Type("AY5\r");
  // Entered without leaving the menu in between; 120 replaces the 250 that Add Current put in slot
  // 5.
  terminal_.Type("E120\r5\r\x1b");
  Run();
  EXPECT_EQ(AllSlots(), "0 0 0 0 120 0 0 0 0 0 ");
}

TEST_F(MarkMenuTest, BookmarkNumbersOutsideOneToTenAreIgnoredSilently) {
  for (const char* number : {"0", "11", "300", "-1", "abc", ""}) {
    SCOPED_TRACE(number);
    // Every entry is tried through Add Current and through Enter, as both end in the same slot
    // question.
    terminal_.Type("AY").Type(number).Type("\r");
    terminal_.Type("E42\r").Type(number).Type("\r");
    terminal_.Type("\x1b");
    Run();
    EXPECT_EQ(AllSlots(), "0 0 0 0 0 0 0 0 0 0 ");
    EXPECT_EQ(terminal_.bells(), 0);
  }
}

TEST_F(MarkMenuTest, EnterTakesLinesOfTheDocumentOnly) {
  struct Case {
    const char* typed;
    bool taken;
  };
  // A blank before the number is accepted and one after it is not; 300 is the last line and 301
  // the first refused.
  const Case cases[] = {{"300", true}, {"1", true},    {" 17", true},  {"301", false}, {"0", false},
                        {"", false},   {"abc", false}, {"12 ", false}, {"-1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    bookmarks_[2] = 0_line;
    const int bells = terminal_.bells();
    // The menu itself is the next frame to be recorded, so the line question first shows one frame
    // later.
    const std::size_t frame = terminal_.frames().size() + 1;
    terminal_.Type("E").Type(c.typed).Type("\r");
    terminal_.Type(c.taken ? "2\r" : "x");  // the number question, or the key for the error box
    terminal_.Type("\x1b");
    Run();
    EXPECT_EQ(bookmarks_[2] != 0_line, c.taken);
    EXPECT_EQ(terminal_.bells() - bells, c.taken ? 0 : 1);
    // Each typed character and the Enter take one frame. For the first case, 300, the question is
    // frame 1 and the box after it is frame 1 + 3 + 1 = 5.
    const std::size_t question = frame + std::string(c.typed).size() + 1;
    EXPECT_EQ(Prompt(question), c.taken ? "Bookmark number:" : "No such line!");
  }
  EXPECT_EQ(Prompt(1), "Enter line for bookmark:");
}

TEST_F(MarkMenuTest, DeleteAsksAlsoForASlotThatIsNotSet) {
  bookmarks_[7] = 99_line;
  bookmarks_[8] = 98_line;
  terminal_.Type("D");
  // The list opens on slot 1, so six steps down reach slot 7.
  for (int i = 0; i < 6; ++i) {
    terminal_.Press(scan::kDown);
  }
  terminal_.Type("\rY");                               // slot 7
  terminal_.Type("D").Press(scan::kDown).Type("\rn");  // slot 2 is kept as it was
  terminal_.Type("D\ry");                              // slot 1, not set
  terminal_.Type("\x1b");
  Run();
  // D is read at frame 0, the six steps at 1 to 6 and Enter at 7, so the question is frame 8.
  // Seven more keys lead to the last question at frame 15.
  EXPECT_EQ(Prompt(8), "Delete bookmark 7?:");
  EXPECT_EQ(Prompt(15), "Delete bookmark 1?:");
  EXPECT_EQ(AllSlots(), "0 0 0 0 0 0 0 98 0 0 ");
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(MarkMenuTest, TheF4ListStandsAtColumn60Row2) {
  bookmarks_[10] = 7_line;
  // Up on the first slot stays there, so the Down that follows lands on slot 2.
  terminal_.Press(scan::kUp).Press(scan::kDown).Type("\r");
  EXPECT_EQ(PickBookmark(ui_, bookmarks_, nullptr), 2);
  EXPECT_EQ(Text(0, 60, 2, 19), "┌" + testing::Repeated("─", 17) + "┐");
  EXPECT_EQ(Text(0, 62, 12, 15), "10: Line 7     ");
  EXPECT_EQ(Text(0, 60, 13, 1), "└");
  terminal_.Type("\x1b");
  EXPECT_EQ(PickBookmark(ui_, bookmarks_, nullptr), 0);
}

// Lines of six digits and more, up to the 32-bit limit: every slot stays on its own row, and the
// row highlighted is the slot chosen.
TEST_F(MarkMenuTest, LongLineNumbersAreListedAndChosenOnTheirRows) {
  struct Case {
    LineNumber ninth;
    LineNumber tenth;
    int left_border;  // the list at column 60 moves left when it widens past column 80
    int right_border;
  } cases[] = {
      {100000_line, 100000_line, 60, 79},
      {4000000000_line, 4294967295_line, 57, 80},
  };
  for (const Case& c : cases) {
    bookmarks_[9] = c.ninth;
    bookmarks_[10] = c.tenth;
    for (const int slot : {9, 10}) {
      SCOPED_TRACE(std::to_string(c.tenth.value()) + " slot " + std::to_string(slot));
      // A fresh terminal drops the frames of earlier rounds.
      terminal_ = ScriptedTerminal();
      for (int i = 1; i < slot; ++i) {
        terminal_.Press(scan::kDown);
      }
      terminal_.Type("\r");
      EXPECT_EQ(PickBookmark(ui_, bookmarks_, nullptr), slot);
      // The last frame was recorded when Enter was read, with the highlight already on the chosen
      // slot.
      const std::size_t last = terminal_.frames().size() - 1;
      const Screen& shown = terminal_.frames().back().screen;
      EXPECT_EQ(shown.at(c.left_border, 2).ch, U'┌');
      EXPECT_EQ(shown.at(c.right_border, 2).ch, U'┐');
      for (int k = 1; k <= kBookmarkCount; ++k) {
        const std::string entry = FormatBookmarkItem(bookmarks_, k).str();
        // The blank after the entry shows that even the longest one does not touch the border.
        EXPECT_EQ(Text(last, c.left_border + 2, 2 + k, entry.size() + 1), entry + " ") << k;
      }
      EXPECT_EQ(shown.at(c.left_border, 13).ch, U'└');
      EXPECT_EQ(shown.at(c.left_border + 2, 2 + slot).attr, ui_.colors.highlight_color);
    }
  }
  // Find jumps to the line of the slot shown.
  terminal_ = ScriptedTerminal();
  // The table still holds the second case, so nine steps down reach slot 10 with the largest
  // 32-bit line number.
  terminal_.Type("F");
  for (int i = 1; i < 10; ++i) {
    terminal_.Press(scan::kDown);
  }
  terminal_.Type("\r");
  Run();
  EXPECT_EQ(current_, 4294967295_line);
}

TEST(FormatBookmarkItemTest, OnlySlotsOneToTen) {
  // A new table has its slots unset, as the line for slot 10 shows.
  BookmarkTable bookmarks;
  bookmarks[1] = 4000000000_line;
  EXPECT_EQ(FormatBookmarkItem(bookmarks, 1), "1: Line 4000000000");
  EXPECT_EQ(FormatBookmarkItem(bookmarks, 10), "10: Not Set");
  EXPECT_EQ(FormatBookmarkItem(bookmarks, 0), "");
  EXPECT_EQ(FormatBookmarkItem(bookmarks, 11), "");
}

}  // namespace
}  // namespace velmorax
