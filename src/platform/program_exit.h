#pragma once

namespace velmorax {

// Ends the program from deep inside; caught at the entry point, which returns the code.
struct ProgramExit {
  int code;
};

// Exit status of an end by Ctrl-C (Ctrl-Break).
inline constexpr int kInterruptedExitCode = 130;

}  // namespace velmorax
