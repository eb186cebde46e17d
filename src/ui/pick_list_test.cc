#include "ui/pick_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/screen_text.h"

namespace velmorax {
namespace {

ShortString<40> Entry(int n) { return "Entry " + std::to_string(n); }

// A list of 40 entries in 15 rows at column 20, row 2: the interior is columns 22..31, rows
// 3..17.
class PickListTest : public ::testing::Test {
 protected:
  PickListTest() {
    console_.SetAttr(0x1E);
    console_.ClearWindow();
    console_.Write("the page under the list");
    console_.SetAttr(0x2C);
    page_ = console_.screen();
    InitMenu(box_);
    box_.count = 15;
    box_.width = 10;
    OpenPullDown(ui_, 20, 2, box_);
  }
  bool Run(int total = 40) { return PickList(ui_, Entry, total, index_, box_); }
  // The entries shown on the rows of the list at a key read.
  std::vector<std::string> Shown(std::size_t frame) const {
    std::vector<std::string> rows;
    for (int row = 3; row <= 17; ++row) {
      rows.push_back(testing::TrimmedRow(terminal_.frames().at(frame).screen, row, 22, 31));
    }
    return rows;
  }
  static std::vector<std::string> Entries(int from) {
    std::vector<std::string> rows;
    for (int n = from; n < from + 15; ++n) {
      rows.push_back(Entry(n).str());
    }
    return rows;
  }
  Attr AttrAt(std::size_t frame, int column, int row) const {
    return terminal_.frames().at(frame).screen.at(column, row).attr;
  }

