/*
 * Drives runs of the program over two terminals: keys are typed into next_, and StartRun moves it
 * into last_, which the program uses and the row readers look at afterwards. A fresh terminal
 * takes its place, so a script serves one run.
 */
#include "testing/scripted_run.h"

#include <filesystem>
#include <utility>

#include "testing/screen_text.h"

namespace velmorax::testing {

const std::string& ScriptedRun::WriteDocument(std::string_view text, std::string_view name) {
  document_ = dir_.Write(name, text).string();
  return document_;
}

std::string ScriptedRun::Path(std::string_view name) const { return (dir_.path() / name).string(); }

bool ScriptedRun::Exists(std::string_view name) const {
  return std::filesystem::exists(dir_.path() / name);
}

std::set<std::string> ScriptedRun::Files() const {
  std::set<std::string> names;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(dir_.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::unique_ptr<Program> ScriptedRun::StartRun(std::vector<std::string> args, int document_input) {
  last_ = std::exchange(next_, ScriptedTerminal(rows_, columns_));
  auto program = std::make_unique<Program>(last_, std::move(args), document_input);
  program->state.open.files.faults = faults_;
  return program;
}

RunResult ScriptedRun::Run(std::vector<std::string> args, int document_input) {
  // The temporary program lives until RunProgram has returned its result.
  return RunProgram(*StartRun(std::move(args), document_input));
}

RunResult ScriptedRun::RunDocument(std::vector<std::string> options) {
  options.insert(options.begin(), document_);
  return Run(std::move(options));
}

Outcome ScriptedRun::RunGuarded(const std::vector<std::string>& args, RunAs as) {
  // The child works on its own copy of last_, so Row and Shown here tell nothing of a guarded run.
  // last_ goes by reference, so it does not matter which argument is evaluated first.
  return testing::RunGuarded(last_, *StartRun(args), as);
}

std::string ScriptedRun::Row(std::size_t frame, int row) const {
  return TrimmedRow(Frame(frame), row);
}

std::string ScriptedRun::TextRow(std::size_t frame, int row) const {
  // With 80 columns this reads 1 to 79.
  return TrimmedRow(Frame(frame), row, 1, Frame(frame).columns() - 1);
}

std::string ScriptedRun::Shown() const { return ShownText(last_); }

}  // namespace velmorax::testing
