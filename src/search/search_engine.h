#pragma once

#include <optional>
#include <string_view>

#include "document/line_access.h"
#include "document/reader_choices.h"
#include "document/reader_view.h"
#include "platform/work_control.h"

namespace velmorax {

// Scans from line_no for the text in the direction of mode, under work, until a hit, the end of
// the scan or the work stops. Global scans from line 1 and Down from the
// line after line_no, both stopping before the document's line_count; Up scans from the line
// before line_no down to line 1. The line of the hit, or nothing.
std::optional<LineNumber> SearchLines(WorkControl& work, const Document& document, SearchMode mode,
                                      std::string_view text, bool exact_case, LineNumber line_no);

// Makes the line of a hit of text the current line, with the first occurrence of the text in it
// in view (the view moved sideways if need be), and the view's hit, marked on the page until the
// view moves.
void ShowHit(ReaderView& view, const Document& document, LineNumber hit, std::string_view text);

// Global, Down, Up, Global ...
void CycleSearchMode(SearchMode& mode);

}  // namespace velmorax
