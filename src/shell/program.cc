#include "shell/program.h"

#include <utility>

#include <unistd.h>

#include "annotations/annotation_file.h"
#include "document/document_names.h"
#include "document/line_index.h"
#include "platform/program_exit.h"
#include "shell/options.h"
#include "ui/cursor.h"
#include "ui/prompts.h"
#include "viewer/command_keys.h"
#include "viewer/info_boxes.h"
#include "viewer/key_loop.h"
#include "viewer/menu_bar.h"
#include "viewer/viewer_screen.h"

namespace velmorax {
namespace {

void StartUp(Program& p) {
  ProgramState& state = p.state;
  InitDefaults(state);
  state.layout = MeasureScreenLayout(1, p.console.rows());
  LocateDocument(p.ui, p.args, state.files);
  p.annotation_base = LoadAnnotations(state.files.annotation_file_name, p.annotations,
                                      state.current_line, state.colors);
  PrepareDocument(p.ui, state, p.document, p.file_faults);
  if (state.document_ready) {
    state.current_line = BringIntoDocument(state.current_line, state.line_count);
  }
  if (p.args.size() >= 2) {
    ApplyOptions(p.args, state, p.ui);
  }
  if (!state.document_ready) {
    ReportError(p.ui, "Could not open text file or index file!");
    throw ProgramExit{1};
  }
  p.console.SetAttr(TextAttr(state.colors));
  p.console.SetFullWindow();
  p.console.ClearWindow();
  state.highlight_search = false;
  HideCursor(p.console);
}

void MainLoop(Program& p) {
  const ViewerCommandKeys commands(p.ui, p.state, p.annotations, p.document);
  do {
    ViewerKeyLoop(p.ui, p.state, p.document, commands);
    if (!p.state.quit_requested) {
      RunMenuBar(p.ui, p.state, p.annotations, p.document, p.file_faults);
    }
  } while (!p.state.quit_requested);
}

// What leaving keeps: the annotations, or under no-save not even an index this run built.
void KeepOrDiscard(Program& p) {
  ProgramState& state = p.state;
  if (!state.no_save) {
    SaveAnnotations(state.files.annotation_file_name, p.annotations, state.current_line,
                    state.colors, state.chapter_sort_mode, p.annotation_base, p.file_faults);
  } else if (state.index_rebuilt) {
    p.document.CloseIndex();
    unlink(state.files.index_file_name.c_str());
  }
}

void ShutDown(Program& p) {
  p.console.SetAttr(0x07);
  p.console.SetFullWindow();
  p.console.ClearWindow();
  KeepOrDiscard(p);
  ShowCaution(p.ui);
  p.document.Close();
  ShowCursor(p.console);
}

}  // namespace

Program::Program(Terminal& terminal, std::vector<std::string> arguments, const FileFaults& faults)
    : args(std::move(arguments)), file_faults(faults), console(terminal), ui(console) {}

int RunProgram(Terminal& terminal, std::vector<std::string> arguments, const FileFaults& faults) {
  Program program(terminal, std::move(arguments), faults);
  bool viewing = false;
  int code = 0;
  try {
    StartUp(program);
    viewing = true;
    MainLoop(program);
    viewing = false;
    ShutDown(program);
  } catch (const ProgramExit& exit) {
    code = exit.code;
  } catch (const TerminalHangup& hangup) {
    if (viewing) {
      KeepOrDiscard(program);
    }
    return 128 + hangup.signal_number;  // nobody is left to see the screen
  }
  program.console.Present();  // the screen as the program leaves it
  return code;
}

}  // namespace velmorax
