/*
 * Works out which rows of a screen hold text and how many of them fit above the current line.
 */
#include "document/reader_view.h"

#include <algorithm>

namespace velmorax {

ScreenLayout MeasureScreenLayout(int top_row, int bottom_row) {
  ScreenLayout layout;
  layout.top_status_row = top_row;
  layout.bottom_status_row = bottom_row;
  layout.first_text_row = top_row + 1;
  layout.last_text_row = bottom_row - 1;
  layout.text_rows = layout.last_text_row - layout.first_text_row + 1;
  return layout;
}

int ShownScreenOffset(const ReaderView& view) {
  // With 23 text rows the result is at most 21; with 2 or fewer it is 0.
  return std::clamp(view.screen_offset, 0, std::max(0, view.layout.text_rows - 2));
}

}  // namespace velmorax
