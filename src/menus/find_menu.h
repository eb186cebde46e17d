#pragma once

#include <string_view>
#include <vector>

#include "document/line_access.h"
#include "document/reader_choices.h"
#include "document/reader_view.h"
#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Asks for a new search text into choices.last_search_text; an empty answer is kept too.
void AskSearchText(UiKit& ui, ReaderChoices& choices);

// Searches text from the view's current line in mode, ignoring letter case, behind the progress
// box; a hit becomes the current line, shown as ShowHit shows it, and answers true.
bool JumpToHit(UiKit& ui, SearchMode mode, std::string_view text, const Document& document,
               ReaderView& view);

// JumpToHit for choices.last_search_text in choices.search_mode; when nothing is found the
// error box says "Text not found" and the view stays.
bool RunFind(UiKit& ui, const ReaderChoices& choices, const Document& document, ReaderView& view);

// The Find pull-down's items in their order: a new text, the last text (last_text) again, and
// the search mode.
std::vector<PullDownItem> FindMenuItems(UiKit& ui, ReaderView& view, ReaderChoices& choices,
                                        const Document& document, std::string_view last_text);

// The Find pull-down of those items under the highlighted entry of the bar, the last text as it
// was when the menu opened. Left with Esc, or after a hit, which closes the bar too (true).
bool FindMenu(UiKit& ui, ReaderView& view, ReaderChoices& choices, const Document& document,
              const MenuBox& bar);

}  // namespace velmorax
