/*
 * Plays a Scenario as one run of the program in tmux and reports each difference as a gtest
 * failure. RunScenario writes the files, starts the program and hands the steps in order to
 * RunStep, which sends keys and reads the screen as a grid of cells until Unmet returns an empty
 * list. A step that fails ends the run, so the exit status, the terminal and the files left behind
 * are judged only after every step was met. The other functions build documents, checks and steps
 * for the scenario tables, and AcceptanceTest writes each test's outcome to a file.
 */
#include "scenario.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "terminal/terminal_checks.h"
#include "testing/temp_dir.h"

namespace velmorax::testing {
namespace {

using Cells = std::vector<std::vector<PaneCell>>;

// The UTF-8 characters of a text, one a cell.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < text.size();) {
    // The first byte gives the length: "│" starts with 0xE2, so its three bytes make one entry. A
    // stray continuation byte (0x80 to 0xBF) counts as one character, so the loop moves on
    // whatever the input.
    auto b = static_cast<unsigned char>(text[i]);
    std::size_t length = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

std::string RowText(const std::vector<PaneCell>& row) {
  std::string text;
  for (const PaneCell& cell : row) {
    text += cell.text;
  }
  return text;
}

std::string ScreenDump(const Cells& cells) {
  std::ostringstream out;
  for (std::size_t r = 0; r < cells.size(); ++r) {
    // Numbered from 1 like RowCheck, with rows 1 to 9 padded so that the bars line up.
    out << (r + 1 < 10 ? " " : "") << r + 1 << "|" << RowText(cells[r]) << "|\n";
  }
  return out.str();
}

// The 0-based index of a row counted as RowCheck counts it; -1 when it is not on the screen.
int RowIndex(int row, const Cells& cells) {
  int count = static_cast<int>(cells.size());
  // With 25 rows, row 2 gives 1, row 0 gives 24 and row -1 gives 23; row 26 gives 25 and row -25
  // gives -1, both refused by the range test.
  int index = row > 0 ? row - 1 : count - 1 + row;
  return index >= 0 && index < count ? index : -1;
}

std::string Describe(const RowCheck& check) {
  std::ostringstream out;
  out << "row " << check.row << " from column " << check.column
      << (check.whole_row ? " is " : " shows ") << "\"" << check.text << "\"";
  return out.str();
}

bool Holds(const RowCheck& check, const Cells& cells) {
  int index = RowIndex(check.row, cells);
  if (index < 0) {
    return false;
  }
  const std::vector<PaneCell>& row = cells[static_cast<std::size_t>(index)];
  // Compared by character, since a cell holds a whole one; a byte count would be too long for text
  // such as "◄".
  std::vector<std::string> wanted = Characters(check.text);
  std::size_t start = static_cast<std::size_t>(check.column - 1);
  // Keeps the indexes below inside the row. "Page 1◄" from column 74 needs indexes 73 to 79 and
  // just fits 80 cells. The column must be 1 or more, as start is unsigned.
  if (start + wanted.size() > row.size()) {
    return false;
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (row[start + i].text != wanted[i]) {
      return false;
    }
  }
  if (check.whole_row) {
    // Only the cells after the text must be blank; those before the column are not looked at.
    for (std::size_t i = start + wanted.size(); i < row.size(); ++i) {
      if (row[i].text != " ") {
        return false;
      }
    }
  }
  return true;
}

// What is wrong with one cell for a CellCheck; empty when it is right. The foreground of a blank
// does not show, so only that of a character counts.
std::string CellFault(const CellCheck& check, const PaneCell& cell) {
  // The optional is tested for being set, not for its value, so a wanted colour 0 (black) is still
  // compared.
  if (check.fg && cell.text != " " && cell.fg != *check.fg) {
    return "foreground " + std::to_string(cell.fg) + ", wanted " + std::to_string(*check.fg);
  }
  if (check.bg && cell.bg != *check.bg) {
    return "background " + std::to_string(cell.bg) + ", wanted " + std::to_string(*check.bg);
  }
  if (check.bold && cell.bold != *check.bold) {
    return cell.bold ? "bold" : "not bold";
  }
  if (check.reverse && cell.reverse != *check.reverse) {
    return cell.reverse ? "reverse video" : "not reverse video";
  }
  return "";
}

// What is wrong with the cells of a CellCheck; empty when they are right. Cells that tmux does
// not report are passed over, but not all of them.
std::string Fault(const CellCheck& check, const Cells& cells) {
  const std::string where = "row " + std::to_string(check.row) + ", column ";
  int index = RowIndex(check.row, cells);
  if (index < 0) {
    return where + std::to_string(check.first) + ": not on the screen";
  }
  const std::vector<PaneCell>& row = cells[static_cast<std::size_t>(index)];
  // Both ends count: first 1 and last 79 cover 79 cells.
  int last = check.last == 0 ? check.first : check.last;
  bool seen = false;
  for (int column = check.first; column <= last; ++column) {
    if (column < 1 || column > static_cast<int>(row.size())) {
      return where + std::to_string(column) + ": not on the screen";
    }
    const PaneCell& cell = row[static_cast<std::size_t>(column - 1)];
    if (cell.captured) {
      // One reported cell is enough for the range to count as seen, even if the others are passed
      // over.
      seen = true;
      if (std::string fault = CellFault(check, cell); !fault.empty()) {
        return where + std::to_string(column) + ": " + fault;
      }
    }
  }
  // Keeps a check from passing when no cell was compared, which is also the case when last lies
  // before first.
  return seen ? "" : where + std::to_string(check.first) + ": tmux tells no colours there";
}

// The checks of a step that the screen does not meet.
std::vector<std::string> Unmet(const Step& step, const Cells& cells, bool rang) {
  // The line break after each row stops a text from matching across the end of one row and the
  // start of the next.
  std::string screen;
  for (const std::vector<PaneCell>& row : cells) {
    screen += RowText(row) + "\n";
  }
  // Entries name the wanted state, except those from Fault, which tell what the cell has instead.
  std::vector<std::string> unmet;
  for (const std::string& text : step.shows) {
    if (screen.find(text) == std::string::npos) {
      unmet.push_back("shows \"" + text + "\"");
    }
  }
  for (const std::string& text : step.hides) {
    if (screen.find(text) != std::string::npos) {
      unmet.push_back("does not show \"" + text + "\"");
    }
  }
  for (const RowCheck& check : step.rows) {
    if (!Holds(check, cells)) {
      unmet.push_back(Describe(check));
    }
  }
  for (const CellCheck& check : step.cells) {
    if (std::string fault = Fault(check, cells); !fault.empty()) {
      unmet.push_back(fault);
    }
  }
  if (step.rang && *step.rang != rang) {
    unmet.push_back(*step.rang ? "the bell has rung" : "the bell has not rung");
  }
  return unmet;
}

std::string KeyList(const std::vector<std::string>& keys) {
  std::string list;
  for (const std::string& key : keys) {
    list += (list.empty() ? "" : " ") + key;
  }
  return list;
}

// Sends the step's keys and waits until the screen meets its checks; whether it did.
bool RunStep(TmuxSession& session, const Step& step, std::size_t number) {
  // Written as i + 1 < size() because size() - 1 would wrap around for a step without keys.
  for (std::size_t i = 0; i + 1 < step.keys.size(); ++i) {
    if (step.keys[i] == "Escape") {
      ADD_FAILURE() << "step " << number << ": Escape must be the last key of its step";
      return false;
    }
  }
  // A step without keys only waits for its checks, as the start-up step 0 does.
  if (!step.keys.empty()) {
    session.SendKeys(step.keys);
  }
  // Both live outside the lambda so that the last reading is still there for the failure message.
  Cells cells;
  std::vector<std::string> unmet;
  // The screen changes some time after the keys are sent, hence the repeated reading. Checks that
  // already hold on the old screen can end the wait before the keys have worked, so a step should
  // check something that its keys change.
  bool met = session.WaitUntil([&] {
    cells = session.Cells();
    // The bell flag is asked for only when the step checks it; otherwise Unmet gets false and
    // ignores it.
    unmet = Unmet(step, cells, step.rang && session.Format("#{window_bell_flag}") == "1");
    return unmet.empty();
  });
  if (!met) {
    std::ostringstream out;
    out << "step " << number << " (keys: " << KeyList(step.keys) << "): the screen never came to\n";
    for (const std::string& check : unmet) {
      out << "  " << check << "\n";
    }
    ADD_FAILURE() << out.str() << "It shows:\n" << ScreenDump(cells);
  }
  return met;
}

std::string FileText(const std::filesystem::path& path) {
  // Binary mode keeps CR LF as it is on disk. A file that cannot be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares a file's bytes with the wanted ones, showing a difference around its first byte.
void ExpectBytes(const std::string& name, const std::string& shown, const std::string& wanted) {
  if (shown == wanted) {
    return;
  }
  // Ends at the first differing byte, or at the shorter length when one text begins the other.
  std::size_t at = 0;
  while (at < shown.size() && at < wanted.size() && shown[at] == wanted[at]) {
    ++at;
  }
  // Shows 48 bytes starting up to 16 before the difference: for byte 100, bytes 84 to 131. As from
  // never exceeds either size, substr cannot throw.
  std::size_t from = at < 16 ? 0 : at - 16;
  ADD_FAILURE() << name << ": " << shown.size() << " bytes, wanted " << wanted.size()
                << "; they differ from byte " << at << ":\n  has  "
                << ::testing::PrintToString(shown.substr(from, 48)) << "\n  want "
                << ::testing::PrintToString(wanted.substr(from, 48));
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Scenario& scenario) {
  return out << scenario.name;
}

// gtest makes this part of the test's name, so it must be unique within its suite.
std::string ScenarioName(const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; }

std::string SampleDocument() {
  // Found from the path this source was compiled under, so the source tree must be in place when
  // the tests run.
  return FileText(std::filesystem::path(__FILE__).parent_path() / "../../samples/HEALTH.TXT");
}

std::string NumberedDocument(int count) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) {
    lines.push_back("Line " + std::to_string(n) + " of the test document");
  }
  return DocumentOf(lines);
}

std::string DocumentOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

std::string LineIndexOf(const std::string& document) {
  std::string index;
  // The offset is written before the search, so there is one more entry than line ends.
  // "a\r\nbc\r\n" gives 0, 3 and 7, the last being its size; an empty document gives a single 0.
  for (std::size_t start = 0;;) {
    for (int shift = 0; shift < 32; shift += 8) {
      // Lowest byte first: offset 300 becomes 2C 01 00 00.
      index += static_cast<char>((start >> shift) & 0xFF);
    }
    std::size_t end = document.find("\r\n", start);
    if (end == std::string::npos) {
      return index;
    }
    start = end + 2;
  }
}

RowCheck StatusLine(int line) {
  return {.row = 0, .text = "  LINE = " + std::to_string(line) + " "};
}

Step ShowsLine(std::vector<std::string> keys, int line) {
  std::string text =
      line >= 1 && line <= 100 ? "Line " + std::to_string(line) + " of the test document" : "";
  // Fills columns 1 to 79 so that the marker falls in column 80. The marker is added afterwards
  // because resize counts bytes and "◄" has three.
  text.resize(79, ' ');
  return {.keys = std::move(keys), .rows = {StatusLine(line), {.row = 2, .text = text + "◄"}}};
}

RowCheck TopStatusLine() { return {.row = 1, .text = " VELMORAX         ESC for Menu"}; }

RowCheck MenuBarRow() { return {.row = 1, .text = " VELMORAX:    Go   Chapter"}; }

std::vector<Step> OpenPullDown(const std::string& letter, const std::string& shows) {
  // Two steps, as Escape must end its own; the letter is sent only once the bar is seen.
  return {{.keys = {"Escape"}, .rows = {MenuBarRow()}},
          {.keys = {letter}, .shows = {shows}, .rows = {MenuBarRow()}}};
}

std::vector<Step> LeaveMenus(const std::string& text) {
  return {{.keys = {"Escape"}, .hides = {text}, .rows = {MenuBarRow()}},
          {.keys = {"Escape"}, .rows = {TopStatusLine()}}};
}

std::vector<Step> Join(std::vector<std::vector<Step>> parts) {
  std::vector<Step> steps;
  for (std::vector<Step>& part : parts) {
    // parts is this function's own copy, so its steps can be moved out while a list the caller
    // passed by name stays usable.
    steps.insert(steps.end(), std::make_move_iterator(part.begin()),
                 std::make_move_iterator(part.end()));
  }
  return steps;
}

Scenario OnGuide(std::string name, int start_line, std::vector<Step> steps,
                 std::vector<std::string> more_arguments) {
  Scenario scenario{.name = std::move(name),
                    .files = {{"guide.txt", NumberedDocument(100)}},
                    .arguments = {"guide.txt", "-L" + std::to_string(start_line)},
                    .steps = std::move(steps)};
  scenario.arguments.insert(scenario.arguments.end(), more_arguments.begin(), more_arguments.end());
  return scenario;
}

Scenario OnGuideWithNotes(std::string name, int start_line, std::vector<Step> steps) {
  Scenario scenario = OnGuide(std::move(name), start_line, std::move(steps));
  scenario.files.push_back({"guide.ARD", kGuideNotes});
  return scenario;
}

void RunScenario(const Scenario& scenario) {
  // Declared before the session, so it is destroyed after it.
  TempDir dir;
  for (const FileBytes& file : scenario.files) {
    // A name may hold folders, which must exist before the file is written.
    std::filesystem::create_directories((dir.path() / file.name).parent_path());
    std::filesystem::path path = dir.Write(file.name, file.bytes);
    if (file.executable) {
      std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                                   std::filesystem::perm_options::add);
    }
  }
  // The program runs through env, which takes NAME=value words up to the first word without "=" as
  // settings and that word as the command. The settings must therefore come before the binary.
  std::vector<std::string> command = {"env"};
  // Taken by copy because the placeholder is replaced in it; only the first {dir} of a setting is.
  for (std::string setting : scenario.environment) {
    if (std::size_t at = setting.find("{dir}"); at != std::string::npos) {
      setting.replace(at, 5, dir.path().string());
    }
    command.push_back(setting);
  }
  command.push_back(VelmoraxBinary());
  command.insert(command.end(), scenario.arguments.begin(), scenario.arguments.end());
  TmuxSession session(dir.path(), command, scenario.terminal);
  // Waits for the ready text as step 0, so that no key is sent before the program reads them.
  // RunStep has already reported the failure when it returns false.
  if (!RunStep(session, {.shows = {scenario.ready}}, 0)) {
    return;
  }
  for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
    if (!RunStep(session, scenario.steps[i], i + 1)) {
      return;
    }
  }
  if (scenario.quit) {
    if (!RunStep(session, {.keys = {"M-x"}, .shows = {"PRESS ANY KEY"}},
                 scenario.steps.size() + 1)) {
      return;
    }
    // Sent without a step, since the program ends on this key and leaves no screen to wait for.
    session.SendKeys({"Enter"});
  }
  // Must come before the file checks: the program may still write its files while it ends.
  EXPECT_EQ(session.WaitForExit(), scenario.exit_status);
  ExpectTerminalRestored(session, scenario.error_output);
  for (const FileBytes& file : scenario.files_after) {
    // Checked apart from the bytes, because a missing file reads as empty and would match an empty
    // expectation.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / file.name)) << file.name;
    ExpectBytes(file.name, FileText(dir.path() / file.name), file.bytes);
  }
  for (const std::string& name : scenario.files_absent) {
    EXPECT_FALSE(std::filesystem::exists(dir.path() / name)) << name;
  }
}

void AcceptanceTest::SetUp() {
  // Until the scenario ends, it counts as failed: a crash or a timeout leaves it so.
  RecordOutcome("failed");
}

void AcceptanceTest::TearDown() {
  // Skipped is asked first, as a skipped test without failures would otherwise be recorded as
  // passed.
  RecordOutcome(IsSkipped() ? "skipped" : HasFailure() ? "failed" : "passed");
}

void AcceptanceTest::RecordOutcome(const std::string& outcome) {
  const char* results = std::getenv("VELMORAX_ACCEPTANCE_RESULTS");
  if (results == nullptr) {
    return;
  }
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name) {
    // gtest puts slashes in the names of parameterised tests, which would make folders here:
    // StartUp/AcceptanceTest becomes StartUp.AcceptanceTest.
    c = c == '/' ? '.' : c;
  }
  std::filesystem::create_directories(results);
  // Opening the file empties it, so the outcome from TearDown replaces the "failed" from SetUp.
  // The unnamed stream closes at the end of the statement, so the text is written out before the
  // test goes on.
  std::ofstream(std::filesystem::path(results) / name) << outcome << "\n";
}

}  // namespace velmorax::testing
