#pragma once

#include <string>
#include <vector>

#include "document/program_state.h"
#include "platform/console.h"
#include "platform/terminal.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Everything one run of the reader owns.
struct Program {
  Program(Terminal& terminal, std::vector<std::string> arguments);

  std::vector<std::string> args;  // the parameters after the program name
  Console console;
  UiKit ui;
  ProgramState state;
};

// One whole run over the terminal: start-up, viewing, shut-down. Returns the exit code.
int RunProgram(Terminal& terminal, std::vector<std::string> arguments);

}  // namespace velmorax
