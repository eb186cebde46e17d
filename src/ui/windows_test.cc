/*
 * Tests saving, framing and restoring rectangles on a scripted terminal. Most tests lay a varied
 * pattern over the screen, run one operation and compare cells with a copy taken before it, so
 * that changes outside the rectangle show as well as errors inside it. The window, cursor and
 * attribute are checked too, since the operations change them along with the cells. The last test
 * joins the steps in the order real boxes use: save, draw and write, then restore from the
 * innermost box outwards.
 */
#include "ui/windows.h"

#include <gtest/gtest.h>

#include "platform/scripted_terminal.h"

namespace velmorax {
namespace {

class WindowsTest : public ::testing::Test {
 protected:
  // Every cell differs from its neighbours in character and attribute.
  void FillPattern() {
    Screen& screen = console_.screen();
    for (int row = 1; row <= screen.rows(); ++row) {
      for (int column = 1; column <= screen.columns(); ++column) {
        // The characters run from '!' to 'z' and are never blank, so a cell that Scribble has
        // cleared always differs from its pattern cell.
        screen.at(column, row) = {static_cast<Glyph>('!' + (column + row) % 90),
                                  static_cast<Attr>(column * 7 + row)};
      }
    }
  }
  void Scribble() {
    // ClearWindow is limited to the text window, so the full window must be set first to wipe the
    // whole screen.
    console_.SetFullWindow();
    console_.SetAttr(0x5A);
    console_.ClearWindow();
  }
  SavedWindow Rect(int x1, int y1, int x2, int y2) {
    SavedWindow w;
    w.x1 = x1;
    w.y1 = y1;
    w.x2 = x2;
    w.y2 = y2;
    return w;
  }
  std::string Text(int row, int from, int to) const {
    return console_.screen().RowUtf8(row, from, to);
  }

  ScriptedTerminal terminal_;
  Console console_{terminal_};
};

// The rectangles are the full screen, a single cell and a block away from the edges.
TEST_F(WindowsTest, SaveAndRestorePutEveryCellBack) {
  struct Case {
    int x1, y1, x2, y2;
  };
  for (Case c : {Case{1, 1, 80, 25}, Case{40, 12, 40, 12}, Case{3, 4, 9, 20}}) {
    FillPattern();
    const Screen before = console_.screen();
    SavedWindow saved;
    ASSERT_TRUE(SaveWindow(console_, c.x1, c.y1, c.x2, c.y2, saved));
    EXPECT_EQ(saved.buffer.size(), static_cast<std::size_t>((c.x2 - c.x1 + 1) * (c.y2 - c.y1 + 1)));
    EXPECT_EQ(saved.buffer.front(), before.at(c.x1, c.y1));
    EXPECT_EQ(saved.buffer.back(), before.at(c.x2, c.y2));
    Scribble();
    EXPECT_TRUE(RestoreWindow(console_, saved));
    EXPECT_FALSE(saved.has_buffer);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const bool inside = column >= c.x1 && column <= c.x2 && row >= c.y1 && row <= c.y2;
        // Cells must match inside the rectangle and must differ outside it, which shows that the
        // restore wrote those cells and no others.
        EXPECT_EQ(console_.screen().at(column, row) == before.at(column, row), inside)
            << column << "," << row;
      }
    }
  }
}

TEST_F(WindowsTest, InvalidRectanglesChangeNeitherScreenNorRecord) {
  FillPattern();
  const Screen before = console_.screen();
  SavedWindow saved = Rect(7, 7, 9, 9);
  // A value unlike the default, so that a record that was reset or partly filled would no longer
  // equal the copy.
  saved.cursor_x = 42;
  const SavedWindow untouched = saved;
  struct Case {
    int x1, y1, x2, y2;
  };
  // Two rectangles have their corners reversed, two start at 0, two reach one column or row too
  // far, and two lie wholly past the edge of the 80 x 25 screen.
  for (Case c : {Case{5, 1, 4, 1}, Case{1, 5, 1, 4}, Case{0, 1, 5, 5}, Case{1, 0, 5, 5},
                 Case{1, 1, 81, 5}, Case{1, 1, 5, 26}, Case{81, 1, 81, 1}, Case{1, 26, 1, 26}}) {
    EXPECT_FALSE(ValidRect(console_.screen(), c.x1, c.y1, c.x2, c.y2));
    EXPECT_FALSE(SaveWindow(console_, c.x1, c.y1, c.x2, c.y2, saved));
    EXPECT_EQ(saved, untouched);
  }
  EXPECT_EQ(console_.screen(), before);
}

