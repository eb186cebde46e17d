#include "document/scan_progress.h"

#include <algorithm>

#include "platform/screen.h"
#include "platform/string_utils.h"

namespace velmorax {
namespace {

// Wide enough for every number the scan can show, with a spare column so that writing the
// longest text never scrolls the box.
int ProgressWidth(const ScanRequest& request, LineNumber first) {
  const LineNumber largest = std::max(first, request.limit);
  const int needed =
      static_cast<int>(request.progress_text.size() + WordToText(largest.value()).size()) + 1;
  return std::max(request.box_width, needed);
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
    LineNumber read = kNoLine;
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
             : std::min(request.first, LastLine(document.line_count()) + 1);
}

// The loop every scan shares: the progress box, the stop test before each step, the lines that
// the source offers handed to the test (ScanStep test(LineNumber)).
template <typename Source, typename Test>
ScanResult ScanWithProgress(WorkControl& work, const ScanRequest& request, LineNumber first,
                            Source& source, const Test& test) {
  work.Begin({TextColumns(request.progress_text, false), ProgressWidth(request, first), true});
  ScanResult result;
  LineNumber n = kNoLine;
  while (!source.Finished()) {
    if (work.ShouldStop(source.Reached().value())) {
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
  work.End(true);
  return result;
}

}  // namespace

ScanResult ScanLinesWithProgress(WorkControl& work, const Document& document,
                                 const ScanRequest& request, const LineTest& test) {
  const LineNumber first = FirstLine(document, request);
  EveryLine lines(document, request, first);
  return ScanWithProgress(work, request, first, lines,
                          [&](LineNumber n) { return test(n, lines.text()); });
}

ScanResult FindLinesWithProgress(WorkControl& work, const Document& document,
                                 const ScanRequest& request, const TextMatcher& matcher,
                                 const HitTest& found) {
  const LineNumber first = FirstLine(document, request);
  HitScanner hits(document, first, request.limit, request.direction, matcher,
                  {.threads = request.threads});
  return ScanWithProgress(work, request, first, hits, found);
}

}  // namespace velmorax
