#pragma once

#include "document/line_access.h"
#include "document/program_state.h"
#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Asks for a new search text into state.last_search_text; an empty answer is kept too.
void AskSearchText(UiKit& ui, ProgramState& state);

// Searches state.last_search_text from current in state.search_mode, ignoring letter case. A
// hit moves current to its line, sets state.highlight_search and answers true; otherwise the
// error box says "Text not found" and nothing changes.
bool RunFind(UiKit& ui, ProgramState& state, const Document& document, LineNumber& current);

// The Find pull-down under the highlighted entry of the bar: a new text, the last text again,
// and the search mode. Left with Esc, or after a hit, which closes the bar too (true).
bool FindMenu(UiKit& ui, ProgramState& state, const Document& document, const MenuBox& bar,
              LineNumber& current);

}  // namespace velmorax
