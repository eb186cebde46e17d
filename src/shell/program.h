#pragma once

#include <optional>
#include <string>
#include <vector>

#include "annotations/anchors.h"
#include "annotations/annotation_file.h"
#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "shell/program_state.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The document is named among the arguments, not read from a descriptor.
inline constexpr int kNamedDocument = -1;

// Everything one run of the reader owns.
struct Program {
  Program(Terminal& terminal, std::vector<std::string> arguments, int input = kNamedDocument);

  std::vector<std::string> args;  // the parameters after the program name
  int document_input;             // what gives the document's text, or kNamedDocument
  Console console;
  UiKit ui;
  ProgramState state;
  Annotations annotations;
  AnnotationBase annotation_base;  // what the annotation file held when last read or written
  Document document;
  // The document as found, before an index place was chosen: for reading it again. Empty for
  // standard input, which is never read again.
  DocumentFiles located;
  // What the annotations are attached to in the text last read.
  std::optional<AnchorSet> anchors;
};

struct RunResult {
  int exit_code = 0;
  // What went wrong, to be said on standard error once the terminal is given back; empty for
  // nothing.
  std::string message;
};

// One whole run over the terminal: start-up, viewing, shut-down. The exit code is 0; 1 for a
// document that cannot be found or opened, or annotations that could not be saved; 130 after
// Ctrl-C; 128 + the signal after a hangup (which saves what a normal quit saves). With a
// document_input, the document is what that descriptor gives (standard input): viewed from a
// copy that is gone again once the document is open, with nothing kept at exit.
RunResult RunProgram(Program& program);
// The run of a program made for terminal, arguments and document_input.
RunResult RunProgram(Terminal& terminal, std::vector<std::string> arguments,
                     int document_input = kNamedDocument);

}  // namespace velmorax
