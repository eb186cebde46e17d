#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/reader_choices.h"
#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The automatic chapter makers. Each scans the document once from the top behind the progress
// box, appends a stop for every heading (nothing once the table is full) and sorts the table at
// the end. A key ends the scan; the stops made until then stay.

enum class Numbering { kNumeric, kAlphabetic };

// The Make pull-down's items in their order: Textual, Procedural and UpperCase, each with the
// questions its maker needs.
std::vector<PullDownItem> MakeChaptersItems(UiKit& ui, ChapterSortMode mode, Annotations& notes,
                                            const Document& document);

// The Make pull-down of those items, cascaded from the Chapter menu, for one choice.
void MakeChaptersMenu(UiKit& ui, ChapterSortMode mode, Annotations& notes, const Document& document,
                      const MenuBox& chapter_menu);

// A stop offset lines away from every line from line 2 up to the line before the last that
// holds the first 40 characters of marker (exact case; an empty marker is in every non-empty
// line), titled with the prefix and that line's text. A stop that would fall outside the
// document is not made.
void MakeTextualChapters(UiKit& ui, ChapterSortMode mode, Annotations& notes,
                         const Document& document, std::string_view marker, std::string_view prefix,
                         std::int16_t offset);

// A stop at every numbered heading, one hyphen in front for each level below the first.
void MakeProceduralChapters(UiKit& ui, ChapterSortMode mode, Annotations& notes,
                            const Document& document, Numbering numbering);

// A stop at every heading in capitals.
void MakeUpperCaseChapters(UiKit& ui, ChapterSortMode mode, Annotations& notes,
                           const Document& document);

// A heading found by a scan: its line, its depth (1 for the top level) and its text without
// the blanks at both ends.
using HeadingFound = std::function<void(LineNumber n, int depth, std::string_view text)>;

// Scan lines 1 up to the line before the last behind the progress box until a key, and hand
// every heading they find to found.
void FindNumberedHeadings(UiKit& ui, const Document& document, Numbering numbering,
                          const HeadingFound& found);
void FindUpperCaseHeadings(UiKit& ui, const Document& document, const HeadingFound& found);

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
