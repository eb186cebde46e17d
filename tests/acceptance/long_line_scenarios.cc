// Lines longer than the terminal, on a wide terminal and at 80 x 25: the rows to the marker in
// the last column, the view moved sideways, a search far along a line, lines wrapped, and a dump
// that keeps every byte.
#include <string>
#include <vector>

#include "scenario.h"

namespace velmorax::testing {
namespace {

// 314 bytes with the word at column 156.
std::string LongLine() {
  // The phrase has 34 bytes, so the loop stops at five copies, 170 bytes, which are cut back to
  // 155. The word then starts at index 155 and covers columns 156 to 165, and dashes fill the line
  // up to 314.
  std::string line;
  while (line.size() < 155) {
    line += "a long paragraph kept on one line ";
  }
  line.resize(155);
  line += "ENDOFPARA5";
  line.resize(314, '-');
  return line;
}

// 100 short lines, line 50 the long one.
std::string LongDocument() {
  std::vector<std::string> lines;
  for (int n = 1; n <= 100; ++n) {
    lines.push_back(n == 50 ? LongLine() : "Line " + std::to_string(n));
  }
  return DocumentOf(lines);
}

Scenario OnLongDocument(std::string name, int columns, int rows, std::vector<std::string> arguments,
                        std::vector<Step> steps) {
  Scenario scenario{.name = std::move(name),
                    .terminal = {.term = "xterm-256color", .columns = columns, .rows = rows},
                    .files = {{"long.txt", LongDocument()}},
                    .arguments = {"long.txt", "-Q"},
                    .steps = std::move(steps)};
  // The options of a scenario go after the file name and -Q, in the order given.
  scenario.arguments.insert(scenario.arguments.end(), arguments.begin(), arguments.end());
  return scenario;
}

// Row 0 stands for the bottom status line and -1 for the row above it, whatever the height of the
// terminal. Cell colours use the terminal's numbers, in which the red and blue bits trade places:
// the highlight, 14 on 1 in the viewer's settings, is checked as 11 on 4.
std::vector<Scenario> Scenarios() {
  // Right and Left move the view by 39 columns. Seven steps reach offset 273, shown as COL = 274.
  // At offset 234 the row ends at column 313, one short of the line's 314, so a seventh step is
  // still allowed; the eighth press changes nothing, and seven Lefts lead back to 0. The search
  // stops at offset 117, where the word stands in columns 156 - 117 = 39 to 48; at offset 78 the
  // row would end at column 157 and cut it.
  const std::string line = LongLine();
  return {
      OnLongDocument("Long_AWideTerminalShowsTheLineToTheMarkerAndCentresThePrompt", 150, 30,
                     {"-L50"},
                     {{.rows = {{.row = 2, .text = line.substr(0, 149)},
                                {.row = 2, .column = 150, .text = "◄"},
                                {.row = 0, .text = "  LINE = 50     SEARCH = DOWN       FILE = /"}},
                       .cells = {{.row = 1, .first = 1, .last = 150, .bg = 7},
                                 {.row = 0, .first = 1, .last = 150, .bg = 7},
                                 {.row = 2, .first = 150, .fg = 11, .bg = 4}}},
                      // The prompt centred: 50 columns on either side of its 50.
                      {.keys = {"F5"},
                       .shows = {"Enter text to search for"},
                       .rows = {{.row = 14, .column = 51, .text = "╒═"},
                                {.row = 14, .column = 99, .text = "═╕"}}},
                      {.keys = {"Line 5", "Enter"}, .hides = {"Enter text to search for"}},
                      // The Dump pull-down hangs where it hangs at 80 columns.
                      {.keys = {"Escape"}, .rows = {MenuBarRow()}},
                      {.keys = {"d"}, .rows = {{.row = 2, .column = 61, .text = "┌"}}},
                      {.keys = {"Escape"}, .hides = {"│ Screen  │"}},
                      {.keys = {"Escape"}, .rows = {TopStatusLine()}}}),
      OnLongDocument("Long_RightAndLeftMoveTheViewAt80Columns", 80, 25, {"-L50"},
                     {{.keys = {"Right"},
                       .rows = {{.row = 2, .text = line.substr(39, 79)},
                                {.row = 0, .text = "  LINE = 50  COL = 40     SEARCH = DOWN"}}},
                      {.keys = {"Right", "Right", "Right", "Right", "Right", "Right", "Right"},
                       .rows = {{.row = 2, .text = line.substr(273) + std::string(38, ' ') + "◄"},
                                {.row = 0, .text = "  LINE = 50  COL = 274     SEARCH"}}},
                      {.keys = {"Left", "Left", "Left", "Left", "Left", "Left", "Left"},
                       .rows = {{.row = 2, .text = line.substr(0, 79)},
                                {.row = 0, .text = "  LINE = 50     SEARCH = DOWN"}}}}),
      OnLongDocument("Long_ASearchFindsAWordAtColumn156", 80, 25, {},
                     {{.keys = {"F5"}, .shows = {"Enter text to search for"}},
                      {.keys = {"endofpara5", "Enter"},
                       .rows = {{.row = 0, .text = "  LINE = 50  COL = 118     SEARCH = DOWN"},
                                {.row = 2, .column = 39, .text = "ENDOFPARA5"}},
                       .cells = {{.row = 2, .first = 39, .last = 48, .fg = 11, .bg = 4},
                                 {.row = 2, .first = 49, .fg = 15, .bg = 4}}}}),
      OnLongDocument(
          "Long_WrappedTheLineGoesOnBelowAndDownMovesALine", 80, 25, {"-L50"},
          {{.keys = {"C-w"},
            .rows = {{.row = 2, .text = line.substr(0, 79)},
                     {.row = 5, .text = line.substr(237), .whole_row = true},
                     {.row = 6, .text = "Line 51", .whole_row = true}}},
           {.keys = {"Down"},
            .rows = {{.row = 2, .text = "Line 51", .whole_row = false}, StatusLine(51)}},
           {.keys = {"End"},
            .rows = {{.row = -1, .text = "Line 100", .whole_row = true}, StatusLine(78)}}}),
      [&line] {
        // A lambda called on the spot, because the expected output file is set after
        // OnLongDocument has built the scenario. Starting and finishing line are both 50, so the
        // dump holds that single line.
        Scenario dump =
            OnLongDocument("Long_ALinesDumpHoldsAllOfALongLine", 80, 25, {"-L50"},
                           {{.keys = {"Escape"}, .rows = {MenuBarRow()}},
                            {.keys = {"d"}, .shows = {"Lines"}},
                            {.keys = {"l"}, .shows = {"Output to file or printer? F/P"}},
                            {.keys = {"f"}, .shows = {"File name?"}},
                            {.keys = {"out.txt", "Enter"}, .shows = {"Starting line"}},
                            {.keys = {"50", "Enter"}, .shows = {"Finishing line"}},
                            {.keys = {"50", "Enter"}, .hides = {"Finishing line"}}});
        // All 314 bytes are expected with one line end after them: neither the 79 text columns nor
        // the view may cut or wrap what is dumped.
        dump.files_after = {{"out.txt", line + "\r\n"}};
        return dump;
      }(),
  };
}

INSTANTIATE_TEST_SUITE_P(LongLines, AcceptanceTest, ::testing::ValuesIn(Scenarios()), ScenarioName);

}  // namespace
}  // namespace velmorax::testing
