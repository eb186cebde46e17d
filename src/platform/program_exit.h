#pragma once

#include <string>
#include <utility>

namespace velmorax {

// Ends the program from deep inside; caught at the entry point, which returns the code.
struct ProgramExit {
  explicit ProgramExit(int exit_code, std::string what = "")
      : code(exit_code), message(std::move(what)) {}

  int code;
  // What went wrong, said on standard error once the terminal is given back; empty for none.
  std::string message;
};

// Exit status of an end by Ctrl-C (Ctrl-Break).
inline constexpr int kInterruptedExitCode = 130;

}  // namespace velmorax
