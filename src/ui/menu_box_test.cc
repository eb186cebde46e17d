/*
 * Plays scripted keys and mouse events into the menu bar, pull-downs, pick-list selections and
 * text boxes, and checks the screen they leave. A test queues its events first, because a
 * selection call runs until a choice or an ending key; it then reads the result from the return
 * value, the box's fields and the console. The terminal also keeps a frame for each event read, so
 * states in the middle of a selection can be checked afterwards. Most tests that use the fixture
 * close their boxes and compare the screen with the page painted before they opened.
 */
#include "ui/menu_box.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"

namespace velmorax {
namespace {

// Numbers the items from 1, since item 0 is the bar's title and a test that wants one sets it
// afterwards. The size is computed only once the texts are in, because opening a box takes its
// rectangle from count and width.
MenuBox Menu(std::initializer_list<std::string_view> items) {
  MenuBox box;
  InitMenu(box);
  int n = 1;
  for (std::string_view item : items) {
    SetItem(n++, item, box);
  }
  UpdateBoxSize(box);
  return box;
}

TextWindow Rect(const MenuBox& box) {
  return {box.window.x1, box.window.y1, box.window.x2, box.window.y2};
}

// The page is painted in 0x1E and the current attribute is then changed to 0x2C. A selection that
// forgot to put the attribute back, or a box that restored the wrong cells, therefore shows up as
// a different value.
class MenuBoxTest : public ::testing::Test {
 protected:
  MenuBoxTest() {
    console_.SetAttr(0x1E);
    console_.ClearWindow();
    console_.Write("the page under the menus");
    console_.SetAttr(0x2C);
    page_ = console_.screen();
  }
  std::string Text(int row, int from, int to) const {
    return console_.screen().RowUtf8(row, from, to);
  }
  Attr AttrAt(int column, int row) const { return console_.screen().at(column, row).attr; }

