#include "viewer/viewer_screen.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "document/block_scan.h"
#include "document/text_matcher.h"
#include "document/wrapped_rows.h"
#include "platform/string_utils.h"
#include "platform/utf8.h"

namespace velmorax {
namespace {

void ClearRow(Screen& screen, int row, Attr attr) {
  if (!screen.Contains(1, row)) {
    return;
  }
  for (int column = 1; column <= screen.columns(); ++column) {
    screen.Put(column, row, {U' ', attr});
  }
}

// The line a text row shows: rows above line 1 and past the last number show line 0 (empty).
LineNumber ShownLine(std::int64_t n) {
  return n < 1 || n > std::numeric_limits<std::uint32_t>::max()
             ? kNoLine
             : LineNumber{static_cast<std::uint32_t>(n)};
}

// The line in text row r (1-based).
LineNumber LineInTextRow(const ReaderView& view, int r) {
  return ShownLine(std::int64_t{view.current_line.value()} + r - 1 - ShownScreenOffset(view));
}

void SetTextWindow(Console& console, const ScreenLayout& layout) {
  console.SetWindow(1, layout.first_text_row, console.screen().columns(), layout.last_text_row);
}

// The marker's cell: the last column of the current line's (first) row, where it shows.
void SetMarkerCell(Screen& screen, const ReaderView& view, Cell cell) {
  const std::int64_t row =
      std::int64_t{view.layout.first_text_row} + ShownScreenOffset(view) - CurrentRow(view);
  const int column = view.layout.text_columns + 1;
  if (row >= view.layout.first_text_row && screen.Contains(column, static_cast<int>(row))) {
    screen.Put(column, static_cast<int>(row), cell);
  }
}

// What the row of line n shows in the view.
LineRow RowInView(const Document& document, const ReaderView& view, LineNumber n) {
  return ReadLineRow(document, n, view.first_column, view.layout.text_columns);
}

// The rows of the page as the view shows them, each with its line.
std::vector<std::pair<LineNumber, LineRow>> PageRows(const Document& document,
                                                     const ReaderView& view) {
  if (view.wrapped) {
    return WrappedPage(document, view);
  }
  std::vector<std::pair<LineNumber, LineRow>> rows;
  for (int r = 1; r <= view.layout.text_rows; ++r) {
    const LineNumber n = LineInTextRow(view, r);
    rows.emplace_back(n, RowInView(document, view, n));
  }
  return rows;
}

// Writes line n into its row as the view shows it, in the console's attribute; its columns.
std::vector<RowColumn> WriteDocumentRow(Console& console, const Document& document,
                                        const ReaderView& view, int row, LineNumber n) {
  LineRow shown = RowInView(document, view, n);
  WriteColumns(console.screen(), 1, row, shown.columns, console.attr(), view.layout.text_columns);
  return std::move(shown.columns);
}

// Blanks the marker before the text moves, so that it stays on its screen row.
void ClearMarker(Console& console, const ReaderView& view) {
  SetMarkerCell(console.screen(), view, {' ', console.attr()});
}

// A highlight lasts for one drawing: the rows a scroll moves show their text plain again.
void PlainTextRows(Console& console, const ScreenLayout& layout) {
  Screen& screen = console.screen();
  for (int row = layout.first_text_row; row <= layout.last_text_row; ++row) {
    for (int column = 1; column <= layout.text_columns && screen.Contains(column, row); ++column) {
      screen.at(column, row).attr = console.attr();
    }
  }
}

}  // namespace

void FollowScreenSize(const Console& console, ReaderView& view) {
  view.layout = MeasureScreenLayout(1, console.rows(), console.screen().columns());
}

Attr TextAttr(const ColorSettings& colors) {
  return MakeAttr(colors.viewer_foreground, colors.viewer_background);
}

Attr StatusAttr(const ColorSettings& colors) {
  return MakeAttr(colors.viewer_background, colors.viewer_foreground % 8);
}

Attr HighlightAttr(const ColorSettings& colors) {
  return MakeAttr(colors.viewer_highlight, colors.viewer_background);
}

void DrawPage(Console& console, const ReaderView& view, const ReaderChoices& choices,
              std::string_view document_name, const Document& document) {
  // A terminal without colours shows the highlight in reverse video instead.
  console.terminal().SetHighlight(HighlightAttr(choices.colors));
  const ScreenLayout& layout = view.layout;
  SetTextWindow(console, layout);
  console.ClearWindow();
  const MatchHighlight highlight(HighlightedText(view), document.encoding());
  int row = layout.first_text_row;
  for (const auto& [n, shown] : PageRows(document, view)) {
    WriteColumns(console.screen(), 1, row, shown.columns, console.attr(), layout.text_columns);
    highlight.Show(console, choices.colors, row, document, n, shown.columns);
    ++row;
  }
  console.SetFullWindow();
  DrawStatusLines(console, view, choices, document_name);
}

void ScrollBack(Console& console, const ReaderView& view, const ReaderChoices& choices,
                std::string_view document_name, const Document& document) {
  SetTextWindow(console, view.layout);
  ClearMarker(console, view);
  console.InsertRow();
  PlainTextRows(console, view.layout);
  WriteDocumentRow(console, document, view, view.layout.first_text_row, LineInTextRow(view, 1));
  console.SetFullWindow();
  DrawStatusLines(console, view, choices, document_name);
}

void ScrollForward(Console& console, const ReaderView& view, const ReaderChoices& choices,
                   std::string_view document_name, const Document& document) {
  SetTextWindow(console, view.layout);
  ClearMarker(console, view);
  console.DeleteRow();
  PlainTextRows(console, view.layout);
  WriteDocumentRow(console, document, view, view.layout.last_text_row,
                   LineInTextRow(view, view.layout.text_rows));
  console.SetFullWindow();
  DrawStatusLines(console, view, choices, document_name);
}

bool PageGoesOnRight(const ReaderView& view, const Document& document) {
  for (int r = 1; r <= view.layout.text_rows; ++r) {
    if (RowInView(document, view, LineInTextRow(view, r)).goes_on) {
      return true;
    }
  }
  return false;
}

void DrawStatusLines(Console& console, const ReaderView& view, const ReaderChoices& choices,
                     std::string_view document_name) {
  Screen& screen = console.screen();
  const Attr status = StatusAttr(choices.colors);
  const int top = view.layout.top_status_row;
  const int bottom = view.layout.bottom_status_row;

  const int text_columns = view.layout.text_columns;
  ClearRow(screen, top, status);
  WriteCells(screen, 1, top, kTopStatusText, status, text_columns);

  std::string bottom_text = "  LINE = ";
  bottom_text += WordToText(view.current_line.value()).view();
  if (view.first_column > 0) {
    bottom_text += "  COL = " + std::to_string(view.first_column + 1);
  }
  bottom_text += "     SEARCH = ";
  bottom_text += choices.search_mode_names[NameIndex(choices.search_mode)].view();
  bottom_text += "     FILE = ";
  ClearRow(screen, bottom, status);
  WriteCells(screen, 1, bottom, bottom_text, status, text_columns);
  // A path too long loses its start, so that the file's own name stays in view.
  std::vector<RowColumn> name = TextColumns(document_name, console.names_utf8());
  const auto room =
      static_cast<std::size_t>(std::max(text_columns - static_cast<int>(bottom_text.size()), 1));
  if (name.size() > room) {
    name.erase(name.begin(), name.end() - static_cast<std::ptrdiff_t>(room - 1));
    if (name.front().shown == kWideRightHalf) {
      name.front().shown = U' ';
    }
    name.insert(name.begin(), RowColumn{0, 0, U'…', {}});
  }
  WriteColumns(screen, static_cast<int>(bottom_text.size()) + 1, bottom, name, status,
               text_columns);

  SetMarkerCell(screen, view, {kCurrentLineMarker, HighlightAttr(choices.colors)});
}

MatchHighlight::MatchHighlight(std::string_view pattern, TextEncoding encoding) {
  if (!pattern.empty()) {
    matcher_.emplace(pattern, false, encoding);
  }
}

void MatchHighlight::Show(Console& console, const ColorSettings& colors, int row,
                          const Document& document, LineNumber n,
                          const std::vector<RowColumn>& columns) const {
  if (!matcher_ || columns.empty()) {
    return;
  }
  // The first occurrence in the line, as long as it begins before the end of what the row shows.
  const std::optional<TextSpan> match =
      FirstMatchInLine(document, n, *matcher_, static_cast<std::int64_t>(columns.back().end));
  if (!match) {
    return;
  }
  int column = 1;
  for (const RowColumn& shown : columns) {
    if (shown.begin >= match->begin && shown.begin < match->end &&
        console.screen().Contains(column, row)) {
      console.screen().at(column, row).attr = HighlightAttr(colors);
    }
    ++column;
  }
}

}  // namespace velmorax
