#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/short_string.h"

namespace velmorax {

struct ColorSettings {
  int viewer_foreground = 15;  // 0..15
  int viewer_background = 1;   // 0..7
  int viewer_highlight = 14;   // 0..15
};

enum class SearchMode : std::uint8_t { Global = 0, Down = 1, Up = 2 };
enum class ChapterSortMode : std::uint8_t { ByLine = 0, ByTitle = 1 };
// The plain keys the viewer answers: the Parts' table, or the keys of less.
enum class KeySet : std::uint8_t { kParts, kLess };

// The position of a mode in its table of names.
template <typename Mode>
constexpr std::size_t NameIndex(Mode mode) {
  return static_cast<std::size_t>(mode);
}

// What the reader chose, by options and menus, and keeps until changed again.
struct ReaderChoices {
  ColorSettings colors;
  SearchMode search_mode = SearchMode::Down;
  std::array<ShortString<40>, 3> search_mode_names;
  ShortString<80> last_search_text;
  ChapterSortMode chapter_sort_mode = ChapterSortMode::ByLine;
  std::array<ShortString<40>, 2> chapter_sort_names;
  bool no_save = false;
  KeySet keys = KeySet::kParts;
};

// Sets the values that are not constants of the program: names, search mode, last search text.
// The bookmarks are cleared by their own table's initialisation.
void InitDefaults(ReaderChoices& choices);

}  // namespace velmorax
