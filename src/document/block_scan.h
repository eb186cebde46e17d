#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/line_access.h"
#include "document/line_number.h"
#include "document/line_scan.h"
#include "document/text_matcher.h"

namespace velmorax {

// What one step of a scan came to.
enum class HitStep {
  kPassed,  // a stretch of the document with no line to offer
  kFound,   // a line that holds the text
  kDone,    // the end of the range
};

// How a HitScanner divides its work. Tests make the pieces tiny, so that texts and lines fall
// across every boundary.
struct HitScanShape {
  // Bytes of the document read at once.
  std::size_t block_size = std::size_t{128} << 10;
  // Threads that search slices of the range at once; 0 for UsefulReadThreads(), 1 to search on
  // the calling thread alone.
  unsigned threads = 1;
  // Bytes of places that one thread searches as one piece.
  std::size_t slice_size = std::size_t{1} << 20;
  // Bytes the scan goes on before Reached looks its line up again.
  std::size_t reached_stride = std::size_t{8} << 20;
};

// Finds the lines of a range that hold a text, reading the document in large blocks and mapping
// each place where the text occurs to its line through the index, so that lines without it cost
// no more than their bytes. A line holds the text when the matcher has an occurrence anywhere in
// it (MatchAt), never across its end; in an overstruck document a line with a backspace holds it
// when its plain text does. Where the index no longer fits the document (a record
// that does not begin a line, a document shorter than its index), the rest of the range is
// examined line by line, from the line after the last found.
//
// With more than one thread, each search for the next hit divides the rest of the range into
// slices that the threads take in scan order; the hit of the earliest slice that has one is the
// one a single thread would find, and the threads on later slices give up as soon as one is
// found. Next then returns at least every kStepTime while the threads search, Reached naming
// the line that every slice before it has passed.
class HitScanner {
 public:
  // The longest that Next waits for threads that search.
  static constexpr std::chrono::milliseconds kStepTime{10};

  // Forward, the lines from first up to the one before limit; backward, from first down to the
  // one after limit. Past the document's lines, forward finds nothing and backward begins at
  // line_count + 1.
  HitScanner(const Document& document, LineNumber first, LineNumber limit, ScanDirection direction,
             const TextMatcher& matcher, const HitScanShape& shape = {});
  // Stops the threads that search, if any.
  ~HitScanner();
  HitScanner(const HitScanner&) = delete;
  HitScanner& operator=(const HitScanner&) = delete;

  // Reads at most one block, or waits at most kStepTime for the threads: on to the next line that
  // holds the text (its number), or as far as the block or the threads have come.
  HitStep Next(LineNumber& n);
  // Whether the whole range has been examined.
  bool Finished() const;
  // The line that the scan has come to.
  LineNumber Reached();
  // Whether it has gone over to examining line by line.
  bool by_lines() const { return lines_.has_value(); }

 private:
  class Slices;

  HitStep NextForward(LineNumber& n);
  HitStep NextBackward(LineNumber& n);
  HitStep NextByLines(LineNumber& n);
  // The next hit found by threads over slices of the places still to be looked at.
  HitStep NextInSlices(LineNumber& n);
  // Goes on line by line; the step that doing so is.
  HitStep ByLines();
  // Looks only at the lines that begin among the places [from, to) of the range, from the end
  // the scan begins at; false when the index cannot say where they are.
  bool Confine(std::int64_t from, std::int64_t to);
  // The first offset at or after offset where a line of the range begins; -1 when unreadable.
  std::int64_t NextLineStart(std::int64_t offset);
  // Reads the block whose places are [from, to), with the bytes around them that the lines
  // beginning there need; false when the document does not have them.
  bool ReadBlock(std::int64_t from, std::int64_t to);
  // The line of [lo_, hi_] in which the byte at offset lies; 0 when the index cannot say.
  LineNumber LineAt(std::int64_t offset);
  // The offset at which line n begins, and the one after its line end; -1 when unreadable.
  std::int64_t StartOf(LineNumber n);
  std::int64_t EndOf(LineNumber n);
  // Record r of the index; -1 when unreadable.
  std::int64_t Record(std::int64_t r);
  // Whether offset follows a line end, or is 0.
  bool BeginsLine(std::int64_t offset);
  // The occurrence at the block's place at, if it stands as one.
  bool MatchesAt(std::size_t at) const;
  // In an overstruck document, the first (forward) or last (backward) backspace of the block's
  // places [from, to); npos when none.
  std::size_t OverstruckPlace(std::size_t from, std::size_t to) const;
  // Looks at the line that holds the block's place at as its plain text and moves the scan
  // past it: kFound with the line in n when it holds the text, the step of going over to lines
  // when the index cannot say, nullopt when it does not hold the text.
  std::optional<HitStep> ExamineOverstruckLine(std::size_t at, LineNumber& n);

  const Document& document_;
  const TextMatcher& matcher_;
  const bool forward_;
  const std::size_t block_size_;
  const std::size_t slice_size_;
  const std::int64_t reached_stride_;
  unsigned threads_;   // 1 once the threads have met what only the line-by-line scan can take
  LineNumber lo_ = kFirstLine;  // the range of lines, lo_ > hi_ when empty
  LineNumber hi_ = kNoLine;
  std::int64_t size_ = -1;  // the document's, as the scan began
  std::int64_t start_ = 0;  // the range's bytes: where lo_ begins and hi_ ends
  std::int64_t end_ = 0;
  // Forward, the first place still to be looked at; backward, the end of the places still to
  // be looked at.
  std::int64_t pos_ = 0;
  // The line after (forward) or before (backward) the last one found.
  LineNumber resume_ = kNoLine;
  // What Reached last answered, at which place; -1 before it has.
  LineNumber reached_ = kNoLine;
  std::int64_t reached_at_ = -1;

  std::unique_ptr<char[]> block_;
  std::int64_t block_start_ = 0;  // the document offset of block_[0]
  std::size_t block_bytes_ = 0;
  bool block_at_end_ = false;     // the block reaches the document's end
  std::int64_t owned_start_ = 0;  // the places that the block in hand is for
  std::int64_t owned_end_ = 0;

  std::unique_ptr<char[]> window_;  // records of the index
  std::int64_t window_first_ = 0;   // the record index of window_[0]
  std::int64_t window_count_ = 0;

  std::optional<LineScanner> lines_;
  LineNumber next_line_ = kNoLine;  // by lines: the line the scanner gives next

  // A scanner for each thread, and the threads, made for the first search over slices.
  std::vector<std::unique_ptr<HitScanner>> crew_;
  std::unique_ptr<Slices> slices_;
  bool searching_ = false;  // the threads are searching for the next hit
};

// Where the matcher first occurs in line n, in bytes from the line's start, among the places
// before end; read a block at a time, so that a long line costs the bytes up to the occurrence.
// In an overstruck document a line with a backspace is searched as its plain text (its first
// MiB), the occurrence given as the bytes that show it.
std::optional<TextSpan> FirstMatchInLine(const Document& document, LineNumber n,
                                         const TextMatcher& matcher, std::int64_t end = INT64_MAX);

}  // namespace velmorax
