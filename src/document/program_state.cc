/*
 * Derives the rows of a screen and the offset that fits them, and gives a ProgramState its
 * starting names and search values.
 */
#include "document/program_state.h"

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

int ShownScreenOffset(const ProgramState& state) {
  // On rows 1 to 12 there are 10 text rows, so an offset of 21 shows as 8. The inner max keeps the
  // upper bound at 0 or more, as std::clamp needs.
  return std::clamp(state.screen_offset, 0, std::max(0, state.layout.text_rows - 2));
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
