#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "platform/scripted_terminal.h"

namespace velmorax::testing {

// The characters of a screen row from first_column on, as UTF-8 without the trailing blanks: a
// row reads as the screen shows it ("│ Add │").
std::string TrimmedRow(const Screen& screen, int row, int first_column = 1,
                       int last_column = Screen::kColumns);
// Rows first..last, each as TrimmedRow.
std::vector<std::string> TrimmedRows(const Screen& screen, int first_row, int last_row);
// A glyph times times over, as a frame's side shows it: Repeated("─", 15).
std::string Repeated(std::string_view glyph, int times);

}  // namespace velmorax::testing

namespace velmorax::testing {

// The text inside the side frame characters (│) of a one-row box on a row of the screen,
// without the margins and trailing blanks: a prompt, message or progress text.
std::string BoxText(const Screen& screen, int row);

}  // namespace velmorax::testing

namespace velmorax::testing {

// Every screen the terminal recorded at a key read, row after row as UTF-8, as one text: to tell
// whether a message was ever shown.
std::string ShownText(const ScriptedTerminal& terminal);

}  // namespace velmorax::testing
