/*
 * Carries one run of the reader from start to end: StartUp opens the document and settles the
 * state, MainLoop hands it to the viewer, and ShutDown saves and clears the screen. The phases
 * share one Program object and depend on that order. A ProgramExit thrown in any of them skips the
 * rest, so nothing more is saved, while a hangup during viewing still goes through KeepOrDiscard.
 */
#include "shell/program.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <utility>

#include "annotations/annotation_file.h"
#include "document/companion_store.h"
#include "document/line_index.h"
#include "document/standard_input.h"
#include "platform/program_exit.h"
#include "shell/document_start.h"
#include "shell/options.h"
#include "shell/revised_text.h"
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
  InitDefaults(state.choices);
  state.choices.keys = KeySetFromEnvironment();
  FollowScreenSize(p.console, state.view);
  // Piped text has no companion files: its index is built in memory, nothing is saved, and the
  // copy is removed as this function ends, the document open by then.
  StandardInputCopy piped;
  const bool from_input = p.document_input != kNamedDocument;
  if (from_input) {
    CopyStandardInput(p.ui, piped, p.document_input);
    state.open.files.document_name = piped.path();
    state.choices.no_save = true;
  } else {
    LocateDocument(p.ui, p.args, state.open.files);
    p.located = state.open.files;
    RemoveStaleStoreEntries(state.open.files);
  }
  // A reference, not a copy: the comparisons below must see the names as PrepareDocument left
  // them.
  const DocumentFiles& files = state.open.files;
  const std::string failure = PrepareDocument(p.ui, state.open, p.document);
  if (files.index_file_name == files.stored_index_file_name) {
    RecordStoreUse(files.stored_index_file_name, files.document_name);
  }
  // After the document is open: its keywords sort in its encoding.
  const std::string annotations = AnnotationFileToRead(files);
  if (annotations == files.stored_annotation_file_name) {
    RecordStoreUse(annotations, files.document_name);
  }
  p.annotation_base = LoadAnnotations(annotations, p.document.encoding(), p.annotations,
                                      state.view.current_line, state.choices.colors);
  // The path of the copy was needed only for opening; from here on the name stands for standard
  // input.
  if (from_input) {
    state.open.files.document_name = kStandardInputName;
  }
  std::string notice;
  if (state.open.document_ready) {
    if (!from_input) {
      notice = FollowRevisedText(p);
    }
    // A saved line can lie past the end of a document that has become shorter: 90000 in 500 lines
    // becomes 500.
    state.view.current_line = BringIntoDocument(state.view.current_line, state.open.line_count);
    // What the reader types for this document is in its encoding.
    p.console.set_typing_utf8(p.document.encoding() == TextEncoding::kUtf8);
  }
  if (p.args.size() >= 2) {
    ApplyOptions(p.args, state, p.ui);
  }
  if (state.open.document_ready && !from_input) {
    RememberAnchors(p);
  }
  if (!state.open.document_ready) {
    ReportFatalError(p.ui, "Could not open text file or index file!", failure);
  }
  p.console.SetAttr(TextAttr(state.choices.colors));
  p.console.SetFullWindow();
  p.console.ClearWindow();
  HideCursor(p.console);
  if (!notice.empty()) {
    // The key loop has not drawn anything yet, so the page is laid out and drawn here for the
    // notice to appear over it.
    FollowScreenSize(p.console, state.view);
    DrawPage(p.console, state.view, state.choices, state.open.files.document_name, p.document);
    ShowNotice(p.ui, notice);
  }
}

// The viewer's commands, and the menu bar over the page for Esc.
class MainCommands : public ViewerCommandKeys {
 public:
  explicit MainCommands(Program& p)
      : ViewerCommandKeys(p.ui, p.state.choices, p.annotations, p.document), p_(p) {}

  // The method is const, yet the menu changes annotations and choices, which it reaches through
  // the reference to the Program.
  bool RunMenu(ReaderView& view) const override {
    RunMenuBar(p_.ui, view, p_.state.choices, p_.annotations, p_.document, p_.state.open.files);
    return true;
  }

 private:
  Program& p_;
};

void MainLoop(Program& p) {
  ProgramState& state = p.state;
  const MainCommands commands(p);
  const DocumentFollower follower(p);
  if (ViewerKeyLoop(p.ui, state.view, state.choices, state.open, p.document, commands, follower) ==
      ViewerExit::kQuitWithoutSave) {
    // Must come before ShutDown, where KeepOrDiscard acts on the state this leaves.
    ForgoSave(state);
  }
}

// What leaving keeps: the annotations, or under no-save not even an index this run built.
// Returns what went wrong, for standard error; empty when nothing did.
std::string KeepOrDiscard(Program& p) {
  ProgramState& state = p.state;
  TakeLastLook(p);
  if (!state.choices.no_save) {
    if (const std::optional<std::string> target = AnnotationFileToWrite(state.open.files)) {
      const WriteResult saved = SaveAnnotations(
          state.open.files, *target, p.document.encoding(), p.annotations, state.view.current_line,
          state.choices.colors, state.choices.chapter_sort_mode, p.annotation_base);
      if (!saved) {
        // Returning here also skips the store record and KeepAnchors, so neither describes
        // annotations that were never written.
        return "could not save annotations to " + *target + ": " + saved.failure;
      }
      if (*target == state.open.files.stored_annotation_file_name) {
        RecordStoreUse(*target, state.open.files.document_name);
      }
      KeepAnchors(p);
    }
  } else if (state.open.index_rebuilt && !state.open.files.index_file_name.empty()) {
    // The index is closed before its file is removed. One that was already on disk when the run
    // began is not touched.
    p.document.CloseIndex();
    unlink(state.open.files.index_file_name.c_str());
  }
  return "";
}

std::string ShutDown(Program& p) {
  p.console.SetAttr(0x07);
  p.console.SetFullWindow();
  p.console.ClearWindow();
  // Saving comes before the caution is shown and before the document closes, since it still needs
  // the document's encoding and index. The failure is only carried along, so the screen is put in
  // order either way.
  std::string failure = KeepOrDiscard(p);
  ShowCaution(p.ui);
  p.document.Close();
  ShowCursor(p.console);
  return failure;
}

}  // namespace

// ui is built on console, so console has to stay declared before it in the struct.
Program::Program(Terminal& terminal, std::vector<std::string> arguments, int input)
    : args(std::move(arguments)), document_input(input), console(terminal), ui(console) {}

RunResult RunProgram(Terminal& terminal, std::vector<std::string> arguments, int document_input) {
  Program program(terminal, std::move(arguments), document_input);
  return RunProgram(program);
}

RunResult RunProgram(Program& program) {
  bool viewing = false;
  RunResult result;
  try {
    StartUp(program);
    // A hangup before this point saves nothing, because start-up may have filled only part of the
    // state.
    viewing = true;
    MainLoop(program);
    // ShutDown saves by itself; with the flag down, a hangup during it does not save a second
    // time.
    viewing = false;
    result.message = ShutDown(program);
    result.exit_code = result.message.empty() ? 0 : 1;
  } catch (const ProgramExit& exit) {
    result = {exit.code, exit.message};
  } catch (const TerminalHangup& hangup) {
    // Nobody is left to see the screen.
    return {128 + hangup.signal_number, viewing ? KeepOrDiscard(program) : ""};
  }
  program.console.Present();  // the screen as the program leaves it
  return result;
}

}  // namespace velmorax
