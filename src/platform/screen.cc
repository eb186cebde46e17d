#include "platform/screen.h"

namespace velmorax {

Screen::Screen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

void Screen::SetRows(int rows) {
  // Row-major: the rows that stay are the start of the cells.
  cells_.resize(static_cast<std::size_t>(rows * columns_), Cell{});
  rows_ = rows;
}

std::string Screen::RowText(int row) const {
  std::string text;
  text.reserve(static_cast<std::size_t>(columns_));
  for (int column = 1; column <= columns_; ++column) {
    text.push_back(static_cast<char>(at(column, row).ch));
  }
  return text;
}

void WriteCells(Screen& screen, int column, int row, std::string_view text, Attr attr,
                int last_column) {
  for (char c : text) {
    if (column > last_column || !screen.Contains(column, row)) {
      return;
    }
    screen.at(column, row) = {static_cast<Glyph>(c), attr};
    ++column;
  }
}

}  // namespace velmorax
