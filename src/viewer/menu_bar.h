#pragma once

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/program_state.h"
#include "platform/files.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The menu bar over the top status line, until the reader leaves it with Esc or a pull-down
// closes it; a pull-down left with Esc keeps the bar open. The
// pull-downs move state.current_line and set state.highlight_search after a find; the viewer
// then draws the page anew. faults reach the dump's files.
void RunMenuBar(UiKit& ui, ProgramState& state, Annotations& notes, const Document& document,
                const FileFaults& faults = {});

}  // namespace velmorax
