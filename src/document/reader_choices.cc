/*
 * Gives a ReaderChoices its starting names and search values; NameIndex places a name by its mode,
 * and spaces pad the names of a table to equal length.
 */
#include "document/reader_choices.h"

namespace velmorax {

void InitDefaults(ReaderChoices& choices) {
  choices.search_mode_names[NameIndex(SearchMode::Up)] = "UP    ";
  choices.search_mode_names[NameIndex(SearchMode::Down)] = "DOWN  ";
  choices.search_mode_names[NameIndex(SearchMode::Global)] = "GLOBAL";
  choices.chapter_sort_names[NameIndex(ChapterSortMode::ByLine)] = "LINE ";
  choices.chapter_sort_names[NameIndex(ChapterSortMode::ByTitle)] = "ALPHA";
  choices.search_mode = SearchMode::Down;
  choices.last_search_text = "F6";
}

}  // namespace velmorax
