#pragma once

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/program_state.h"
#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The Go pull-down, hanging from the menu bar: top, middle and end of the document, a line
// number, a printed page number, the two page-number settings and the search mode. A move sets
// current and closes the bar (true).
bool GoMenu(UiKit& ui, ProgramState& state, Annotations& notes, const Document& document,
            const MenuBox& bar, LineNumber& current);

}  // namespace velmorax
