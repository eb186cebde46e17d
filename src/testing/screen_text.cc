#include "testing/screen_text.h"

namespace velmorax::testing {

std::string TrimmedRow(const Screen& screen, int row) {
  std::string text = screen.RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> TrimmedRows(const Screen& screen, int first_row, int last_row) {
  std::vector<std::string> rows;
  for (int row = first_row; row <= last_row; ++row) {
    rows.push_back(TrimmedRow(screen, row));
  }
  return rows;
}

}  // namespace velmorax::testing

namespace velmorax::testing {

std::string BoxText(const Screen& screen, int row) {
  const std::string text = TrimmedRow(screen, row);
  const std::size_t left = text.find('\xB3');
  const std::size_t right = text.rfind('\xB3');
  if (left == std::string::npos || right <= left + 1) {
    return "";
  }
  std::string inside = text.substr(left + 2, right - left - 2);
  return inside.erase(inside.find_last_not_of(' ') + 1);
}

}  // namespace velmorax::testing

namespace velmorax::testing {

std::string ShownText(const ScriptedTerminal& terminal) {
  std::string text;
  for (const ScriptedTerminal::Frame& frame : terminal.frames()) {
    for (int row = 1; row <= frame.screen.rows(); ++row) {
      text += frame.screen.RowText(row) + "\n";
    }
  }
  return text;
}

}  // namespace velmorax::testing