// The lower limit is the row count of the screen passed in: row 40 is valid on the tall one, while
// row 26 is not on the standard one.
TEST_F(WindowsTest, ValidRectFollowsTheScreenHeight) {
  ScriptedTerminal tall(40);
  Console console(tall);
  EXPECT_TRUE(ValidRect(console.screen(), 1, 1, 80, 40));
  EXPECT_FALSE(ValidRect(console.screen(), 1, 1, 80, 41));
  EXPECT_FALSE(ValidRect(console_.screen(), 1, 1, 80, 26));
}

// The saved cells are thrown away by hand. The restore must then return false and leave the
// scribbled cells alone, yet still bring back the window and the cursor.
TEST_F(WindowsTest, RestoreWithoutBufferOnlyBringsBackTheConsoleState) {
  console_.SetWindow(10, 10, 30, 15);
  console_.GotoXY(4, 3);
  SavedWindow saved;
  ASSERT_TRUE(SaveWindow(console_, 1, 1, 5, 5, saved));
  saved.buffer = {};
  saved.has_buffer = false;  // as after a failed memory request
  Scribble();
  const Screen scribbled = console_.screen();
  EXPECT_FALSE(RestoreWindow(console_, saved));
  EXPECT_EQ(console_.screen(), scribbled);
  EXPECT_EQ(console_.window(), (TextWindow{10, 10, 30, 15}));
  EXPECT_EQ(console_.WhereX(), 4);
  EXPECT_EQ(console_.WhereY(), 3);
}

TEST_F(WindowsTest, FrameStyles) {
  struct Case {
    FrameStyle style;
    std::string top, middle, bottom;
  };
  const Case cases[] = {
      {FrameStyle::kSingle, "┌───┐", "│   │", "└───┘"},
      {FrameStyle::kDouble, "╔═══╗", "║   ║", "╚═══╝"},
      {FrameStyle::kDoubleHorizontal, "╒═══╕", "│   │", "╘═══╛"},
      {FrameStyle::kDoubleVertical, "╓───╖", "║   ║", "╙───╜"},
      {FrameStyle::kBlank, "     ", "     ", "     "},
  };
  for (const Case& c : cases) {
    FillPattern();
    const Screen before = console_.screen();
    console_.SetFullWindow();
    // Background 3 and foreground 14 combine to 3 * 16 + 14 = 62, the 0x3E expected in the frame
    // and the interior alike.
    DrawFrame(console_, Rect(10, 5, 14, 7), 3, 14, c.style);  // the smallest box: 5 x 3
    EXPECT_EQ(Text(5, 10, 14), c.top);
    EXPECT_EQ(Text(6, 10, 14), c.middle);
    EXPECT_EQ(Text(7, 10, 14), c.bottom);
    for (int row = 5; row <= 7; ++row) {
      for (int column = 10; column <= 14; ++column) {
        EXPECT_EQ(console_.screen().at(column, row).attr, 0x3E);
      }
    }
    EXPECT_EQ(console_.screen().at(9, 6), before.at(9, 6));  // beside the box: untouched
    // Two columns go on each side and one row above and below, so the 5 x 3 box keeps a single
    // cell, column 12 of row 6.
    EXPECT_EQ(console_.window(), (TextWindow{12, 6, 12, 6}));
    EXPECT_EQ(console_.attr(), 0x3E);
  }
}

