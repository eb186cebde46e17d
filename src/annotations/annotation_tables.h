#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/line_number.h"
#include "document/reader_choices.h"
#include "document/text_encoding.h"
#include "platform/short_string.h"

namespace velmorax {

inline constexpr int kMaxChapters = 500;
inline constexpr int kMaxKeywords = 500;
inline constexpr int kBookmarkCount = 10;
// Titles typed or proposed for a chapter stop; the table holds one character more.
inline constexpr int kChapterTitleLength = 39;

// A fixed table whose entries are numbered 1..N, as the menus and the annotation file number
// them. An index outside 1..N is a programming error and throws std::out_of_range.
template <typename Entry, int N>
class NumberedTable {
 public:
  static constexpr int kCapacity = N;
  using value_type = Entry;

  Entry& operator[](int k) { return entries_.at(Slot(k)); }
  const Entry& operator[](int k) const { return entries_.at(Slot(k)); }

 private:
  static std::size_t Slot(int k) { return static_cast<std::size_t>(k - 1); }

  std::array<Entry, N> entries_{};
};

struct ChapterEntry {
  ShortString<40> title;
  LineNumber line = kNoLine;  // where the chapter starts
};

using ChapterTable = NumberedTable<ChapterEntry, kMaxChapters>;
using KeywordTable = NumberedTable<ShortString<40>, kMaxKeywords>;
// A slot holding 0 is not set.
using BookmarkTable = NumberedTable<LineNumber, kBookmarkCount>;

// How a printed page number is recognised: the text beside it and the column where it starts.
struct PageFindSetting {
  ShortString<80> marker_text;
  std::int16_t column = -1;  // from 1; -1 with an empty marker text: never set

  bool unset() const { return marker_text.empty() && column == -1; }
};

// The reader's additions to the document; entries above a count are ignored.
struct Annotations {
  ChapterTable chapters;
  int chapter_count = 0;  // 0..kMaxChapters
  KeywordTable keywords;  // held sorted without regard to letter case
  int keyword_count = 0;  // 0..kMaxKeywords
  BookmarkTable bookmarks;
  PageFindSetting odd_page_find;
  PageFindSetting even_page_find;
};

// Appends a stop without sorting; the title is cut to 40. False, and nothing added, when the
// table is full.
bool AddChapter(Annotations& notes, LineNumber line, std::string_view title);

// Removes stop k; the others keep their order.
void RemoveChapter(Annotations& notes, int k);

// Sorts stops 1..chapter_count in the given order.
void SortAllChapters(Annotations& notes, ChapterSortMode mode);

// Sorts by line (the mode stays ByLine) and keeps the first stop of each line.
void RemoveDuplicateChapters(ChapterSortMode& mode, Annotations& notes);

// Adds a keyword and sorts the keywords again, as SortKeywords does; a full table adds nothing.
void AddKeywordSorted(Annotations& notes, std::string_view keyword, TextEncoding encoding);

// Removes keyword k; the others keep their order.
void RemoveKeyword(Annotations& notes, int k);

}  // namespace velmorax
