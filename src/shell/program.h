#pragma once

#include <string>
#include <vector>

#include "annotations/annotation_file.h"
#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/program_state.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Everything one run of the reader owns.
struct Program {
  Program(Terminal& terminal, std::vector<std::string> arguments, const FileFaults& faults);

  std::vector<std::string> args;  // the parameters after the program name
  FileFaults file_faults;         // set by tests to make the files written fail
  Console console;
  UiKit ui;
  ProgramState state;
  Annotations annotations;
  AnnotationBase annotation_base;  // what the annotation file held when last read or written
  Document document;
};

struct RunResult {
  int exit_code = 0;
  // What went wrong, to be said on standard error once the terminal is given back; empty for
  // nothing.
  std::string message;
};

// One whole run over the terminal: start-up, viewing, shut-down. The exit code is 0; 1 for a
// document that cannot be found or opened, or annotations that could not be saved; 130 after
// Ctrl-C; 128 + the signal after a hangup (which saves what a normal quit saves).
RunResult RunProgram(Terminal& terminal, std::vector<std::string> arguments,
                     const FileFaults& faults = {});

}  // namespace velmorax