TEST_F(WindowsTest, TooSmallOrOffScreenBoxesAreNotDrawn) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // In order: four columns wide, two rows high, past the right edge, past the bottom edge, and
  // with left and right reversed.
  for (Case c : {Case{10, 5, 13, 7}, Case{10, 5, 14, 6}, Case{78, 1, 82, 3}, Case{1, 24, 5, 26},
                 Case{14, 5, 10, 7}}) {
    FillPattern();
    const Screen before = console_.screen();
    // A window unlike the full one, so the test also notices a DrawFrame that moves the window
    // before it rejects the box.
    console_.SetWindow(2, 2, 20, 20);
    DrawFrame(console_, Rect(c.x1, c.y1, c.x2, c.y2), 1, 15, FrameStyle::kSingle);
    EXPECT_EQ(console_.screen(), before);
    EXPECT_EQ(console_.window(), (TextWindow{2, 2, 20, 20}));
  }
}

TEST_F(WindowsTest, SetRowAttributePaintsOneRowOfTheWindow) {
  FillPattern();
  console_.SetFullWindow();
  // The interior is columns 12 to 18 of rows 6 to 8, so window row 2 is screen row 7.
  DrawFrame(console_, Rect(10, 5, 20, 9), 7, 0, FrameStyle::kSingle);
  console_.GotoXY(1, 2);
  console_.Write("abc");
  const Screen before = console_.screen();
  EXPECT_EQ(SetRowAttribute(console_, 2, 0x1F), 0x70);
  // The second call returns the colour set by the first, which shows that the row was really
  // painted. Only attributes change; the characters stay.
  EXPECT_EQ(SetRowAttribute(console_, 2, 0x4E), 0x1F);
  for (int column = 10; column <= 20; ++column) {
    const bool interior = column >= 12 && column <= 18;
    EXPECT_EQ(console_.screen().at(column, 7).attr, interior ? 0x4E : 0x70) << column;
    EXPECT_EQ(console_.screen().at(column, 7).ch, before.at(column, 7).ch);
  }
  EXPECT_EQ(Text(7, 12, 14), "abc");
  const Screen painted = console_.screen();
  SetRowAttribute(console_, 0, 0x4E);
  SetRowAttribute(console_, 4, 0x4E);  // the interior has three rows
  EXPECT_EQ(console_.screen(), painted);
}

TEST_F(WindowsTest, NestedBoxesClosedInReverseOrderLeaveAllAsItWas) {
  FillPattern();
  console_.SetWindow(3, 3, 70, 20);
  console_.GotoXY(5, 4);
  const Screen before = console_.screen();
  // Cursor 5,4 in a window that starts at 3,3 is screen cell 7,6. Its pattern attribute is 7 * 7 +
  // 6 = 55, or 0x37.
  const Attr under_cursor = before.at(7, 6).attr;

  SavedWindow outer, inner;
  ASSERT_TRUE(SaveWindow(console_, 10, 5, 40, 15, outer));
  DrawFrame(console_, outer, 7, 0, FrameStyle::kSingle);
  console_.Write("outer box");
  const Screen with_outer = console_.screen();
  const TextWindow outer_interior = console_.window();
  const CursorState outer_cursor = console_.cursor();

  // The inner box overlaps the outer one and reaches past its right edge, so its buffer holds
  // cells of both the outer box and the page. Closing the outer box first would let the inner
  // restore paint pieces of it back over the page.
  ASSERT_TRUE(SaveWindow(console_, 20, 8, 60, 12, inner));
  DrawFrame(console_, inner, 1, 15, FrameStyle::kDoubleHorizontal);
  console_.Write("inner box");

  EXPECT_TRUE(RestoreWindow(console_, inner));
  EXPECT_EQ(console_.screen(), with_outer);
  EXPECT_EQ(console_.window(), outer_interior);
  EXPECT_EQ(console_.cursor(), outer_cursor);
  // The cursor stood inside the outer box, whose cells have background 7 and foreground 0.
  EXPECT_EQ(console_.attr(), 0x70);

  EXPECT_TRUE(RestoreWindow(console_, outer));
  EXPECT_EQ(console_.screen(), before);
  EXPECT_EQ(console_.window(), (TextWindow{3, 3, 70, 20}));
  EXPECT_EQ(console_.WhereX(), 5);
  EXPECT_EQ(console_.WhereY(), 4);
  // The colours come from the cell under the cursor, without its blink bit.
  EXPECT_EQ(console_.attr(), under_cursor & 0x7F);
}

}  // namespace
}  // namespace velmorax
