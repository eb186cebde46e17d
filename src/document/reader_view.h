#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "document/line_number.h"
#include "platform/short_string.h"

namespace velmorax {

struct ScreenLayout {
  int top_status_row = 1;
  int bottom_status_row = 25;
  int first_text_row = 2;
  int last_text_row = 24;
  int text_rows = 23;
  int text_columns = 79;  // the columns a line's row shows; the marker stands after them
};

// The layout of a screen whose rows run from top_row to bottom_row, of columns columns.
ScreenLayout MeasureScreenLayout(int top_row, int bottom_row, int columns = 80);

// What a find found: the line it moved the view to, the text it looked for, and where the view
// stood along the lines (first column, wrapped row) once the hit was in view.
struct SearchHit {
  LineNumber line = kNoLine;
  ShortString<80> text;
  std::int64_t first_column = 0;
  std::int64_t row = 0;
};

// What the reader sees: moved by the keys, the menus and the finds, fitted to the screen.
struct ReaderView {
  ScreenLayout layout;
  int screen_offset = 0;  // text rows shown above the current line, 0..text_rows - 2
  LineNumber current_line = kFirstLine;
  std::int64_t first_column = 0;  // the display column of the lines that the rows start at
  // Lines wrapped onto the rows below instead. The row of the current line shown below the
  // screen offset is its first unless a move of the wrapped view left another (row, of
  // row_line) and the current line is still that one.
  bool wrapped = false;
  LineNumber row_line = kNoLine;
  std::int64_t row = 0;
  std::optional<SearchHit> hit;   // the last find's, marked on the page until the view moves
};

// The text marked in every row of the page: the hit's, while the view is where the find put it;
// empty otherwise.
std::string_view HighlightedText(const ReaderView& view);

// The display columns that Right and Left move the view by: half the text width.
inline int SideStep(const ScreenLayout& layout) { return std::max(layout.text_columns / 2, 1); }
// Moves the view sideways so that a line's display column is in view, in whole steps.
void ShowColumn(ReaderView& view, std::int64_t column);

// The row of the current line shown below the screen offset: 0 for its first.
inline std::int64_t CurrentRow(const ReaderView& view) {
  return view.wrapped && view.row_line == view.current_line ? view.row : 0;
}

// The rows shown above the current line: the offset the reader chose, cut while the screen is
// too small for it, so that it comes back when the screen grows again.
int ShownScreenOffset(const ReaderView& view);

}  // namespace velmorax
