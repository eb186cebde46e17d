#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/short_string.h"

namespace velmorax {

// 1 for the first line of the document; 0 names no line and reads as an empty row.
using LineNumber = std::uint32_t;

struct ScreenLayout {
  int top_status_row = 1;
  int bottom_status_row = 25;
  int first_text_row = 2;
  int last_text_row = 24;
  int text_rows = 23;
};

// The layout of a screen whose rows run from top_row to bottom_row.
ScreenLayout MeasureScreenLayout(int top_row, int bottom_row);

struct ColorSettings {
  int viewer_foreground = 15;  // 0..15
  int viewer_background = 1;   // 0..7
  int viewer_highlight = 14;   // 0..15
};

enum class SearchMode : std::uint8_t { Global = 0, Down = 1, Up = 2 };
enum class ChapterSortMode : std::uint8_t { ByLine = 0, ByTitle = 1 };

// The position of a mode in its table of names.
template <typename Mode>
constexpr std::size_t NameIndex(Mode mode) {
  return static_cast<std::size_t>(mode);
}

struct DocumentFiles {
  // Full paths; no length limit on Linux.
  std::string document_name;
  // Beside the document. The index's becomes the one in use once the document is prepared: the
  // stored one, or empty for an index kept only in memory.
  std::string annotation_file_name;
  std::string index_file_name;
  // In the per-user store, for a document whose directory cannot take its companions.
  std::string stored_annotation_file_name;
  std::string stored_index_file_name;
};

// The program-wide variables that more than one part of the program uses.
struct ProgramState {
  ScreenLayout layout;
  ColorSettings colors;
  int screen_offset = 0;  // text rows shown above the current line, 0..text_rows - 2
  LineNumber current_line = 1;
  LineNumber line_count = 0;
  DocumentFiles files;
  bool document_ready = false;
  bool index_rebuilt = false;
  bool no_save = false;
  bool quit_requested = false;
  bool highlight_search = false;
  SearchMode search_mode = SearchMode::Down;
  std::array<ShortString<40>, 3> search_mode_names;
  ShortString<80> last_search_text;
  ChapterSortMode chapter_sort_mode = ChapterSortMode::ByLine;
  std::array<ShortString<40>, 2> chapter_sort_names;
};

// The rows shown above the current line: the offset the reader chose, cut while the screen is
// too small for it, so that it comes back when the screen grows again.
int ShownScreenOffset(const ProgramState& state);

// Sets the values that are not constants of the program: names, search mode, last search text.
// The bookmarks are cleared by their own table's initialisation.
void InitDefaults(ProgramState& state);

}  // namespace velmorax
