// The same tour of the viewer on each terminal type and size: every row of a screen of 24 rows or
// more used, every column of a wider one (the marker in the last), function and Alt keys decoded,
// frames and the marker drawn, and the colours as the terminal can show them.
#include <string>
#include <vector>

#include "scenario.h"

namespace velmorax::testing {
namespace {

// How a terminal type shows the viewer's colours: text, marker, status lines to the last column,
// menu-bar title.
std::vector<CellCheck> ColourChecks(const std::string& term, int row_of_text, int columns) {
  if (term == "vt100") {  // no colours: white as bold, the status lines in reverse video
    return {{.row = row_of_text, .first = 1, .last = 20, .bold = true, .reverse = false},
            {.row = 0, .first = 1, .last = columns, .reverse = true},
            {.row = 1, .first = 1, .last = columns, .reverse = true}};
  }
  if (term == "linux") {  // eight colours: the bright ones as bold
    return {{.row = row_of_text, .first = 1, .last = 20, .fg = 7, .bg = 4, .bold = true},
            {.row = row_of_text, .first = columns, .fg = 3, .bg = 4, .bold = true},
            {.row = 0, .first = 1, .last = columns, .fg = 4, .bg = 7},
            {.row = 1, .first = 1, .last = columns, .bg = 7}};
  }
  return {{.row = row_of_text, .first = 1, .last = 20, .fg = 15, .bg = 4},
          {.row = row_of_text, .first = columns, .fg = 11, .bg = 4},
          {.row = 0, .first = 1, .last = columns, .fg = 4, .bg = 7},
          {.row = 1, .first = 1, .last = columns, .bg = 7}};
}

std::vector<CellCheck> MenuBarColours(const std::string& term) {
  if (term == "vt100") {
    return {{.row = 1, .first = 20, .last = 26, .reverse = true}};
  }
  return {{.row = 1, .first = 2, .last = 9, .fg = 0, .bg = 1},
          {.row = 1, .first = 20, .last = 26, .fg = 0, .bg = 7}};
}

std::string GuideLine(int n) { return "Line " + std::to_string(n) + " of the test document"; }

Scenario Tour(const std::string& term, int columns, int rows) {
  const int text_rows = rows - 2;
  const int end = 100 - text_rows;
  // The current line at the marker row, and the last text row with the line text_rows - 1 on.
  auto page = [&](std::vector<std::string> keys, int top) {
    Step step = {.keys = std::move(keys),
                 .rows = {StatusLine(top),
                          {.row = 2, .text = GuideLine(top)},
                          {.row = -1, .text = GuideLine(top + text_rows - 1), .whole_row = true}}};
    if (columns > 80) {  // the marker in the last column
      step.rows.push_back({.row = 2, .column = columns, .text = "◄", .whole_row = true});
    }
    return step;
  };
  Step start = page({}, 1);
  start.cells = ColourChecks(term, 2, columns);
  Step help = {.keys = {"F1"},
               .shows = {"┌──────────", "│          VELMORAX HELP", "│  Shift-F10",
                         " thru   : Jump to Corresponding Bookmark │", "└──────────"}};
  Step back = page({"x"}, end);
  back.hides = {"VELMORAX HELP"};
  Step bar = {.keys = {"Escape"}, .rows = {MenuBarRow()}, .cells = MenuBarColours(term)};
  Step go = {.keys = {"g"},
             .rows = {{.row = 2, .column = 13, .text = "┌────────────────┐"},
                      {.row = 3, .column = 13, .text = "│ Top    ^Home   │"},
                      {.row = 13, .column = 13, .text = "└────────────────┘"}}};
  Step top = page({"t"}, 1);
  top.rows.push_back(TopStatusLine());
  std::string name = term + "_" + std::to_string(columns) + "x" + std::to_string(rows);
  for (char& c : name) {
    c = c == '-' ? '_' : c;
  }
  Scenario scenario =
      OnGuide(name, 1,
              {start, page({"PageDown"}, 1 + text_rows), page({"S-F2", "C-Home"}, 1),
               page({"M-F2"}, 1 + text_rows), page({"C-End"}, end), help, back, bar, go, top});
  scenario.terminal = {.term = term, .columns = columns, .rows = rows};
  return scenario;
}

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> scenarios;
  for (const char* term : {"xterm-256color", "screen-256color", "linux", "vt100"}) {
    for (auto [columns, rows] : {std::pair{80, 25}, std::pair{80, 24}, std::pair{120, 50}}) {
      scenarios.push_back(Tour(term, columns, rows));
    }
  }
  return scenarios;
}

INSTANTIATE_TEST_SUITE_P(Terminals, AcceptanceTest, ::testing::ValuesIn(Scenarios()), ScenarioName);

}  // namespace
}  // namespace velmorax::testing
