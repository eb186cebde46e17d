#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "terminal/tmux_session.h"

namespace velmorax::testing {

// A file of the scenario's directory with its bytes.
struct FileBytes {
  std::string name{};
  std::string bytes{};
  bool executable = false;
};

// Text that a row must show from a column on (1-based; row 0 and below count from the bottom, so
// 0 is the last row). With whole_row, the rest of the row must be blank.
struct RowCheck {
  int row = 1;
  int column = 1;
  std::string text{};
  bool whole_row = false;
};

// Colours or video attributes that every cell of columns first..last of a row must have (the row
// counted as in RowCheck; last 0 means first alone). Colours are terminal colour numbers. The
// foreground counts only where a character shows; cells that tmux does not report (the end of a
// row that was only cleared) are passed over.
struct CellCheck {
  int row = 1;
  int first = 1;
  int last = 0;
  std::optional<int> fg{};
  std::optional<int> bg{};
  std::optional<bool> bold{};
  std::optional<bool> reverse{};
};

// Keys sent at once (tmux key names, or literal text), then what the screen must come to show.
// The runner waits until every check holds; an Escape ends its step, since a key sent right after
// it would make an Alt key of it.
struct Step {
  std::vector<std::string> keys{};
  std::vector<std::string> shows{};  // anywhere on the screen
  std::vector<std::string> hides{};  // nowhere on the screen
  std::vector<RowCheck> rows{};
  std::vector<CellCheck> cells{};
  // Whether the bell (or a tone, which a terminal sounds as the bell) has rung by now in the run.
  std::optional<bool> rang{};
};

// One run of the built program in tmux: the terminal, the files it finds, what is typed and seen,
// and how it ends.
struct Scenario {
  std::string name{};  // letters, digits and underscores
  TmuxSession::Options terminal{};
  std::vector<FileBytes> files{};          // written into a fresh directory (and its folders) first
  std::vector<std::string> arguments{};    // the command line after the program's name
  std::vector<std::string> environment{};  // NAME=value for the program; {dir} is the directory
  std::string ready = "ESC for Menu";      // shown once the program reads keys
  std::vector<Step> steps{};
  bool quit = true;  // after the steps: Alt-X, then a key for the caution box
  int exit_status = 0;
  std::string error_output{};               // all that the program says on standard error
  std::vector<FileBytes> files_after{};     // exact bytes once the program has ended
  std::vector<std::string> files_absent{};  // names that must not exist then
  std::string skip{};                       // why the scenario cannot run yet; empty when it can
};

std::ostream& operator<<(std::ostream& out, const Scenario& scenario);
std::string ScenarioName(const ::testing::TestParamInfo<Scenario>& info);

// The sample document shipped with the program.
std::string SampleDocument();
// count lines "Line n of the test document", each ended by CR LF.
std::string NumberedDocument(int count);
// The lines given, each ended by CR LF.
std::string DocumentOf(const std::vector<std::string>& lines);

// The line index of a document of CR LF lines: the offset of each line start and of the end
// after the last line end, 4 bytes little endian each.
std::string LineIndexOf(const std::string& document);

// The current line as the bottom status line shows it.
RowCheck StatusLine(int line);
// A step after which the numbered document shows line as the current line, on the first text
// row (an empty row for line 0), with the marker.
Step ShowsLine(std::vector<std::string> keys, int line);
// The top row with the viewer's status line, the menu bar closed.
RowCheck TopStatusLine();
// The top row with the menu bar.
RowCheck MenuBarRow();
// Esc, then the letter of a menu-bar title: the bar open and the pull-down under it showing text.
std::vector<Step> OpenPullDown(const std::string& letter, const std::string& shows);
// Esc in a pull-down (which hides text), then Esc on the bar: back in the viewer.
std::vector<Step> LeaveMenus(const std::string& text);
// The steps of each part, one part after the other.
std::vector<Step> Join(std::vector<std::vector<Step>> parts);

// A scenario on the numbered document of 100 lines as guide.txt, started at a line, with the
// arguments given after the -L option.
Scenario OnGuide(std::string name, int start_line, std::vector<Step> steps,
                 std::vector<std::string> more_arguments = {});

// Annotations for guide.ARD: chapter stops INTRODUCTION at line 10, MIDDLE PART at 50 and LAST
// PART at 90, and the keywords "line 4" and "NOWHERE" (which no line holds).
inline constexpr char kGuideNotes[] =
    "3/2/1/15/1/14\r\nINTRODUCTION/10\r\nMIDDLE PART/50\r\nLAST PART/90\r\nline 4\r\nNOWHERE\r\n"
    "/-1\r\n/-1\r\n";
// OnGuide with kGuideNotes beside the document.
Scenario OnGuideWithNotes(std::string name, int start_line, std::vector<Step> steps);

// Runs one scenario, reporting every check that fails as a test failure.
void RunScenario(const Scenario& scenario);

// One scenario per gtest; records its outcome for the suite's summary line.
class AcceptanceTest : public ::testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  // Writes "passed", "failed" or "skipped" under VELMORAX_ACCEPTANCE_RESULTS, when that is set.
  static void RecordOutcome(const std::string& outcome);
};

}  // namespace velmorax::testing
