#include "document/scan_progress.h"

#include <algorithm>

#include "platform/string_utils.h"
#include "ui/prompts.h"
#include "ui/windows.h"

namespace velmorax {
namespace {

// Wide enough for every number the scan can show, with a spare column so that writing the
// longest text never scrolls the box.
int ProgressWidth(const ScanRequest& request, LineNumber first) {
  const LineNumber largest = std::max(first, request.limit);
  const int needed =
      static_cast<int>(request.progress_text.size() + WordToText(largest).size()) + 1;
  return std::max(request.box_width, needed);
}

void ShowProgress(Console& console, std::string_view text, LineNumber n) {
  console.ClearWindow();
  console.Write(text);
  console.Write(WordToText(n).view());
}

}  // namespace

ScanResult ScanLinesWithProgress(UiKit& ui, const Document& document, const ScanRequest& request,
                                 const LineTest& test) {
  Console& console = ui.console;
  const bool forward = request.direction == ScanDirection::kForward;
  // Backward scans from beyond the document begin where its lines end.
  const LineNumber first =
      forward ? request.first : std::min(request.first, document.line_count() + 1);
  auto in_range = [&](LineNumber n) { return forward ? n < request.limit : n > request.limit; };

  SavedWindow box;
  OpenPromptBox(ui, ProgressWidth(request, first), 1, box);
  ScanResult result;
  LineScanner lines(document, first, request.direction);
  bool shown = false;
  LineNumber read = 0;
  std::string_view text;
  for (LineNumber n = first; in_range(n); n = forward ? n + 1 : n - 1) {
    // The text changes only when the screen is about to be shown.
    if (!shown || console.PresentDue()) {
      ShowProgress(console, request.progress_text, n);
      shown = true;
    }
    if (console.KeyWaiting()) {
      result.stopped_by_key = true;
      break;
    }
    if (!lines.Next(read, text)) {
      break;
    }
    if (test(n, text) == ScanStep::kStop) {
      result.stopped = true;
      result.line = n;
      break;
    }
  }
  ClosePromptBox(ui, box);
  if (console.KeyWaiting()) {
    console.ReadKey();
  }
  return result;
}

}  // namespace velmorax
