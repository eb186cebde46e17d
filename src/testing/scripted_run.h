#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/scripted_terminal.h"
#include "shell/program.h"
#include "testing/guarded_run.h"
#include "testing/temp_dir.h"

namespace velmorax::testing {

// Whole runs of the program over a scripted terminal, in a fresh directory that holds the
// document and what the runs write. Keys are scripted for the next run; a run's record (frames,
// bells, tones) is kept until the next one, which starts from a script of its own.
class ScriptedRun {
 public:
  explicit ScriptedRun(int rows = 25, int columns = Screen::kColumns)
      : rows_(rows), columns_(columns), next_(rows, columns), last_(rows, columns) {}

  // Writes the document as a file of the directory; its full path is document() from then on.
  const std::string& WriteDocument(std::string_view text, std::string_view name = "GUIDE.TXT");
  const std::string& document() const { return document_; }

  const TempDir& dir() const { return dir_; }
  // The full path of a file of the directory.
  std::string Path(std::string_view name) const;
  // The bytes of a file of the directory; empty when it does not exist.
  std::string Read(std::string_view name) const { return dir_.Read(name); }
  bool Exists(std::string_view name) const;
  // The names in the directory.
  std::set<std::string> Files() const;

  // The script of the next run.
  ScriptedTerminal& keys() { return next_; }
  // Where the files that the next runs write fail, set on each program as it is made; none
  // until set.
  void set_faults(const FileFaults& faults) { faults_ = faults; }
  // Runs the program with these arguments (and, with a document_input, the document read from
  // that descriptor) over the script.
  RunResult Run(std::vector<std::string> args, int document_input = kNamedDocument);
  // Runs it on document() followed by these options.
  RunResult RunDocument(std::vector<std::string> options = {});
  // Runs it in a child process, so that a hang fails the test instead of stopping it.
  Outcome RunGuarded(const std::vector<std::string>& args, RunAs as = RunAs::kSelf);

  // What the last run showed and sounded.
  const ScriptedTerminal& terminal() const { return last_; }
  const Screen& Frame(std::size_t n) const { return last_.frames().at(n).screen; }
  // A row of frame n as UTF-8 text without its trailing blanks.
  std::string Row(std::size_t frame, int row) const;
  // A text row of the viewer in frame n without its trailing blanks: all columns but the last,
  // where the current line's marker stands.
  std::string TextRow(std::size_t frame, int row) const;
  // Every screen of the last run, as ShownText gives them.
  std::string Shown() const;

 private:
  // Moves the script to the record of the run about to start, and makes the program for it.
  std::unique_ptr<Program> StartRun(std::vector<std::string> args,
                                    int document_input = kNamedDocument);

  int rows_;
  int columns_;
  TempDir dir_;
  std::string document_;
  ScriptedTerminal next_;
  ScriptedTerminal last_;
  FileFaults faults_;
};

}  // namespace velmorax::testing
