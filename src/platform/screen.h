#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf8.h"

namespace velmorax {

// A character of the text screen: a Unicode code point, or kWideRightHalf in the second column of
// a wide character, which shows with the first.
using Glyph = char32_t;
// Foreground in bits 0-3, background in bits 4-6, blink in bit 7.
using Attr = std::uint8_t;

constexpr Attr MakeAttr(int foreground, int background) {
  return static_cast<Attr>((foreground & 0x0F) | ((background & 0x0F) << 4));
}

struct Cell {
  Glyph ch = U' ';
  Attr attr = 0x07;
  // Combining marks drawn over ch, 0 where there is none.
  std::array<char32_t, kMaxMarks> marks{};
  std::uint8_t emphasis = 0;  // Emphasis flags of document text overstruck
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Appends a cell's character and its marks as UTF-8; nothing for the second half of a wide one.
void AppendCellUtf8(char32_t ch, const std::array<char32_t, kMaxMarks>& marks, std::string& out);

// The text video memory: columns × rows cells, addressed 1-based as (column, row).
class Screen {
 public:
  // The fewest columns: a narrower terminal cuts the screen at its right.
  static constexpr int kColumns = 80;
  // The columns of a screen on a terminal of this width.
  static constexpr int ColumnsFor(int terminal_columns) {
    return terminal_columns > kColumns ? terminal_columns : kColumns;
  }

  explicit Screen(int rows = 25, int columns = kColumns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  bool Contains(int column, int row) const {
    return column >= 1 && column <= columns_ && row >= 1 && row <= rows_;
  }

  // Takes another size, keeping the cells that stay on it; new cells are blank.
  void SetSize(int rows, int columns);

  Cell& at(int column, int row) { return cells_[Index(column, row)]; }
  const Cell& at(int column, int row) const { return cells_[Index(column, row)]; }
  // Writes a character where the other writes go through at(): a wide character whose half is
  // written over shows blanks in its other half, so that none is ever drawn cut. A wide
  // character (its second half written with it) must not start in the last column.
  void Put(int column, int row, const Cell& cell);

  // The characters of a row as code-page-437 bytes, '?' for those without one (for tests).
  std::string RowText(int row) const;
  // The characters of a row as UTF-8, a wide character once, with its marks (for tests).
  std::string RowUtf8(int row) const { return RowUtf8(row, 1, columns_); }
  // Columns first..last of a row (those on the screen) as RowUtf8 gives them.
  std::string RowUtf8(int row, int first_column, int last_column) const;

  friend bool operator==(const Screen&, const Screen&) = default;

 private:
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>((row - 1) * columns_ + (column - 1));
  }

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
};

// Writes text into the cells of a row from column on, one code-page-437 glyph a byte in attr, up to
// last_column and never past the screen: no byte of it rings, moves a cursor or scrolls, so text
// from outside the program shows as it is and stays within its row.
void WriteCells(Screen& screen, int column, int row, std::string_view text, Attr attr,
                int last_column);

// The columns a text takes: its UTF-8 characters when utf8 (a name from the system in a UTF-8
// locale, the text of a UTF-8 document), else one code-page-437 glyph a byte.
std::vector<RowColumn> TextColumns(std::string_view text, bool utf8);
// The first max of columns, one fewer when the last would be the first half of a wide character.
void CutColumns(std::vector<RowColumn>& columns, std::size_t max);
// Writes columns (as CutToColumns and TextColumns give them) into a row from column on, up to
// last_column and never past the screen; a wide character that does not fit shows as a blank.
void WriteColumns(Screen& screen, int column, int row, const std::vector<RowColumn>& columns,
                  Attr attr, int last_column);

}  // namespace velmorax
