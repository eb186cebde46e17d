/*
 * Saves, frames and restores rectangles of the text screen for boxes that open over the page. A
 * SavedWindow carries the whole exchange: SaveWindow fills in the rectangle, its cells and the
 * console state, DrawFrame draws over that rectangle and narrows the text window to its inside,
 * and RestoreWindow undoes both. SaveWindow must therefore run before DrawFrame. Rectangles are in
 * screen coordinates, while the saved cursor is relative to the text window.
 */
#include "ui/windows.h"

#include <algorithm>
#include <array>
#include <new>

#include "platform/glyphs.h"

namespace velmorax {
namespace {

struct Border {
  Cp437Byte horizontal, vertical, top_left, top_right, bottom_left, bottom_right;
};

// FrameStyle's values index these rows, so both must keep the same order; within a row the glyphs
// follow the fields of Border.
constexpr std::array<Border, 5> kBorders = {{
    {196, 179, 218, 191, 192, 217},
    {205, 186, 201, 187, 200, 188},
    {205, 179, 213, 184, 212, 190},
    {196, 186, 214, 183, 211, 189},
    {32, 32, 32, 32, 32, 32},
}};

}  // namespace

bool ValidRect(const Screen& screen, int x1, int y1, int x2, int y2) {
  return screen.Contains(x1, y1) && screen.Contains(x2, y2) && x1 <= x2 && y1 <= y2;
}

bool SaveWindow(Console& console, int x1, int y1, int x2, int y2, SavedWindow& saved) {
  Screen& screen = console.screen();
  if (!ValidRect(screen, x1, y1, x2, y2)) {
    return false;
  }
  const CursorState cursor = console.cursor();
  const Attr under_cursor = screen.at(cursor.column, cursor.row).attr;
  saved.cursor_x = console.WhereX();
  saved.cursor_y = console.WhereY();
  // The background is the high four bits of an attribute: 0x47 splits into 4 and 7.
  saved.saved_background = under_cursor / 16;
  saved.saved_foreground = under_cursor % 16;
  saved.x1 = x1;
  saved.y1 = y1;
  saved.x2 = x2;
  saved.y2 = y2;
  saved.old_window = console.window();
  try {
    saved.buffer.assign(static_cast<std::size_t>((y2 - y1 + 1) * (x2 - x1 + 1)), Cell{});
  } catch (const std::bad_alloc&) {
    // The record already holds the rectangle, window, colours and cursor, so RestoreWindow can
    // still put the console state back; it only finds no cells.
    saved.buffer = {};
    saved.has_buffer = false;
    return false;
  }
  saved.has_buffer = true;
  auto cell = saved.buffer.begin();
  for (int row = y1; row <= y2; ++row) {
    for (int column = x1; column <= x2; ++column) {
      *cell++ = screen.at(column, row);
    }
  }
  return true;
}

bool RestoreWindow(Console& console, SavedWindow& saved) {
  Screen& screen = console.screen();
  const bool restored = saved.has_buffer;
  if (restored) {
    // The screen may have lost rows since (a smaller terminal): what still fits comes back.
    auto cell = saved.buffer.cbegin();
    for (int row = saved.y1; row <= saved.y2; ++row) {
      for (int column = saved.x1; column <= saved.x2; ++column, ++cell) {
        if (screen.Contains(column, row)) {
          screen.at(column, row) = *cell;
        }
      }
    }
    // With the cells dropped, a second call writes none and returns false, though it still sets
    // the window, colours and cursor.
    saved.buffer = {};
    saved.has_buffer = false;
  }
  // The window goes first because the saved cursor position is relative to it.
  console.SetWindow(saved.old_window);
  console.SetBackground(saved.saved_background);
  console.SetForeground(saved.saved_foreground);
  console.GotoXY(saved.cursor_x, saved.cursor_y);
  return restored;
}

bool FrameFits(const Screen& screen, const SavedWindow& rect) {
  const int x1 = rect.x1, y1 = rect.y1, x2 = rect.x2, y2 = rect.y2;
  // The second test checks the size: columns 10 to 13 give x2 - 4 = 9, left of x1, and fail, while
  // 10 to 14 pass.
  return ValidRect(screen, x1, y1, x2, y2) && ValidRect(screen, x1, y1, x2 - 4, y2 - 2);
}

void DrawFrame(Console& console, const SavedWindow& rect, int background, int foreground,
               FrameStyle style) {
  Screen& screen = console.screen();
  const int x1 = rect.x1, y1 = rect.y1, x2 = rect.x2, y2 = rect.y2;
  if (!FrameFits(screen, rect)) {
    return;
  }
  const Border& border = kBorders[static_cast<std::size_t>(style)];
  console.SetWindow(x1, y1, x2, y2);
  console.SetBackground(background);
  console.SetForeground(foreground);
  console.ClearWindow();
  // The frame takes the attribute that clearing gave its cells.
  auto put = [&screen](int column, int row, Cp437Byte glyph) {
    screen.Put(column, row, {UnicodeOfGlyph(glyph), screen.at(column, row).attr});
  };
  for (int column = x1; column <= x2; ++column) {
    put(column, y1, border.horizontal);
    put(column, y2, border.horizontal);
  }
  for (int row = y1; row <= y2; ++row) {
    put(x1, row, border.vertical);
    put(x2, row, border.vertical);
  }
  // The corners come last, over the line glyphs that both loops left there.
  put(x1, y1, border.top_left);
  put(x2, y1, border.top_right);
  put(x1, y2, border.bottom_left);
  put(x2, y2, border.bottom_right);
  // A box on columns 10 to 14 leaves column 12 alone for text.
  console.SetWindow(x1 + 2, y1 + 1, x2 - 2, y2 - 1);
}

void DrawReaching(Console& console, int bottom, const std::function<void()>& draw) {
  Screen& screen = console.screen();
  const int rows = screen.rows();
  if (bottom <= rows) {
    draw();
    return;
  }
  screen.SetSize(bottom, screen.columns());
  draw();
  screen.SetSize(rows, screen.columns());
  TextWindow window = console.window();
  // With 25 rows left, a window on rows 20 to 27 now ends at 25; one that began at 26 has no row
  // left and becomes the whole screen.
  window.bottom = std::min(window.bottom, rows);
  if (window.top > window.bottom) {
    window = {1, 1, screen.columns(), rows};
  }
  // Both are read while the old window still holds, since they are relative to it; the row is then
  // pulled up to the last one of the cut window.
  const int x = console.WhereX();
  const int y = console.WhereY();
  console.SetWindow(window);
  console.GotoXY(x, std::min(y, window.height()));
}

Attr SetRowAttribute(Console& console, int row, Attr attr) {
  const TextWindow& window = console.window();
  Screen& screen = console.screen();
  // Row 3 of a window whose top is 5 is screen row 7.
  const int screen_row = window.top + row - 1;
  if (row < 1 || row > window.height() || screen_row > screen.rows()) {
    return 0;
  }
  const Attr previous = screen.at(window.left, screen_row).attr;
  for (int column = window.left; column <= window.right; ++column) {
    screen.at(column, screen_row).attr = attr;
  }
  return previous;
}

}  // namespace velmorax
