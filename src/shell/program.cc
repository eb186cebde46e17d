#include "shell/program.h"

#include <utility>

#include "platform/program_exit.h"

namespace velmorax {

Program::Program(Terminal& terminal, std::vector<std::string> arguments)
    : args(std::move(arguments)), console(terminal), ui(console) {}

int RunProgram(Terminal& terminal, std::vector<std::string> arguments) {
  Program program(terminal, std::move(arguments));
  try {
    InitDefaults(program.state);
    program.state.layout = MeasureScreenLayout(1, program.console.rows());
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
  return 0;
}

}  // namespace velmorax
