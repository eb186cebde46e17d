/*
 * Turns saving off mid-run, clearing index_rebuilt so that KeepOrDiscard spares the index.
 */
#include "shell/program_state.h"

namespace velmorax {

void ForgoSave(ProgramState& state) {
  if (!state.choices.no_save) {
    state.choices.no_save = true;
    state.open.index_rebuilt = false;
  }
}

}  // namespace velmorax
