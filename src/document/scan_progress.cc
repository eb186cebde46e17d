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

// The lines of a request one after another, each offered to the test.
class EveryLine {
 public:
  EveryLine(const Document& document, const ScanRequest& request, LineNumber first)
      : lines_(document, first, request.direction),
        forward_(request.direction == ScanDirection::kForward),
        limit_(request.limit),
        next_(first) {}

  bool Finished() const { return forward_ ? next_ >= limit_ : next_ <= limit_; }
  LineNumber Reached() const { return next_; }
  HitStep Next(LineNumber& n) {
    LineNumber read = 0;
    if (!lines_.Next(read, text_)) {
      return HitStep::kDone;
    }
    n = next_;
    next_ = forward_ ? next_ + 1 : next_ - 1;
    return HitStep::kFound;
  }
  // The row of the line Next gave.
  std::string_view text() const { return text_; }

 private:
  LineScanner lines_;
  std::string_view text_;
  const bool forward_;
  const LineNumber limit_;
  LineNumber next_;
};

// Backward scans from beyond the document begin where its lines end.
LineNumber FirstLine(const Document& document, const ScanRequest& request) {
  return request.direction == ScanDirection::kForward
             ? request.first
             : std::min(request.first, document.line_count() + 1);
}

// The loop every scan shares: the progress box, the keyboard tested before each step, the lines
// that the source offers handed to the test (ScanStep test(LineNumber)).
template <typename Source, typename Test>
ScanResult ScanWithProgress(UiKit& ui, const ScanRequest& request, LineNumber first, Source& source,
                            const Test& test) {
  Console& console = ui.console;
  SavedWindow box;
  OpenPromptBox(ui, ProgressWidth(request, first), 1, box);
  ScanResult result;
  bool shown = false;
  LineNumber n = 0;
  while (!source.Finished()) {
    // The text changes only when the screen is about to be shown.
    if (!shown || console.PresentDue()) {
      ShowProgress(console, request.progress_text, source.Reached());
      shown = true;
    }
    // A key stops the scan; a resize or the mouse does not.
    if (console.KeyWaiting() && console.ReadEvent().is_key()) {
      result.stopped_by_key = true;
      break;
    }
    const HitStep step = source.Next(n);
    if (step == HitStep::kDone) {
      break;
    }
    if (step == HitStep::kFound && test(n) == ScanStep::kStop) {
      result.stopped = true;
      result.line = n;
      break;
    }
  }
  ClosePromptBox(ui, box);
  if (console.KeyWaiting()) {
    console.ReadEvent();
  }
  return result;
}

}  // namespace

ScanResult ScanLinesWithProgress(UiKit& ui, const Document& document, const ScanRequest& request,
                                 const LineTest& test) {
  const LineNumber first = FirstLine(document, request);
  EveryLine lines(document, request, first);
  return ScanWithProgress(ui, request, first, lines,
                          [&](LineNumber n) { return test(n, lines.text()); });
}

ScanResult FindLinesWithProgress(UiKit& ui, const Document& document, const ScanRequest& request,
                                 const TextMatcher& matcher, const HitTest& found) {
  const LineNumber first = FirstLine(document, request);
  HitScanner hits(document, first, request.limit, request.direction, matcher,
                  {.threads = request.threads});
  return ScanWithProgress(ui, request, first, hits, found);
}

}  // namespace velmorax
