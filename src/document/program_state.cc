#include "document/program_state.h"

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

void InitDefaults(ProgramState& state) {
  state.search_mode_names[Up] = "UP    ";
  state.search_mode_names[Down] = "DOWN  ";
  state.search_mode_names[Global] = "GLOBAL";
  state.chapter_sort_names[ByLine] = "LINE ";
  state.chapter_sort_names[ByTitle] = "ALPHA";
  state.search_mode = Down;
  state.last_search_text = "F6";
}

}  // namespace velmorax
