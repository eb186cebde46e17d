/*
 * Turns screens into UTF-8 text that tests can compare with plain strings. TrimmedRows and BoxText
 * build on TrimmedRow, while ShownText keeps the trailing blanks and goes through every recorded
 * frame.
 */
#include "testing/screen_text.h"

namespace velmorax::testing {

std::string TrimmedRow(const Screen& screen, int row, int first_column, int last_column) {
  std::string text = screen.RowUtf8(row, first_column, last_column);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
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

std::string Repeated(std::string_view glyph, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) {
    text += glyph;
  }
  return text;
}

}  // namespace velmorax::testing

namespace velmorax::testing {

std::string BoxText(const Screen& screen, int row) {
  constexpr std::string_view kSide = "│";
  const std::string text = TrimmedRow(screen, row);
  const std::size_t left = text.find(kSide);
  const std::size_t right = text.rfind(kSide);
  // The side character takes three bytes: in "│ Add │" start is 4 and right is 8, which cuts out
  // "Add " for the trim below.
  const std::size_t start = left + kSide.size() + 1;  // past the margin
  // A row with a single side character has right equal to left, before start, and counts as no
  // box.
  if (left == std::string::npos || right < start) {
    return "";
  }
  std::string inside = text.substr(start, right - start);
  return inside.erase(inside.find_last_not_of(' ') + 1);
}

}  // namespace velmorax::testing

namespace velmorax::testing {

std::string ShownText(const ScriptedTerminal& terminal) {
  std::string text;
  for (const ScriptedTerminal::Frame& frame : terminal.frames()) {
    for (int row = 1; row <= frame.screen.rows(); ++row) {
      text += frame.screen.RowUtf8(row) + "\n";
    }
  }
  return text;
}

}  // namespace velmorax::testing
