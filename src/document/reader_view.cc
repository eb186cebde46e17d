/*
 * Works out which rows and columns of the document the screen shows, and whether the last find's
 * text is still to be marked there.
 */
#include "document/reader_view.h"

#include <algorithm>

namespace velmorax {

ScreenLayout MeasureScreenLayout(int top_row, int bottom_row, int columns) {
  ScreenLayout layout;
  layout.top_status_row = top_row;
  layout.bottom_status_row = bottom_row;
  layout.first_text_row = top_row + 1;
  layout.last_text_row = bottom_row - 1;
  layout.text_rows = layout.last_text_row - layout.first_text_row + 1;
  layout.text_columns = columns - 1;
  return layout;
}

void ShowColumn(ReaderView& view, std::int64_t column) {
  if (view.wrapped) {
    return;  // every column is in view
  }
  if (column < view.first_column || column >= view.first_column + view.layout.text_columns) {
    const int step = SideStep(view.layout);
    // Rounds down to a whole step: with 79 text columns the step is 39, so column 100 moves the
    // view to 78.
    view.first_column = column - column % step;
  }
}

std::string_view HighlightedText(const ReaderView& view) {
  const bool in_view = view.hit && view.hit->line == view.current_line &&
                       view.hit->first_column == view.first_column && view.hit->row == view.row;
  return in_view ? view.hit->text.view() : std::string_view();
}

int ShownScreenOffset(const ReaderView& view) {
  // The inner max keeps the clamp's upper bound from falling below 0 on a tiny screen.
  return std::clamp(view.screen_offset, 0, std::max(0, view.layout.text_rows - 2));
}

}  // namespace velmorax