  // The order of these members matters: the console is built on the terminal and the kit on the
  // console. The page starts as a 25-row screen and is replaced by the painted one in the
  // constructor.
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  UiKit ui_{console_};
  Screen page_{25};
};

TEST(MenuBoxSizeTest, CountAndWidthFollowTheItems) {
  struct Case {
    std::initializer_list<std::string_view> items;
    int count, width;
  };
  // Named so that it outlives the cases, which hold only views of their texts.
  const std::string long_item(50, 'x');
  // The second case is wider than the first only because its longest text stands last: 6 + 1 = 7.
  // An empty item in the middle still counts, one at the end does not, and a box without items
  // gets width 0 + 1 = 1.
  const Case cases[] = {
      {{"abc", "abcdef", "abc"}, 3, 6},
      {{"abc", "abc", "abcdef"}, 3, 7},
      {{"abc", "", "ab"}, 3, 3},
      {{"abcd", "ab", ""}, 2, 4},
      {{}, 0, 1},
      {{long_item}, 1, 41},  // cut to 40
  };
  for (const Case& c : cases) {
    MenuBox box = Menu(c.items);
    EXPECT_EQ(box.count, c.count);
    EXPECT_EQ(box.width, c.width);
  }
}

TEST(MenuBoxSizeTest, AddLineKeeps23Lines) {
  MenuBox box;
  InitTextBox(box);
  for (int i = 1; i <= 25; ++i) {
    AddLine("line " + std::to_string(i), box);
  }
  EXPECT_EQ(box.count, 23);
  EXPECT_EQ(box.items[22], "line 22");
  EXPECT_EQ(box.items[23], "line 25");
  AddLine("", box);  // an empty last line is undone
  EXPECT_EQ(box.count, 22);
}

TEST_F(MenuBoxTest, MenuBarLayoutAndHangingPullDown) {
  MenuBox bar = Menu({"Go", "Chapter", "Keyword", "Mark", "Find", "Screen", "Dump", "Inf"});
  SetItem(0, "VELMORAX", bar);
  ASSERT_TRUE(OpenMenuBar(ui_, bar));
  terminal_.Type("c");
  EXPECT_EQ(SelectMenuBar(ui_, bar), 2);

  // Frame 0 is the screen as the c was about to be read, so Go is still highlighted. Its entry
  // covers columns 13..17: two blanks, the text and one blank. With two blanks after each of the
  // eight entries the bar would need 12 + 37 + 32 = 81 columns, one too many.
  const Screen& first = terminal_.frames().at(0).screen;
  EXPECT_EQ(first.RowUtf8(1),
            " VELMORAX:    Go   Chapter   Keyword   Mark   Find   Screen   Dump   Inf" +
                std::string(8, ' '));
  struct Span {
    int from, to;
    Attr attr;
  };
  for (Span s : {Span{1, 11, 0x40}, Span{12, 12, 0x70}, Span{13, 17, 0x1F}, Span{18, 80, 0x70}}) {
    for (int column = s.from; column <= s.to; ++column) {
      EXPECT_EQ(first.at(column, 1).attr, s.attr) << column;
    }
  }
  // After c the bar shows Chapter highlighted, and Left records where it starts.
  EXPECT_EQ(bar.left, 18);
  EXPECT_EQ(bar.last_key, Plain(' '));
  EXPECT_EQ(AttrAt(18, 1), 0x1F);
  EXPECT_EQ(AttrAt(27, 1), 0x1F);
  EXPECT_EQ(AttrAt(28, 1), 0x70);
  EXPECT_EQ(AttrAt(13, 1), 0x70);
  EXPECT_TRUE(console_.cursor_visible());
  EXPECT_EQ(console_.attr(), 0x2C);

  // A selection starts from the entry stored in selected, which the c left at 2, so it is set back
  // for Enter to choose Go.
  bar.selected = 1;
  terminal_.Type("\r");
  EXPECT_EQ(SelectMenuBar(ui_, bar), 1);
  EXPECT_EQ(bar.left, 13);
  MenuBox go = Menu({"Top", "Middle", "End"});
  ASSERT_TRUE(OpenSubMenu(ui_, bar, go));
  EXPECT_EQ(go.kind, MenuKind::kPullDown);
  // The pull-down starts at bar.left, 13, on the row under the bar. Middle is the longest item but
  // not the last, so the width is 6; frame and blanks add 4, giving columns 13..22, and three
  // items with the frame give rows 2..6.
  EXPECT_EQ(Rect(go), (TextWindow{13, 2, 22, 6}));
  CloseBox(ui_, go);
  CloseBox(ui_, bar);
  EXPECT_EQ(console_.screen(), page_);
}

TEST_F(MenuBoxTest, MenuBarKeys) {
  MenuBox bar = Menu({"Go", "Chapter", "Inf"});
  OpenMenuBar(ui_, bar);
  // Only the x rings, as no entry begins with it; Left on the first entry and Ins are silent. Four
  // Rights over three entries go 2, 3, 3, 3, whereas wrapping round would have ended on 2.
  terminal_.Press(scan::kLeft).Type("x").Press(scan::kIns);
  for (int i = 0; i < 4; ++i) {
    terminal_.Press(scan::kRight);
  }
  terminal_.Type("\r");
  EXPECT_EQ(SelectMenuBar(ui_, bar), 3);
  EXPECT_EQ(terminal_.bells(), 1);
  EXPECT_EQ(terminal_.frames().at(1).screen.at(1, 1).attr, 0x1F);  // Left on the first: stays
  terminal_.Type("\x1b");
  EXPECT_EQ(SelectMenuBar(ui_, bar), 0);
  EXPECT_EQ(bar.last_key, Plain(key::kEsc));
}

TEST_F(MenuBoxTest, AClickChoosesAndTheWheelMoves) {
  MenuBox bar = Menu({"Go", "Chapter", "Keyword", "Mark", "Find", "Screen", "Dump", "Inf"});
  SetItem(0, "VELMORAX", bar);
  ASSERT_TRUE(OpenMenuBar(ui_, bar));
  const auto press = [](int column, int row) {
    return Event::Mouse({MouseEvent::Action::kPress, column, row});
  };
  const Event wheel_down = Event::Mouse({MouseEvent::Action::kWheelDown, 40, 12});
  const Event wheel_up = Event::Mouse({MouseEvent::Action::kWheelUp, 40, 12});
  // Below the bar and on its title nothing happens; a click on an entry or its spacing chooses it.
  terminal_.Send(press(30, 5)).Send(press(3, 1)).Send(press(37, 1));
  EXPECT_EQ(SelectMenuBar(ui_, bar), 3);
  EXPECT_EQ(terminal_.frames().back().screen.RowUtf8(1, 30, 36), "Keyword");
  // Starting from Keyword, the wheel goes 4, 3, 4. The pointer is at row 12, far from the bar, so
  // a wheel step counts wherever it happens.
  terminal_.Send(wheel_down).Send(wheel_up).Send(wheel_down).Type("\r");
  EXPECT_EQ(SelectMenuBar(ui_, bar), 4);

  MenuBox menu = Menu({"Top", "Middle", "End"});
  ASSERT_TRUE(OpenSubMenu(ui_, bar, menu));
  terminal_.Send(wheel_down).Send(wheel_down).Send(wheel_down).Type("\r");
  EXPECT_EQ(SelectPullDown(ui_, menu), 3);
  // Item n is on row y1 + n and its text begins at column x1 + 2, so Middle is at y1 + 2 and the
  // lower border at y1 + 4.
  const int x1 = menu.window.x1, y1 = menu.window.y1;
  // The frame and the row below the box choose nothing; a click on Middle chooses it.
  terminal_.Send(press(x1, y1 + 1)).Send(press(x1 + 2, y1 + 4)).Send(press(x1 + 2, y1 + 2));
  EXPECT_EQ(SelectPullDown(ui_, menu), 2);
  // The wheel had left End highlighted, so the click has to light Middle and also put End back to
  // the box colour.
  EXPECT_EQ(AttrAt(x1 + 2, y1 + 2), ui_.colors.highlight_color);
  EXPECT_NE(AttrAt(x1 + 2, y1 + 3), ui_.colors.highlight_color);
  EXPECT_EQ(terminal_.bells(), 0);
}

TEST_F(MenuBoxTest, MenuBarSpacersNarrowUntilTheEntriesFit) {
  struct Case {
    std::string title;
    std::initializer_list<std::string_view> entries;
    std::string row_start;
  };
  // In the second case ten entries of six letters take 60 columns, and one blank before each makes
  // 70. A second blank each would fill all 80 and leave no room for the title.
  const Case cases[] = {
      {"", {"Aa", "Bb"}, "  Aa    Bb  "},  // lead 2, trail 2
      {"T",
       {"AAAAAA", "BBBBBB", "CCCCCC", "DDDDDD", "EEEEEE", "FFFFFF", "GGGGGG", "HHHHHH", "IIIIII",
        "JJJJJJ"},
       " T:  AAAAAA BBBBBB CCCCCC"},  // lead 1, no trail
  };
  for (const Case& c : cases) {
    MenuBox bar = Menu(c.entries);
    SetItem(0, c.title, bar);
    OpenMenuBar(ui_, bar);
    // Esc ends the selection but leaves the bar drawn, so the row can be read from the console
    // until CloseBox.
    terminal_.Type("\x1b");
    SelectMenuBar(ui_, bar);
    EXPECT_EQ(Text(1, 1, static_cast<int>(c.row_start.size())), c.row_start);
    CloseBox(ui_, bar);
  }
}

TEST_F(MenuBoxTest, BoxesAreMovedNotShrunkAtTheScreenEdges) {
  struct Case {
    int rows, x, y;
    TextWindow rect;
  };
  // Ten items of up to 9 characters: 14 x 12 cells.
  for (Case c : {Case{25, 5, 3, {5, 3, 18, 14}}, Case{25, 75, 20, {67, 14, 80, 25}},
                 Case{40, 75, 20, {67, 20, 80, 31}}, Case{40, 1, 35, {1, 29, 14, 40}}}) {
    ScriptedTerminal terminal(c.rows);
    Console console(terminal);
    UiKit ui(console);
    // The longest item is the last, so the width is 9 + 1 and the box 14 columns wide. Asked for
    // at column 75 it moves to 80 - 13 = 67, and at row 20 of 25 to 25 - 11 = 14.
    MenuBox box = Menu({"1", "2", "3", "4", "5", "6", "7", "8", "9", "123456789"});
    EXPECT_TRUE(OpenPullDown(ui, c.x, c.y, box));
    EXPECT_EQ(Rect(box), c.rect);
    // The box remembers the place asked for even when its rectangle had to move.
    EXPECT_EQ(box.left, c.x);
    EXPECT_EQ(box.top, c.y);
  }
}

TEST_F(MenuBoxTest, PullDownDrawsHighlightsAndChoosesByFirstLetter) {
  MenuBox box = Menu({"Add", "delete", "----", "Find", "----"});
  ASSERT_TRUE(OpenPullDown(ui_, 10, 3, box));  // width 6: columns 10..19, rows 3..9
  // Up stays on the first item and Down goes to the second. The typed d is upper-cased before it
  // is compared, so it misses "delete" and rings; PgDn is ignored in a plain pull-down, and f
  // finds Find.
  terminal_.Press(scan::kUp).Press(scan::kDown).Type("d");
  terminal_.Press(scan::kPgDn).Type("f");
  EXPECT_EQ(SelectPullDown(ui_, box), 4);
  EXPECT_EQ(terminal_.bells(), 1);  // d: the item is stored in lower case
  EXPECT_EQ(box.last_key, Plain(' '));

  const Screen& first = terminal_.frames().at(0).screen;
  EXPECT_EQ(first.RowUtf8(3, 10, 19), "┌────────┐");
  EXPECT_EQ(first.RowUtf8(4, 10, 19), "│ Add    │");
  EXPECT_EQ(first.RowUtf8(8, 10, 19), "│ ----   │");
  EXPECT_EQ(first.at(11, 4).attr, 0x70);  // the blank column keeps the box colour
  for (int column = 12; column <= 17; ++column) {
    EXPECT_EQ(first.at(column, 4).attr, 0x1F);
    EXPECT_EQ(first.at(column, 5).attr, 0x70);
  }
  EXPECT_EQ(terminal_.frames().at(2).screen.at(12, 5).attr, 0x1F);  // after Down
  EXPECT_EQ(AttrAt(12, 5), 0x70);
  EXPECT_EQ(AttrAt(12, 7), 0x1F);
  EXPECT_FALSE(console_.cursor_visible());
  EXPECT_EQ(console_.window(), (TextWindow{12, 4, 17, 8}));
  EXPECT_EQ(console_.attr(), 0x2C);

  // The search runs from the top and not onward from the highlighted item: from item 4 the next
  // dash line would be 5, yet 3 is chosen.
  terminal_.Type("-");
  EXPECT_EQ(SelectPullDown(ui_, box), 3);  // the first separator
  for (int i = 0; i < 3; ++i) {
    terminal_.Press(scan::kDown);
  }
  terminal_.Type("\r");
  EXPECT_EQ(SelectPullDown(ui_, box), 5);  // no wrap-around past the last
  terminal_.Type("\x1b");
  EXPECT_EQ(SelectPullDown(ui_, box), 0);
  EXPECT_EQ(box.selected, 5);
  CloseBox(ui_, box);
  EXPECT_EQ(console_.screen(), page_);
  EXPECT_TRUE(console_.cursor_visible());
  // Closing leaves the startup attribute and not the 0x2C from before the opening, so a caller
  // that needs its colour must keep it, as PickList does.
  EXPECT_EQ(console_.attr(), Console::kStartupAttr);
}

TEST_F(MenuBoxTest, PickListSelectionEndsOnEdgeKeys) {
  struct Case {
    int selected;
    std::uint8_t scan_code;
  };
  // Up ends the selection only on the first row and Down only on the last; the other keys end it
  // on any row. The selected row must not change, because the caller scrolls or pages the entries
  // using it and the scan code in last_key.
  const Case cases[] = {
      {1, scan::kUp},   {3, scan::kDown}, {1, scan::kPgDn}, {2, scan::kPgUp},
      {2, scan::kHome}, {2, scan::kEnd},  {2, scan::kF1},   {2, scan::kF10},
  };
  MenuBox box = Menu({"one", "two", "six"});
  OpenPullDown(ui_, 5, 5, box);
  // Set after the opening, in the same way that PickList switches the kind just around each
  // selection.
  box.kind = MenuKind::kPickList;
  for (Case c : cases) {
    box.selected = c.selected;
    terminal_.Press(c.scan_code);
    EXPECT_EQ(SelectPullDown(ui_, box), 0) << int{c.scan_code};
    EXPECT_EQ(box.last_key, Extended(c.scan_code));
    EXPECT_EQ(box.selected, c.selected);
  }
  // Inside the list Up and Down only move; other extended keys are ignored silently.
  box.selected = 2;
  terminal_.Press(scan::kUp).Press(scan::kDown).Press(scan::kDown).Press(scan::kIns).Type("\r");
  EXPECT_EQ(SelectPullDown(ui_, box), 3);
  EXPECT_EQ(terminal_.bells(), 0);
}

TEST_F(MenuBoxTest, CascadedPullDownStartsSevenColumnsLeftOfTheParentsRightBorder) {
  MenuBox parent = Menu({"Find", "Add", "Retitle", "Delete"});  // width 7: columns 13..23
  OpenPullDown(ui_, 13, 2, parent);
  parent.selected = 3;
  MenuBox child = Menu({"x"});
  ASSERT_TRUE(OpenSubMenu(ui_, parent, child));
  EXPECT_EQ(child.kind, MenuKind::kPullDown);
  // The parent's right border is column 23, so the child starts at 23 - 7 = 16. Item 3 is on row 2
  // + 3 = 5, and the child's frame begins on the row below it.
  EXPECT_EQ(Rect(child).left, 16);
  EXPECT_EQ(Rect(child).top, 6);
  // The child overlaps the parent's rows 6 and 7 and has saved them, so it is closed first; each
  // box then puts back what it covered.
  CloseBox(ui_, child);
  CloseBox(ui_, parent);
  EXPECT_EQ(console_.screen(), page_);
}

// A click outside a cascade is the boxes' beneath it: on an item of the pull-down it hangs from, it
// chooses that item; on a bar entry, it ends both pull-downs and chooses the entry.
TEST_F(MenuBoxTest, AClickBesideACascadeChoosesInTheBoxBeneath) {
  MenuBox bar = Menu({"Go", "Dump"});  // "  Go    Dump": Dump from column 7
  ASSERT_TRUE(OpenMenuBar(ui_, bar));
  terminal_.Type("\r");
  ASSERT_EQ(SelectMenuBar(ui_, bar), 1);
  const Screen with_bar = console_.screen();
  std::string acted;
  // The boxes are declared before the tables because the actions capture them by reference, and
  // menu is both the box being run and the parent of the cascade.
  MenuBox menu, cascade;
  InitMenu(menu);
  InitMenu(cascade);
  const PullDownTable cascade_items = [&] {
    return std::vector<PullDownItem>{{"x", AndThen([&] { acted += "x"; })}};
  };
  const PullDownTable items = [&] {
    return std::vector<PullDownItem>{
        {"Alpha", AndThen([&] { acted += "a"; })},
        {"Beta", AndThen([&] { acted += "b"; })},
        {"Cascade", AndThen([&] { RunPullDown(ui_, menu, cascade_items, cascade); })},
    };
  };
  const auto press = [](int column, int row) {
    return Event::Mouse({MouseEvent::Action::kPress, column, row});
  };
  // The pull-down: columns 1..12, items on rows 3..5; the cascade hangs below Cascade.
  terminal_.Type("C").Send(press(3, 4)).Type("\x1b");
  EXPECT_FALSE(RunPullDown(ui_, bar, items, menu));
  EXPECT_EQ(acted, "b");
  const Screen& back = terminal_.frames().back().screen;  // as Esc was read
  EXPECT_EQ(back.at(3, 4).attr, ui_.colors.highlight_color);
  EXPECT_EQ(back.at(3, 5).attr, ui_.colors.box_color);
  // Row 7 held the cascade's x and lies below the pull-down, which ends on row 6.
  EXPECT_EQ(back.RowUtf8(7), with_bar.RowUtf8(7));  // the cascade is gone
  EXPECT_EQ(terminal_.keys_left(), 0u);

  terminal_.Type("C").Send(press(9, 1));
  EXPECT_FALSE(RunPullDown(ui_, bar, items, menu));
  EXPECT_EQ(acted, "b");
  // The bar still highlights Go here: the click has closed both pull-downs, but the bar acts on it
  // only in its next selection.
  EXPECT_EQ(console_.screen(), with_bar);
  EXPECT_EQ(SelectMenuBar(ui_, bar), 2);  // without another event
  EXPECT_EQ(terminal_.keys_left(), 0u);
  EXPECT_EQ(AttrAt(7, 1), ui_.colors.highlight_color);
  CloseBox(ui_, bar);
  EXPECT_EQ(console_.screen(), page_);
}

TEST_F(MenuBoxTest, RedrawsWhenACallerClearsDrawn) {
  MenuBox box = Menu({"Old"});
  OpenPullDown(ui_, 1, 2, box);
  // One Esc for each of the three selections below.
  terminal_.Type("\x1b\x1b\x1b");
  SelectPullDown(ui_, box);
  SetItem(1, "New", box);
  SelectPullDown(ui_, box);
  // The box counts as drawn, so the new text is stored but not shown until drawn is cleared.
  EXPECT_EQ(Text(3, 3, 5), "Old");
  box.drawn = false;
  SelectPullDown(ui_, box);
  EXPECT_EQ(Text(3, 3, 5), "New");
  CloseBox(ui_, box);
  EXPECT_EQ(console_.screen(), page_);
}

TEST_F(MenuBoxTest, TextBoxShowsItsLinesUntilClosed) {
  MenuBox box;
  InitTextBox(box);
  AddLine("CAUTION", box);
  // A blank line is written as a space, because an empty text at the end is not counted as a line.
  AddLine(" ", box);
  AddLine("Not for diagnosis.", box);
  ASSERT_TRUE(ShowTextBox(ui_, 70, 24, box));  // 23 x 5, moved to columns 58..80, rows 21..25
  EXPECT_EQ(Rect(box), (TextWindow{58, 21, 80, 25}));
  EXPECT_EQ(Text(22, 58, 80), "│ CAUTION" + std::string(13, ' ') + "│");
  EXPECT_EQ(Text(24, 58, 80), "│ Not for diagnosis.  │");
  EXPECT_EQ(AttrAt(60, 24), 0x70);
  EXPECT_TRUE(box.drawn);
  EXPECT_FALSE(console_.cursor_visible());
  EXPECT_EQ(console_.window(), (TextWindow{60, 22, 78, 24}));
  CloseBox(ui_, box);
  EXPECT_EQ(console_.screen(), page_);
  EXPECT_TRUE(console_.cursor_visible());
  CloseBox(ui_, box);  // closing again changes nothing on the screen
  EXPECT_EQ(console_.screen(), page_);
}

TEST_F(MenuBoxTest, AMenuWithoutItemsAnswersEscAtOnce) {
  MenuBox box = Menu({});
  OpenPullDown(ui_, 1, 2, box);
  EXPECT_EQ(SelectPullDown(ui_, box), 0);
  // No frame means that no event was waited for; with no item to highlight, the call must return
  // by itself or it would hang on an empty script.
  EXPECT_TRUE(terminal_.frames().empty());
  CloseBox(ui_, box);
  EXPECT_EQ(console_.screen(), page_);
}

TEST_F(MenuBoxTest, AnUnsavedBoxStaysOnTheScreenAfterClosing) {
  MenuBox box = Menu({"Item"});
  OpenPullDown(ui_, 1, 2, box);
  // Closing then has nothing to put back, so the item stays visible, but the cursor hidden by the
  // selection must still return.
  box.saved = false;  // as when the screen under it could not be saved
  terminal_.Type("\r");
  EXPECT_EQ(SelectPullDown(ui_, box), 1);
  CloseBox(ui_, box);
  EXPECT_EQ(Text(3, 3, 6), "Item");
  EXPECT_TRUE(console_.cursor_visible());
}

}  // namespace
}  // namespace velmorax
