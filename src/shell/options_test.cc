/*
 * Runs ApplyOptions over a table of parameter lists and compares the resulting line, no-save flag
 * and colours. Apply builds a new console, UI kit and state for each row, so no row sees what an
 * earlier one changed.
 */
#include "shell/options.h"

#include <gtest/gtest.h>

#include "platform/scripted_terminal.h"

namespace velmorax {
namespace {

struct Outcome {
  LineNumber line;
  bool no_save;
  bool mono;
};

Outcome Apply(std::vector<std::string> args) {
  ScriptedTerminal terminal;
  Console console(terminal);
  UiKit ui(console);
  ProgramState state;
  // No accepted -L in the table gives 7, so a 7 in the outcome means that the line was left alone.
  state.view.current_line = 7_line;  // as the annotation file left it
  state.open.line_count = 500;
  ApplyOptions(args, state, ui);
  // True only when -B has reached both places it writes: the viewer colours in the state and the
  // colours of the UI kit.
  bool mono = state.choices.colors.viewer_foreground == 7 &&
              state.choices.colors.viewer_background == 0 &&
              state.choices.colors.viewer_highlight == 15 && ui.colors.bar_title_color == 0x1F &&
              ui.colors.highlight_color == 0x07 && ui.colors.message_color == 0x70;
  return {state.view.current_line, state.choices.no_save, mono};
}

TEST(OptionsTest, TableOfParameters) {
  struct Case {
    std::vector<std::string> args;
    LineNumber line;
    bool no_save;
    bool mono;
  } cases[] = {
      {{"GUIDE", "-L100"}, 100_line, false, false},
      {{"GUIDE", "-L500"}, 7_line, false, false},  // not below LineCount
      {{"GUIDE", "-L499"}, 499_line, false, false},
      {{"GUIDE", "-L0"}, 7_line, false, false},
      {{"GUIDE", "-L-3"}, 7_line, false, false},
      {{"GUIDE", "-Lx"}, 7_line, false, false},
      {{"GUIDE", "-L12a"}, 7_line, false, false},
      {{"GUIDE", "-L$10"}, 16_line, false, false},
      {{"GUIDE", "-L+25"}, 25_line, false, false},
      {{"GUIDE", "-L40000"}, 7_line, false, false},  // fits 32 bits but not the document
      {{"GUIDE", "-L9999999999"}, 7_line, false, false},
      {{"GUIDE", "-l25", "-q", "-b"}, 25_line, true, true},
      {{"GUIDE", "-L20", "-L30"}, 30_line, false, false},  // a later -L wins
      {{"GUIDE", "-Q5"}, 7_line, true, false},
      {{"GUIDE", "-Bx"}, 7_line, false, false},  // x is not a number: ignored
      {{"GUIDE", "-B", "-X", "L5", "-"}, 7_line, false, true},
      {{"-Q", "GUIDE"}, 7_line, true, false},  // the first parameter counts when it begins with -
      {{"GUIDE", "-L" + std::string(100, '1')}, 7_line, false, false},
  };
  for (const Case& c : cases) {
    Outcome o = Apply(c.args);
    // The joined parameters tell which row failed.
    std::string name;
    for (const auto& a : c.args) {
      name += a + " ";
    }
    EXPECT_EQ(o.line, c.line) << name;
    EXPECT_EQ(o.no_save, c.no_save) << name;
    EXPECT_EQ(o.mono, c.mono) << name;
  }
}

}  // namespace
}  // namespace velmorax
