#pragma once

#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/scripted_terminal.h"

namespace velmorax::testing {

// The characters of a screen row without its trailing blanks.
std::string TrimmedRow(const Screen& screen, int row);
// Rows first..last, each as TrimmedRow.
std::vector<std::string> TrimmedRows(const Screen& screen, int first_row, int last_row);

}  // namespace velmorax::testing

namespace velmorax::testing {

// The text inside the side frame characters (B3h) of a one-row box on a row of the screen,
// without the margins and trailing blanks: a prompt, message or progress text.
std::string BoxText(const Screen& screen, int row);

}  // namespace velmorax::testing

namespace velmorax::testing {

// Every screen the terminal recorded at a key read, row after row, as one text: to tell whether
// a message was ever shown.
std::string ShownText(const ScriptedTerminal& terminal);

}  // namespace velmorax::testing
