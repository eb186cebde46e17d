/*
 * Cuts lines into rows of the text width and shows and moves a wrapped view by such rows. Next
 * cuts one row at a time from the line's start, as a row's beginning is known only from the row
 * before it. WrappedRowCount runs through a whole line that way, and RowsAfter and RowsBefore use
 * its counts to step across lines. MoveWrapped turns a move into a target place and holds it to
 * the one EndPlace gives; WrappedPage then gathers the rows to show. No counts are kept between
 * calls, so moves over long lines read them again.
 */
#include "document/wrapped_rows.h"

#include <algorithm>

namespace velmorax {
namespace {

// The place k rows after place, or before it (never before line 1).
RowPlace RowsAfter(const Document& document, RowPlace place, std::int64_t k, int width) {
  // With k = 4 from row 1 of a 3-row line, one row is left there, so k drops to 2 and the walk
  // goes on at row 0 of the next line. Nothing stops it at the document's end: the caller must
  // limit the result.
  while (k > 0) {
    const std::int64_t left = WrappedRowCount(document, place.line, width) - 1 - place.row;
    if (k <= left) {
      place.row += k;
      break;
    }
    k -= left + 1;
    place = {place.line + 1, 0};
  }
  return place;
}

RowPlace RowsBefore(const Document& document, RowPlace place, std::int64_t k, int width) {
  // With k = 3 from row 1, k drops to 1 at the last row of the line before; if that line has 4
  // rows, the place is its row 2. A k of 0 or less leaves the place as it is.
  while (k > 0) {
    if (place.row >= k) {
      place.row -= k;
      break;
    }
    if (place.line <= kFirstLine) {
      return {kFirstLine, 0};
    }
    k -= place.row + 1;
    place = {place.line - 1, WrappedRowCount(document, place.line - 1, width) - 1};
  }
  return place;
}

// Where End puts the current line: the last row of the last line in the bottom row.
RowPlace EndPlace(const Document& document, LineCount line_count, const ReaderView& view) {
  const int width = view.layout.text_columns;
  const LineNumber last = std::max(LastLine(line_count), kFirstLine);
  const RowPlace bottom{last, WrappedRowCount(document, last, width) - 1};
  // The current row is shown ShownScreenOffset rows below the top, so with 20 text rows and an
  // offset of 5 it must lie 14 rows before the bottom one.
  return RowsBefore(document, bottom, view.layout.text_rows - 1 - ShownScreenOffset(view), width);
}

}  // namespace

WrappedRows::WrappedRows(const Document& document, LineNumber n, int width)
    : line_(document, n), encoding_(document.encoding()), width_(std::max(width, 1)) {}

bool WrappedRows::Next(LineRow& row) {
  // more_ starts true, so even an empty line gives one row. WrappedRowCount is therefore at least
  // 1, which makes count - 1 a valid row and lets the loops over lines come to an end.
  if (!more_) {
    return false;
  }
  row = RowAt(line_, encoding_, offset_, char_column_, column_, width_);
  if (row.columns.empty()) {
    more_ = false;  // an empty line, or a character wider than the row
    return true;
  }
  const RowColumn& last = row.columns.back();
  const std::int64_t next = column_ + static_cast<std::int64_t>(row.columns.size());
  // A tab that the row's end cuts goes on to its stop on the next row.
  const auto trailing =
      std::count_if(row.columns.begin(), row.columns.end(),
                    [&last](const RowColumn& c) { return c.begin == last.begin; });
  // Finds the column where the last character began. If it fills the whole row it may have begun
  // on an earlier one, so char_column_ is kept; otherwise its columns are counted back from the
  // row's end. For "ab\tc" at width 5, the tab has 3 columns of the first row, so it began at 5 -
  // 3 = 2.
  const std::int64_t last_start =
      static_cast<std::size_t>(trailing) == row.columns.size() ? char_column_ : next - trailing;
  // The byte is read only when the next tab stop lies beyond the row, and it is needed because a
  // tab's columns look like blanks. In the example the stop is 8, beyond 5, so the tab goes on.
  const bool tab_goes_on = encoding_ == TextEncoding::kUtf8 &&
                           (last_start / kTabStop + 1) * kTabStop > next &&
                           line_.Read(static_cast<std::int64_t>(last.begin), 1) == "\t";
  if (tab_goes_on) {
    // The next row starts again at the tab itself, with the column where it first began, while
    // column_ moves on. The two differ until the tab reaches its stop.
    offset_ = static_cast<std::int64_t>(last.begin);
    char_column_ = last_start;
  } else {
    offset_ = static_cast<std::int64_t>(last.end);
    char_column_ = next;
  }
  // A cut tab needs another row even if row.goes_on is false.
  more_ = row.goes_on || tab_goes_on;
  column_ = next;
  return true;
}

std::int64_t WrappedRowCount(const Document& document, LineNumber n, int width) {
  WrappedRows rows(document, n, width);
  LineRow row;
  std::int64_t count = 0;
  while (rows.Next(row)) {
    ++count;
  }
  return count;
}

std::vector<std::pair<LineNumber, LineRow>> WrappedPage(const Document& document,
                                                        const ReaderView& view) {
  const int width = view.layout.text_columns;
  const LineNumber past = LastLine(document.line_count()) + 1;
  // n is a signed 64-bit count so that it can run below 1 and beyond the last line; such places
  // become kNoLine. The line just after the last keeps its number.
  const auto shown = [past](std::int64_t n) {
    return n >= 1 && n <= std::int64_t{past.value()} ? LineNumber{static_cast<std::uint32_t>(n)}
                                                     : kNoLine;
  };
  // The rows above the current one, nearest first: the current line's own, then the lines
  // before it.
  std::vector<std::pair<LineNumber, LineRow>> above;
  const std::int64_t current = view.current_line.value();
  for (std::int64_t n = current; static_cast<int>(above.size()) < ShownScreenOffset(view); --n) {
    const LineNumber line = shown(n);
    // Of the current line only the rows before the current one belong above it; of earlier lines,
    // all do. With an offset of 3 and current row 2, these are rows 1 and 0 and the last row of
    // the line before.
    const std::int64_t limit = n == current ? CurrentRow(view) : INT64_MAX;
    std::vector<LineRow> rows;
    WrappedRows wrapped(document, line, width);
    for (LineRow row; static_cast<std::int64_t>(rows.size()) < limit && wrapped.Next(row);) {
      rows.push_back(std::move(row));
    }
    // Rows can be cut only forwards, so they are gathered first and then taken from the last back.
    for (auto row = rows.rbegin();
         row != rows.rend() && static_cast<int>(above.size()) < ShownScreenOffset(view); ++row) {
      above.emplace_back(line, std::move(*row));
    }
  }
  std::vector<std::pair<LineNumber, LineRow>> page(std::make_move_iterator(above.rbegin()),
                                                   std::make_move_iterator(above.rend()));
  // The current row and those below it.
  std::int64_t skip = CurrentRow(view);
  for (std::int64_t n = current; static_cast<int>(page.size()) < view.layout.text_rows; ++n) {
    const LineNumber line = shown(n);
    WrappedRows rows(document, line, width);
    for (LineRow row; static_cast<int>(page.size()) < view.layout.text_rows && rows.Next(row);) {
      // Rows of the current line before the current row are cut and dropped, since they lead to
      // where it begins.
      if (skip > 0) {
        --skip;
        continue;
      }
      page.emplace_back(line, std::move(row));
    }
  }
  return page;
}

bool MoveWrapped(const Document& document, LineCount line_count, ReaderView& view,
                 WrappedMove move) {
  const int width = view.layout.text_columns;
  const RowPlace now{view.current_line, CurrentRow(view)};
  const RowPlace end = std::max(EndPlace(document, line_count, view), RowPlace{kFirstLine, 0});
  RowPlace to = now;
  switch (move) {
    case WrappedMove::kLineUp:
      to = now.line > kFirstLine ? RowPlace{now.line - 1, 0} : RowPlace{kFirstLine, 0};
      break;
    case WrappedMove::kLineDown:
      // Places compare by line first and then by row, so min picks the earlier one.
      to = std::min(RowPlace{now.line + 1, 0}, end);
      break;
    case WrappedMove::kPageUp:
      to = RowsBefore(document, now, view.layout.text_rows, width);
      break;
    case WrappedMove::kPageDown:
      to = std::min(RowsAfter(document, now, view.layout.text_rows, width), end);
      break;
    case WrappedMove::kHome:
      to = {kFirstLine, 0};
      break;
    case WrappedMove::kEnd:
      to = end;
      break;
  }
  // Down and PgDn never go back, when End is above the current place.
  if ((move == WrappedMove::kLineDown || move == WrappedMove::kPageDown) && to < now) {
    to = now;
  }
  view.current_line = to.line;
  // row counts within row_line, so the two are set together with the current line.
  view.row_line = to.line;
  view.row = to.row;
  return to != now;
}

}  // namespace velmorax
