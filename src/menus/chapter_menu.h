#pragma once

#include <string_view>
#include <vector>

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/reader_choices.h"
#include "document/reader_view.h"
#include "platform/short_string.h"
#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The Chapter pull-down's items in their order: find, add, edit, delete, sort, clear, make stops
// automatically and remove duplicates; the lists cascade from menu, the box they are shown in.
std::vector<PullDownItem> ChapterMenuItems(UiKit& ui, ReaderView& view, ReaderChoices& choices,
                                           Annotations& notes, const Document& document,
                                           const MenuBox& menu);

// The Chapter pull-down of those items, hanging from the menu bar. The view's current line moves
// only by Find, which also closes the bar (true).
bool ChapterMenu(UiKit& ui, ReaderView& view, ReaderChoices& choices, Annotations& notes,
                 const Document& document, const MenuBox& bar);

// The chapter stops as a pick list of their titles: cascaded from menu, or at column 20, row 2
// when menu is null. The chosen entry's number, or 0.
int PickChapter(UiKit& ui, const Annotations& notes, const MenuBox* menu);

// Picks a stop as PickChapter does and makes its line the view's current line.
void JumpToChapter(UiKit& ui, const Annotations& notes, const MenuBox* menu, ReaderView& view);

// The title of entry n; empty outside 1..chapter_count.
ShortString<40> FormatChapterItem(const Annotations& notes, int n);

// Asks whether to add a stop at line n and for its title, then adds and sorts.
void AddChapterAtLine(UiKit& ui, ChapterSortMode mode, Annotations& notes, const Document& document,
                      LineNumber n);

// Picks a stop from the list cascaded from menu and retitles it in place, unsorted; the title
// is put in capitals as the encoding has them.
void EditChapter(UiKit& ui, Annotations& notes, TextEncoding encoding, const MenuBox& menu);

// Deletes entry k after a question; the others keep their order.
void DeleteChapter(UiKit& ui, Annotations& notes, int k);

}  // namespace velmorax
