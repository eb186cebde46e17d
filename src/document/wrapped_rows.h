#pragma once

#include <compare>
#include <cstdint>
#include <utility>
#include <vector>

#include "document/line_access.h"
#include "document/line_number.h"
#include "document/reader_view.h"

namespace velmorax {

// Lines wrapped onto the rows below, each from column 1: a line takes as many rows of the text
// width as its text needs (an empty line one), cut on character boundaries, so that a wide
// character that would not fit begins the next row; tab stops count from the line's start.

// Row `row` (0 for the first) of a line.
struct RowPlace {
  LineNumber line = kFirstLine;
  std::int64_t row = 0;
  friend auto operator<=>(const RowPlace&, const RowPlace&) = default;
};

// The rows of line n one after another, each read as it is asked for.
class WrappedRows {
 public:
  WrappedRows(const Document& document, LineNumber n, int width);
  // The next row; false after the last.
  bool Next(LineRow& row);

 private:
  LineBytes line_;
  TextEncoding encoding_;
  int width_;
  std::int64_t column_ = 0;       // the display column the next row begins at
  std::int64_t offset_ = 0;       // ... and the character it begins with, and its column
  std::int64_t char_column_ = 0;  // (before column_ for a tab that goes on from the last row)
  bool more_ = true;
};

// The rows that line n wraps onto.
std::int64_t WrappedRowCount(const Document& document, LineNumber n, int width);

// The page of a wrapped view: the rows above the current one (the screen offset) and from it
// on, each with its line (0 for a row above line 1 or past line_count + 1, shown empty).
std::vector<std::pair<LineNumber, LineRow>> WrappedPage(const Document& document,
                                                        const ReaderView& view);

// The moves of a wrapped view: Up and Down by a line (to its first row), PgUp and PgDn by the
// rows a page shows, Home, and End, which shows the last row of line line_count in the bottom
// row. None goes before line 1 or past End. Whether the view moved.
enum class WrappedMove { kLineUp, kLineDown, kPageUp, kPageDown, kHome, kEnd };
bool MoveWrapped(const Document& document, LineCount line_count, ReaderView& view,
                 WrappedMove move);

}  // namespace velmorax
