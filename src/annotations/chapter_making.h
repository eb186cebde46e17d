#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/reader_choices.h"
#include "platform/work_control.h"

namespace velmorax {

// The automatic chapter makers. Each scans the document once from the top under work (its
// progress box), appends a stop for every heading (nothing once the table is full) and sorts the
// table at the end. When the work stops, the stops made until then stay.

enum class Numbering { kNumeric, kAlphabetic };

// A stop offset lines away from every line from line 2 up to the line before the last that
// holds the first 40 characters of marker (exact case; an empty marker is in every non-empty
// line), titled with the prefix and that line's text. A stop that would fall outside the
// document is not made.
void MakeTextualChapters(WorkControl& work, ChapterSortMode mode, Annotations& notes,
                         const Document& document, std::string_view marker, std::string_view prefix,
                         std::int16_t offset);

// A stop at every numbered heading, one hyphen in front for each level below the first.
void MakeProceduralChapters(WorkControl& work, ChapterSortMode mode, Annotations& notes,
                            const Document& document, Numbering numbering);

// A stop at every heading in capitals.
void MakeUpperCaseChapters(WorkControl& work, ChapterSortMode mode, Annotations& notes,
                           const Document& document);

// A heading found by a scan: its line, its depth (1 for the top level) and its text without
// the blanks at both ends.
using HeadingFound = std::function<void(LineNumber n, int depth, std::string_view text)>;

// Scan lines 1 up to the line before the last under work until it stops, and hand
// every heading they find to found.
void FindNumberedHeadings(WorkControl& work, const Document& document, Numbering numbering,
                          const HeadingFound& found);
void FindUpperCaseHeadings(WorkControl& work, const Document& document, const HeadingFound& found);

// The depth of a trimmed line as a numbered heading; 0 when it is none.
int NumberedHeadingDepth(std::string_view text, Numbering numbering);

// The dots of the section number that the text begins with (digits and dots, the last
// character of the text never counted): "1.2.3 Liver" has 2, "1." alone none.
int CountSectionDots(std::string_view text);

// A trimmed line whose letters are all capitals, the last character aside, and whose three
// characters before the last are capitals: "HEART DISEASE", "INDEX:", not "CHAPTER 1". Letters
// are A..Z and a..z in code page 437, every letter with case in UTF-8 ("ÉTAT DES LIEUX").
bool IsUpperCaseHeading(std::string_view text, TextEncoding encoding);

}  // namespace velmorax
