/*
 * Keeps the text screen as a row-major grid of cells and turns text into what goes in them.
 * TextColumns splits a text into one entry a column, CutColumns shortens that list and
 * WriteColumns stores it through Screen::Put; WriteCells stores code-page-437 bytes without such a
 * list. Put blanks the other half of a wide character it overwrites, which a direct write through
 * at() does not.
 */
#include "platform/screen.h"

#include <algorithm>
#include <limits>

#include "platform/glyphs.h"

namespace velmorax {

Screen::Screen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

void Screen::SetSize(int rows, int columns) {
  if (columns == columns_) {
    // Row-major: the rows that stay are the start of the cells.
    cells_.resize(static_cast<std::size_t>(rows * columns_), Cell{});
    rows_ = rows;
    return;
  }
  // Another width moves the cells: (1, 2) is index 80 with 80 columns but 100 with 100, so they
  // are copied by position.
  Screen resized(rows, columns);
  for (int row = 1; row <= std::min(rows, rows_); ++row) {
    for (int column = 1; column <= std::min(columns, columns_); ++column) {
      resized.at(column, row) = at(column, row);
    }
  }
  *this = std::move(resized);
}

void Screen::Put(int column, int row, const Cell& cell) {
  if (!Contains(column, row)) {
    return;
  }
  auto blank = [](Cell& half) { half = {U' ', half.attr}; };
  // A second half written over an old one leaves its left neighbour alone: that is the new first
  // half, put there just before. Halves must therefore be written left to right.
  if (cell.ch != kWideRightHalf && column > 1 && at(column, row).ch == kWideRightHalf) {
    blank(at(column - 1, row));
  }
  if (column < columns_ && at(column + 1, row).ch == kWideRightHalf) {
    blank(at(column + 1, row));
  }
  at(column, row) = cell;
}

std::string Screen::RowText(int row) const {
  std::string text;
  text.reserve(static_cast<std::size_t>(columns_));
  for (int column = 1; column <= columns_; ++column) {
    text.push_back(static_cast<char>(GlyphOfUnicode(at(column, row).ch).value_or('?')));
  }
  return text;
}

void AppendCellUtf8(char32_t ch, const std::array<char32_t, kMaxMarks>& marks, std::string& out) {
  if (ch == kWideRightHalf) {
    return;
  }
  AppendUtf8(ch, out);
  for (const char32_t mark : marks) {
    if (mark != 0) {
      AppendUtf8(mark, out);
    }
  }
}

std::string Screen::RowUtf8(int row, int first_column, int last_column) const {
  std::string text;
  for (int column = std::max(first_column, 1); column <= std::min(last_column, columns_);
       ++column) {
    const Cell& cell = at(column, row);
    AppendCellUtf8(cell.ch, cell.marks, text);
  }
  return text;
}

std::vector<RowColumn> TextColumns(std::string_view text, bool utf8) {
  if (utf8) {
    return CutToColumns(text, std::numeric_limits<int>::max(), 0, Backspaces::kGlyphs);
  }
  std::vector<RowColumn> columns;
  columns.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    columns.push_back({i, i + 1, UnicodeOfGlyph(static_cast<Cp437Byte>(text[i])), {}});
  }
  return columns;
}

void CutColumns(std::vector<RowColumn>& columns, std::size_t max) {
  // Past this check columns[max] exists. With halves at indexes 4 and 5 and max 5, it is a second
  // half, so 4 columns stay.
  if (columns.size() <= max) {
    return;
  }
  // A wide character cut after its first half goes whole.
  columns.resize(columns[max].shown == kWideRightHalf ? max - 1 : max);
}

void WriteColumns(Screen& screen, int column, int row, const std::vector<RowColumn>& columns,
                  Attr attr, int last_column) {
  // The clamp lets cut_in_half below see the screen's edge too, so no first half lands in the last
  // column alone.
  last_column = std::min(last_column, screen.columns());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // A start left of column 1 writes nothing at all, rather than the part that would reach the
    // screen.
    if (column > last_column || !screen.Contains(column, row)) {
      return;
    }
    const bool cut_in_half =
        column == last_column && i + 1 < columns.size() && columns[i + 1].shown == kWideRightHalf;
    screen.Put(column++, row,
               cut_in_half ? Cell{U' ', attr}
                           : Cell{columns[i].shown, attr, columns[i].marks, columns[i].emphasis});
  }
}

void WriteCells(Screen& screen, int column, int row, std::string_view text, Attr attr,
                int last_column) {
  for (char c : text) {
    if (column > last_column || !screen.Contains(column, row)) {
      return;
    }
    screen.Put(column, row, {UnicodeOfGlyph(static_cast<Cp437Byte>(c)), attr});
    ++column;
  }
}

}  // namespace velmorax
