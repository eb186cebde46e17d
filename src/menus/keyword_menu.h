#pragma once

#include <vector>

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/reader_choices.h"
#include "document/reader_view.h"
#include "platform/short_string.h"
#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The Keyword pull-down's items in their order: find, add, delete and the search mode; the
// keyword lists cascade from menu, the box they are shown in.
std::vector<PullDownItem> KeywordMenuItems(UiKit& ui, ReaderView& view, ReaderChoices& choices,
                                           Annotations& notes, const Document& document,
                                           const MenuBox& menu);

// The Keyword pull-down of those items, hanging from the highlighted entry of the bar. Left with
// Esc, or after a hit, which moves the view as FindKeyword does and closes the bar too (true).
bool KeywordMenu(UiKit& ui, ReaderView& view, ReaderChoices& choices, Annotations& notes,
                 const Document& document, const MenuBox& bar);

// Picks a keyword (cascaded from menu, or at column 35, row 2 when menu is null) and searches it
// from the view's current line in choices.search_mode, as JumpToHit does. A hit makes the
// keyword the last search text and answers true; anything else (no keywords, no choice, not
// found, a key) says "Keyword not found!" and changes nothing.
bool FindKeyword(UiKit& ui, ReaderView& view, ReaderChoices& choices, const Annotations& notes,
                 const Document& document, const MenuBox* menu);

// The keywords as a pick list: cascaded from menu, or at column 35, row 2 when menu is null. The
// chosen entry's number, or 0.
int PickKeyword(UiKit& ui, const Annotations& notes, const MenuBox* menu);

// Keyword n; empty outside 1..keyword_count.
ShortString<40> FormatKeywordItem(const Annotations& notes, int n);

// Asks for a new keyword and adds it in sorted place; a full table adds nothing, silently.
void AddKeyword(UiKit& ui, Annotations& notes, TextEncoding encoding);

// Deletes keyword k after a question; the others keep their order.
void DeleteKeyword(UiKit& ui, Annotations& notes, int k);

}  // namespace velmorax
