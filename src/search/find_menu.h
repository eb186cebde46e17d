#pragma once

#include "document/line_access.h"
#include "document/program_state.h"
#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Asks for a new search text into state.last_search_text; an empty answer is kept too.
void AskSearchText(UiKit& ui, ProgramState& state);

// Searches state.last_search_text from current in state.search_mode, ignoring letter case. A
// hit moves current to its line and sets close_menu_bar and highlight_search; otherwise the
// error box says "Text not found" and nothing changes.
void RunFind(UiKit& ui, const ProgramState& state, const Document& document, LineNumber& current,
             bool& close_menu_bar, bool& highlight_search);

// The Find pull-down under the highlighted entry of the bar: a new text, the last text again,
// and the search mode. Left with Esc or after a hit (close_menu_bar true).
void FindMenu(UiKit& ui, ProgramState& state, const Document& document, const MenuBox& bar,
              LineNumber& current, bool& close_menu_bar, bool& highlight_search);

}  // namespace velmorax
