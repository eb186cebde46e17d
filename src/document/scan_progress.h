#pragma once

#include <functional>
#include <string_view>

#include "document/block_scan.h"
#include "document/line_access.h"
#include "document/line_number.h"
#include "document/line_scan.h"
#include "document/text_matcher.h"
#include "platform/work_control.h"

namespace velmorax {

// What a scan's test says after one line.
enum class ScanStep { kContinue, kStop };

// The test of a scan, given the number of a line and its row exactly as FetchRow gives it.
using LineTest = std::function<ScanStep(LineNumber n, std::string_view text)>;
// The test of a search's hits, given the number of a line that holds the text.
using HitTest = std::function<ScanStep(LineNumber n)>;

struct ScanRequest {
  LineNumber first = kFirstLine;  // the first line examined
  // The scan stops before this line: forward while n < limit, backward while n > limit.
  LineNumber limit = kNoLine;
  ScanDirection direction = ScanDirection::kForward;
  // Text width of the progress box; widened when the line numbers would not fit.
  int box_width = 22;
  // What the box says before the number of the line about to be examined.
  std::string_view progress_text = "Searching line ";
  // Threads that search the document at once (HitScanShape): for a search that stops at its
  // first hit, since each hit ends the threads' work.
  unsigned threads = 1;
};

struct ScanResult {
  bool stopped = false;         // the test answered kStop ...
  LineNumber line = kNoLine;    // ... at this line
  bool stopped_by_key = false;  // a key ended the scan
};

// Runs test over the lines of request, one after another, as long work of work: its progress
// box shows the request's progress text and the line about to be examined, and work is asked
// before every line whether to stop. A key typed ahead of the scan's end is dropped. Lines past
// the end of the document (after line line_count + 1) read as empty and are not offered to test.
ScanResult ScanLinesWithProgress(WorkControl& work, const Document& document,
                                 const ScanRequest& request, const LineTest& test);

// The same scan, offering found only the lines that hold the matcher's text anywhere in them
// (HitScanner). The document is read in large blocks where its index fits it, and work is asked
// before each block, each line offered and, while threads search, every HitScanner::kStepTime.
ScanResult FindLinesWithProgress(WorkControl& work, const Document& document,
                                 const ScanRequest& request, const TextMatcher& matcher,
                                 const HitTest& found);

}  // namespace velmorax
