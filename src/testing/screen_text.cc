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
