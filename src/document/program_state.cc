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
  state.search_mode_names[NameIndex(SearchMode::Up)] = "UP    ";
  state.search_mode_names[NameIndex(SearchMode::Down)] = "DOWN  ";
  state.search_mode_names[NameIndex(SearchMode::Global)] = "GLOBAL";
  state.chapter_sort_names[NameIndex(ChapterSortMode::ByLine)] = "LINE ";
  state.chapter_sort_names[NameIndex(ChapterSortMode::ByTitle)] = "ALPHA";
  state.search_mode = SearchMode::Down;
  state.last_search_text = "F6";
}

}  // namespace velmorax
