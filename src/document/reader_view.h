#pragma once

#include "document/line_number.h"

namespace velmorax {

struct ScreenLayout {
  int top_status_row = 1;
  int bottom_status_row = 25;
  int first_text_row = 2;
  int last_text_row = 24;
  int text_rows = 23;
};

// The layout of a screen whose rows run from top_row to bottom_row.
ScreenLayout MeasureScreenLayout(int top_row, int bottom_row);

// What the reader sees: moved by the keys, the menus and the finds, fitted to the screen.
struct ReaderView {
  ScreenLayout layout;
  int screen_offset = 0;  // text rows shown above the current line, 0..text_rows - 2
  LineNumber current_line = 1;
  bool highlight_search = false;  // the next page drawn marks the last search text
};

// The rows shown above the current line: the offset the reader chose, cut while the screen is
// too small for it, so that it comes back when the screen grows again.
int ShownScreenOffset(const ReaderView& view);

}  // namespace velmorax
