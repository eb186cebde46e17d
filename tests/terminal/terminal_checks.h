#pragma once

#include <string>

#include "tmux_session.h"

namespace velmorax::testing {

// The program under test, named by VELMORAX_BINARY; empty when that is not set.
std::string VelmoraxBinary();

// The terminal is as the program found it (same settings, echo and canonical input on, the cursor
// showing, the main screen back), and the program said nothing on standard error (nor did a
// sanitizer).
void ExpectTerminalRestored(TmuxSession& session);

}  // namespace velmorax::testing
