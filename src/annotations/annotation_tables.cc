/*
 * Edits the chapter and keyword tables in place, keeping the used entries packed in 1..count, so
 * an addition goes just past the end and a removal shifts the later entries down over the gap.
 */
#include "annotations/annotation_tables.h"

#include "annotations/sorting.h"

namespace velmorax {

bool AddChapter(Annotations& notes, LineNumber line, std::string_view title) {
  if (notes.chapter_count >= kMaxChapters) {
    return false;
  }
  ++notes.chapter_count;
  notes.chapters[notes.chapter_count] = {ShortString<40>(title), line};
  return true;
}

// k must be in 1..chapter_count, since the count drops even when nothing is shifted.
void RemoveChapter(Annotations& notes, int k) {
  for (int i = k; i < notes.chapter_count; ++i) {
    notes.chapters[i] = notes.chapters[i + 1];
  }
  --notes.chapter_count;
}

void SortAllChapters(Annotations& notes, ChapterSortMode mode) {
  SortChapters(notes.chapters, 1, notes.chapter_count, mode);
}

void RemoveDuplicateChapters(ChapterSortMode& mode, Annotations& notes) {
  mode = ChapterSortMode::ByLine;
  SortAllChapters(notes, mode);
  for (int i = 1; i < notes.chapter_count; ++i) {
    while (i < notes.chapter_count && notes.chapters[i + 1].line == notes.chapters[i].line) {
      RemoveChapter(notes, i + 1);
    }
  }
}

void AddKeywordSorted(Annotations& notes, std::string_view keyword, TextEncoding encoding) {
  if (notes.keyword_count >= kMaxKeywords) {
    return;
  }
  ++notes.keyword_count;
  notes.keywords[notes.keyword_count] = ShortString<40>(keyword);
  SortKeywords(notes.keywords, 1, notes.keyword_count, encoding);
}

void RemoveKeyword(Annotations& notes, int k) {
  for (int i = k; i < notes.keyword_count; ++i) {
    notes.keywords[i] = notes.keywords[i + 1];
  }
  --notes.keyword_count;
}

}  // namespace velmorax
