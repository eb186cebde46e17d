/*
 * Turns a search mode into a range of lines with a direction and runs a text matcher over it
 * behind a progress box. Showing a hit matches the text a second time, ignoring case, to find its
 * column. No state is kept between calls: the caller holds the line and the mode.
 */
#include "search/search_engine.h"

#include "document/block_scan.h"
#include "document/scan_progress.h"
#include "document/text_matcher.h"

namespace velmorax {
namespace {

// The progress box's text width.
constexpr int kProgressWidth = 22;

}  // namespace

std::optional<LineNumber> SearchLines(WorkControl& work, const Document& document, SearchMode mode,
                                      std::string_view text, bool exact_case, LineNumber line_no) {
  const TextMatcher matcher(text, exact_case, document.encoding());
  const LineNumber end = LastLine(document.line_count());
  ScanRequest request{.box_width = kProgressWidth, .threads = 0};
  switch (mode) {
    case SearchMode::Global:
      request.first = kFirstLine;
      request.limit = end;
      break;
    case SearchMode::Up:
      request.first = line_no > kNoLine ? line_no - 1 : kNoLine;
      request.limit = kNoLine;
      request.direction = ScanDirection::kBackward;
      break;
    default:
      // From line_count or beyond, first equals limit, so nothing is scanned and line_no + 1
      // cannot overflow.
      request.first = line_no < end ? line_no + 1 : end;
      request.limit = end;
      break;
  }
  const ScanResult result = FindLinesWithProgress(work, document, request, matcher,
                                                  [](LineNumber) { return ScanStep::kStop; });
  // A scan ended by a key comes here too and looks like no hit.
  if (!result.stopped) {
    return std::nullopt;
  }
  return result.line;
}

void ShowHit(ReaderView& view, const Document& document, LineNumber hit, std::string_view text) {
  view.current_line = hit;
  const TextMatcher matcher(text, false, document.encoding());
  if (const std::optional<TextSpan> match = FirstMatchInLine(document, hit, matcher)) {
    ShowColumn(view, ColumnOfByte(document, hit, static_cast<std::int64_t>(match->begin)));
  }
  // Filled last, so that it holds the first_column that ShowColumn has left.
  view.hit = SearchHit{hit, ShortString<80>(text), view.first_column, view.row};
}

void CycleSearchMode(SearchMode& mode) {
  mode = mode >= SearchMode::Up ? SearchMode::Global : static_cast<SearchMode>(NameIndex(mode) + 1);
}

}  // namespace velmorax
