#pragma once

#include "annotations/annotation_tables.h"
#include "document/reader_choices.h"
#include "document/text_encoding.h"

namespace velmorax {

// Both sorts are the same in-place partition-exchange sort with a copy of the middle entry as
// pivot. They are not stable: which of two equal entries comes first follows from their
// positions, and the Chapter menu's Remove relies on exactly that order. A range whose last
// index is below its first is left untouched.

// Sorts chapter stops first..last (1-based) by line (unsigned) or by title (byte codes, letter
// case significant).
void SortChapters(ChapterTable& table, int first, int last, ChapterSortMode mode);

// Sorts keywords first..last (1-based). In code page 437 a..z compare as A..Z and no other byte
// is folded; in UTF-8 characters compare by code point, every case of a letter as one (é as É,
// ß apart from SS), a..z still as A..Z.
void SortKeywords(KeywordTable& table, int first, int last, TextEncoding encoding);

}  // namespace velmorax
