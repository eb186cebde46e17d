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

// One whole run over the terminal: start-up, viewing, shut-down. Returns the exit code: 0, 1 for
// a document that cannot be found or opened, 130 after Ctrl-C, 128 + the signal after a hangup
// (which saves what a normal quit saves).
int RunProgram(Terminal& terminal, std::vector<std::string> arguments,
               const FileFaults& faults = {});

}  // namespace velmorax
