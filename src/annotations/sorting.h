#pragma once

#include "annotations/annotation_tables.h"
#include "document/program_state.h"

namespace velmorax {

// Both sorts are the same in-place partition-exchange sort with a copy of the middle entry as
// pivot. They are not stable: which of two equal entries comes first follows from their
// positions, and the Chapter menu's Remove relies on exactly that order. A range whose last
// index is below its first is left untouched.

// Sorts chapter stops first..last (1-based) by line (unsigned) or by title (byte codes, letter
// case significant).
void SortChapters(ChapterTable& table, int first, int last, ChapterSortMode mode);

// Sorts keywords first..last (1-based), a..z compared as A..Z; no other byte is folded.
void SortKeywords(KeywordTable& table, int first, int last);

}  // namespace velmorax
