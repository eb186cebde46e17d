#pragma once

#include <string>

#include "tmux_session.h"

namespace velmorax::testing {

// The program under test, named by VELMORAX_BINARY; empty when that is not set.
std::string VelmoraxBinary();

// The terminal is as the program found it (same settings, echo and canonical input on, the cursor
// showing, the main screen back, no mouse reports), and the program said error_output on standard
// error and nothing more (nor did a sanitizer).
void ExpectTerminalRestored(TmuxSession& session, const std::string& error_output = "");

}  // namespace velmorax::testing