  ScriptedTerminal terminal_;
  Console console_{terminal_};
  UiKit ui_{console_};
  Screen page_{25};
  MenuBox box_;
  int index_ = 0;
};

TEST_F(PickListTest, OnAScreenTooSmallForItTheListKeepsToTheRowsShownAndGrowsBack) {
  // At 12 rows the list keeps its place and shows 9 entries, rows 3..11.
  terminal_.ResizeTo(12);
  for (int i = 0; i < 10; ++i) {
    terminal_.Press(scan::kDown);
  }
  terminal_.Press(scan::kPgDn).ResizeTo(25).Type("\r");
  ASSERT_TRUE(Run());
  EXPECT_EQ(index_, 20);  // Down scrolled at the ninth row, PgDn moved by 9
  const std::vector<ScriptedTerminal::Frame>& frames = terminal_.frames();
  const std::size_t at_pgdn = frames.size() - 3;
  const Screen& small = frames[at_pgdn].screen;
  ASSERT_EQ(small.rows(), 12);
  EXPECT_EQ(testing::TrimmedRow(small, 3, 22, 31), "Entry 3");
  EXPECT_EQ(testing::TrimmedRow(small, 11, 22, 31), "Entry 11");
  EXPECT_EQ(small.at(22, 11).attr, ui_.colors.highlight_color);
  EXPECT_EQ(small.RowUtf8(12, 20, 20), "└");
  // Back at 25 rows, 15 rows again from the entry chosen on.
  const Screen& large = frames.back().screen;
  EXPECT_EQ(testing::TrimmedRow(large, 3, 22, 31), "Entry 12");
  EXPECT_EQ(testing::TrimmedRow(large, 11, 22, 31), "Entry 20");
  EXPECT_EQ(large.at(22, 11).attr, ui_.colors.highlight_color);
  EXPECT_EQ(testing::TrimmedRow(large, 17, 22, 31), "Entry 26");
  // Nothing here draws the page again: what the small screen kept of it comes back.
  for (int row = 1; row <= 12; ++row) {
    EXPECT_EQ(console_.screen().RowUtf8(row), page_.RowUtf8(row)) << row;
  }
}

TEST_F(PickListTest, PagingMovesByWholePagesAndStopsAtTheEnds) {
  terminal_.Press(scan::kDown).Press(scan::kDown);  // highlight on row 3
  terminal_.Press(scan::kPgDn).Press(scan::kPgDn).Press(scan::kPgDn);
  terminal_.Press(scan::kPgUp).Press(scan::kPgUp).Press(scan::kPgDn).Press(scan::kPgDn);
  terminal_.Type("\r");
  ASSERT_TRUE(Run());
  EXPECT_EQ(index_, 28);
  const int firsts[] = {1, 1, 1, 16, 26, 26, 11, 1, 16, 26};
  for (std::size_t frame = 0; frame < std::size(firsts); ++frame) {
    EXPECT_EQ(Shown(frame), Entries(firsts[frame])) << "frame " << frame;
  }
  EXPECT_EQ(AttrAt(4, 22, 5), 0x1F);  // the highlighted row stays where it was
  EXPECT_EQ(AttrAt(4, 22, 4), 0x70);
}

TEST_F(PickListTest, UpAndDownAtTheEdgesScrollOneEntry) {
  for (int i = 0; i < 15; ++i) {
    terminal_.Press(scan::kDown);  // the 15th scrolls
  }
  terminal_.Press(scan::kUp);
  for (int i = 0; i < 14; ++i) {
    terminal_.Press(scan::kUp);  // the 14th scrolls back
  }
  terminal_.Press(scan::kUp).Type("\r");  // at entry 1: nothing
  ASSERT_TRUE(Run());
  EXPECT_EQ(index_, 1);
  EXPECT_EQ(Shown(15), Entries(2));
  EXPECT_EQ(AttrAt(15, 22, 17), 0x1F);
  EXPECT_EQ(AttrAt(15, 22, 16), 0x70);
  EXPECT_EQ(AttrAt(15, 21, 17), 0x70);  // the blank column beside the text keeps the box colour
  EXPECT_EQ(Shown(30), Entries(1));
  EXPECT_EQ(AttrAt(30, 22, 3), 0x1F);
  EXPECT_EQ(AttrAt(30, 22, 4), 0x70);
  EXPECT_EQ(Shown(31), Entries(1));
}

TEST_F(PickListTest, DownAtTheLastEntryDoesNothing) {
  terminal_.Press(scan::kPgDn).Press(scan::kPgDn);
  for (int i = 0; i < 16; ++i) {
    terminal_.Press(scan::kDown);
  }
  terminal_.Press(scan::kHome).Press(scan::kEnd).Press(scan::kF1).Type("\r");
  ASSERT_TRUE(Run());
  EXPECT_EQ(index_, 40);
  EXPECT_EQ(Shown(terminal_.frames().size() - 1), Entries(26));
  EXPECT_EQ(terminal_.bells(), 0);
}

TEST_F(PickListTest, FirstLetterChoosesWithinTheWindow) {
  terminal_.Press(scan::kPgDn).Type("e");
  ASSERT_TRUE(Run());
  EXPECT_EQ(index_, 16);
}

TEST_F(PickListTest, EscRestoresScreenAndAttribute) {
  terminal_.Press(scan::kPgDn).Type("\x1b");
  index_ = 7;
  EXPECT_FALSE(Run());
  EXPECT_EQ(index_, 7);
  EXPECT_EQ(console_.screen(), page_);
  EXPECT_EQ(console_.attr(), 0x2C);
  EXPECT_TRUE(console_.cursor_visible());
  EXPECT_EQ(box_.kind, MenuKind::kPullDown);
  EXPECT_FALSE(box_.saved);
}

TEST_F(PickListTest, AnEmptyListDrawsNothingAndReadsNoKey) {
  EXPECT_FALSE(Run(0));
  EXPECT_TRUE(terminal_.frames().empty());
  EXPECT_EQ(console_.screen(), page_);
  EXPECT_EQ(console_.attr(), 0x2C);
}

// Entries longer than the box: each row shows what fits, and the frame and the other rows stay.
TEST_F(PickListTest, LongEntriesAreCutAtTheMarginAlsoWhenScrolled) {
  const auto long_entry = [](int n) {
    return MenuItem(Entry(n).str() + " " + std::string(20, 'x'));
  };
  const auto cut = [&long_entry](int from) {
    std::vector<std::string> rows;
    for (int n = from; n < from + 15; ++n) {
      rows.push_back(long_entry(n).str().substr(0, 10));
    }
    return rows;
  };
  for (int i = 0; i < 15; ++i) {
    terminal_.Press(scan::kDown);  // the 15th scrolls
  }
  for (int i = 0; i < 15; ++i) {
    terminal_.Press(scan::kUp);  // the 15th scrolls back
  }
  terminal_.Type("\r");
  ASSERT_TRUE(PickList(ui_, long_entry, 40, index_, box_));
  EXPECT_EQ(index_, 1);
  for (const std::size_t frame : {0, 15, 30}) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(Shown(frame), cut(frame == 15 ? 2 : 1));
    const Screen& screen = terminal_.frames().at(frame).screen;
    for (int row = 3; row <= 17; ++row) {
      EXPECT_EQ(screen.RowUtf8(row, 32, 33), " │") << row;
    }
    EXPECT_EQ(screen.RowUtf8(18, 20, 20), "└");
  }
}

TEST(ChooseFromListTest, AnEmptyEntryIsARowLikeAnyOther) {
  const ItemFormatter entries = [](int n) { return n == 2 ? MenuItem() : MenuItem(Entry(n)); };
  ScriptedTerminal terminal;
  terminal.Press(scan::kDown).Press(scan::kDown).Type("\r");  // the second Down scrolls
  Console console(terminal);
  UiKit ui(console);
  EXPECT_EQ(ChooseFromList(ui, entries, 3, 2, 10, {nullptr, 20, 2}), 3);
  EXPECT_EQ(terminal.frames().at(1).screen.at(22, 4).attr, 0x1F);
  EXPECT_EQ(terminal.frames().at(2).screen.RowUtf8(4, 22, 28), "Entry 3");
}

// A list is as wide as its longest entry and a blank column, at least as wide as asked, and kept
// on the screen.
TEST(ChooseFromListTest, WidensToTheLongestEntryWithinTheScreen) {
  struct Case {
    int least;
    std::size_t longest;
    int column;
    int left_border;
    int right_border;
  } cases[] = {
      {20, 10, 35, 35, 58},  // the least width
      {20, 40, 35, 35, 79},  // a keyword of 40 characters
      {15, 19, 60, 57, 80},  // a bookmark on line 4294967295: moved left
      {13, 75, 20, 1, 80},   // the widest entry there is fills the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.longest);
    const std::string longest(c.longest, 'w');
    const ItemFormatter entries = [&longest](int n) {
      return n == 2 ? MenuItem(longest) : MenuItem(Entry(n));
    };
    ScriptedTerminal terminal;
    terminal.Press(scan::kDown).Type("\r");
    Console console(terminal);
    UiKit ui(console);
    EXPECT_EQ(ChooseFromList(ui, entries, 3, 15, c.least, {nullptr, c.column, 2}), 2);
    const Screen& shown = terminal.frames().front().screen;
    EXPECT_EQ(shown.at(c.left_border, 2).ch, U'┌');
    EXPECT_EQ(shown.at(c.right_border, 2).ch, U'┐');
    const int first = c.left_border + 2;
    EXPECT_EQ(shown.RowUtf8(4, first, first + static_cast<int>(c.longest) + 1), longest + "  ");
    EXPECT_EQ(shown.RowUtf8(5, first, first + 6), "Entry 3");
  }
}

// Texts of a UTF-8 document, and names in a UTF-8 locale, are characters: the list is as wide as
// their columns. Otherwise each byte is a glyph of its own.
TEST(ChooseFromListTest, Utf8EntriesShowAsCharactersInTheirColumns) {
  struct Case {
    bool typing_utf8;
    bool names_utf8;
    EntryText entries;
    const char* row;
  } cases[] = {
      {true, false, EntryText::kDocument, "│ 中文 Ελλάδα  │"},
      {false, true, EntryText::kName, "│ 中文 Ελλάδα  │"},
      {false, true, EntryText::kDocument, "│ Σ╕¡µûç ╬ò╬╗╬╗╬¼╬┤╬▒  │"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ScriptedTerminal terminal;
    terminal.set_names_utf8(c.names_utf8);
    terminal.Type("\r");
    Console console(terminal);
    console.set_typing_utf8(c.typing_utf8);
    UiKit ui(console);
    const ItemFormatter entries = [](int) { return MenuItem("中文 Ελλάδα"); };
    EXPECT_EQ(ChooseFromList(ui, entries, 1, 15, 5, {nullptr, 1, 2, c.entries}), 1);
    EXPECT_EQ(testing::TrimmedRow(terminal.frames().front().screen, 3), c.row);
  }
}

TEST(ChooseFromListTest, ALowScreenShowsFewerRows) {
  ScriptedTerminal terminal(12);
  for (int i = 0; i < 19; ++i) {
    terminal.Press(scan::kDown);
  }
  terminal.Type("\r");
  Console console(terminal);
  UiKit ui(console);
  EXPECT_EQ(ChooseFromList(ui, Entry, 20, 15, 41, {nullptr, 20, 2}), 20);
  // Ten rows and the frame fill the screen, moved up from row 2.
  const Screen& shown = terminal.frames().front().screen;
  EXPECT_EQ(shown.at(20, 1).ch, U'┌');
  EXPECT_EQ(shown.RowUtf8(11, 22, 29), "Entry 10");
  EXPECT_EQ(shown.at(20, 12).ch, U'└');
}

TEST(FillPickListTest, KeepsTheCallersWidth) {
  MenuBox box;
  InitMenu(box);
  SetItem(0, "title", box);
  box.count = 3;
  box.width = 30;
  FillPickList(Entry, 8, 3, box);
  EXPECT_EQ(box.items[0], "");
  EXPECT_EQ(box.items[1], "Entry 8");
  EXPECT_EQ(box.items[3], "Entry 10");
  EXPECT_EQ(box.count, 3);
  EXPECT_EQ(box.width, 30);
}

}  // namespace
}  // namespace velmorax
