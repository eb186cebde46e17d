#pragma once

#include "document/open_document.h"
#include "document/reader_choices.h"
#include "document/reader_view.h"

namespace velmorax {

// The program-wide variables, split by who changes them: the viewer and the moves (view), the
// reader's settings (choices), start-up (the open document).
struct ProgramState {
  ReaderView view;
  ReaderChoices choices;
  OpenDocument open;
};

// The reader quits without saving: nothing is saved, and an index built in this run stays on
// disk, unless saving was off from the start.
void ForgoSave(ProgramState& state);

}  // namespace velmorax
