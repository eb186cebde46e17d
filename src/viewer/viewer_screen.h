#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/line_access.h"
#include "document/reader_choices.h"
#include "document/reader_view.h"
#include "document/text_matcher.h"
#include "platform/console.h"
#include "platform/screen.h"

namespace velmorax {

// The character at the last column of the current line's row: code-page-437 11h.
inline constexpr Glyph kCurrentLineMarker = U'\u25C4';
inline constexpr std::string_view kTopStatusText =
    " VELMORAX         ESC for Menu        F1 for help         Alt-X to quit ";

// Document text and the empty text area.
Attr TextAttr(const ColorSettings& colors);
// Both status lines: the text colours exchanged.
Attr StatusAttr(const ColorSettings& colors);
// The found text and the marker.
Attr HighlightAttr(const ColorSettings& colors);

// Every drawing below writes document bytes into the cells as glyphs: document text never rings,
// moves the cursor or scrolls. Each leaves the whole screen as the window and the attribute as it
// was; text rows take the console's current attribute.

// Lays the viewer out on the screen's rows: a status line on the first and on the last, the
// text between them.
void FollowScreenSize(const Console& console, ReaderView& view);

// The drawings below show the view's current line in the row below the screen offset, the
// status lines naming the search mode and the document.

// Draws the text area, then both status lines, laid out as the view is (FollowScreenSize first
// when the screen may have changed). The text of the view's hit, while it is in view, is
// highlighted in every row.
void DrawPage(Console& console, const ReaderView& view, const ReaderChoices& choices,
              std::string_view document_name, const Document& document);
// Whether Right can move the view on: a line of the page goes on past its right edge.
bool PageGoesOnRight(const ReaderView& view, const Document& document);
// The current line was just decreased by one: the text moves down one row and only the new top
// row is read from the document. Both scrolls show the moved rows plain, without a highlight.
void ScrollBack(Console& console, const ReaderView& view, const ReaderChoices& choices,
                std::string_view document_name, const Document& document);
// The current line was just increased by one: the text moves up one row and only the new
// bottom row is read from the document.
void ScrollForward(Console& console, const ReaderView& view, const ReaderChoices& choices,
                   std::string_view document_name, const Document& document);
// Both status lines, with the current line after "LINE = ", and the marker of the current line.
void DrawStatusLines(Console& console, const ReaderView& view, const ReaderChoices& choices,
                     std::string_view document_name);
// The first occurrence of the last search text in a line, found as a search finds it, shown in
// the highlight colour on the columns of its row whose characters begin inside it. Made once for
// all rows of a page.
class MatchHighlight {
 public:
  MatchHighlight(std::string_view pattern, TextEncoding encoding);
  // On the screen row where the columns of line n were written from column 1.
  void Show(Console& console, const ColorSettings& colors, int row, const Document& document,
            LineNumber n, const std::vector<RowColumn>& columns) const;

 private:
  std::optional<TextMatcher> matcher_;
};

}  // namespace velmorax
