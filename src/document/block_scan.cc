#include "document/block_scan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "document/index_build.h"
#include "document/index_record.h"
#include "document/line_index.h"
#include "platform/files.h"

namespace velmorax {
namespace {

constexpr std::size_t kNowhere = std::string_view::npos;
// Bytes read on both sides of a block's places: the rest of a text that begins at its last
// place, and the bytes before its first that tell a line's start and a character's.
constexpr std::int64_t kMargin = 4 * kSearchTextLength;
// A line searched on its own is read this much at a time.
constexpr std::size_t kLineBlock = std::size_t{64} << 10;
// A block of a thread that searches slices: as fast as larger ones once every core copies, and
// a quarter of their memory.
constexpr std::size_t kThreadBlockSize = std::size_t{32} << 10;
// Records of the index read at once when a place is mapped to its line.
constexpr std::int64_t kWindowRecords = 16 * 1024;
// Of an overstruck line this much is searched, as its plain text.
constexpr std::size_t kOverstruckLine = std::size_t{1} << 20;

// Where the matcher first occurs in the plain text of an overstruck line (AppendPlainText), as
// bytes of the line.
std::optional<TextSpan> PlainMatchIn(std::string_view line, const TextMatcher& matcher) {
  std::string plain;
  std::vector<std::size_t> starts;
  AppendPlainText(line, plain, &starts);
  const std::optional<TextSpan> match = matcher.MatchIn(plain);
  if (!match) {
    return std::nullopt;
  }
  return TextSpan{starts[match->begin], starts[match->end]};
}

}  // namespace

// Threads, each with a scanner of its own, that search for the next hit over slices of the
// places [from, to), taking the slices in scan order: slice i is the i-th forward from from, or
// backward from to. The threads wait between searches, so that a scan whose test goes on past a
// hit starts them once.
class HitScanner::Slices {
 public:
  enum class State {
    kSearching,
    kHit,      // in slice best_: hit_line_, hit_pos_
    kNone,     // in no slice
    kByLines,  // a thread met what only the line-by-line scan can take
  };

  Slices(std::vector<std::unique_ptr<HitScanner>>& crew, bool forward, std::size_t slice_size)
      : forward_(forward), slice_size_(static_cast<std::int64_t>(slice_size)) {
    try {
      for (const std::unique_ptr<HitScanner>& scanner : crew) {
        threads_.push_back(StartQuietThread([this, &scanner] { Serve(*scanner); }));
      }
    } catch (const std::system_error&) {
      // The threads started share the slices.
    }
  }

  ~Slices() {
    {
      const std::lock_guard lock(mutex_);
      quit_ = true;
      stop_.store(true, std::memory_order_relaxed);
    }
    work_.notify_all();
    threads_.clear();  // joins them
  }

  Slices(const Slices&) = delete;
  Slices& operator=(const Slices&) = delete;

  // Starts the search of [from, to), once the threads have left the one before.
  void Start(std::int64_t from, std::int64_t to) {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return busy_ == 0; });
    from_ = from;
    to_ = to;
    count_ = static_cast<std::size_t>((to - from + slice_size_ - 1) / slice_size_);
    next_.store(0, std::memory_order_relaxed);
    best_.store(count_, std::memory_order_relaxed);
    stop_.store(false, std::memory_order_relaxed);
    done_.assign(count_, false);
    passed_ = 0;
    // Without threads the scan goes on on the calling thread.
    state_ = threads_.empty() ? State::kByLines : State::kSearching;
    ++search_;
    work_.notify_all();
  }

  // Waits at most timeout for the search to end; how it stands.
  State Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    ended_.wait_for(lock, timeout, [this] { return state_ != State::kSearching; });
    return state_;
  }

  LineNumber hit_line() const { return hit_line_; }
  std::int64_t hit_pos() const { return hit_pos_; }

  // Forward, the places before it have all been looked at; backward, those from it on.
  std::int64_t Passed() {
    const std::lock_guard lock(mutex_);
    const std::int64_t slices = static_cast<std::int64_t>(passed_) * slice_size_;
    return forward_ ? std::min(to_, from_ + slices) : std::max(from_, to_ - slices);
  }

 private:
  // One thread's life: each search in turn, until the scanner goes.
  void Serve(HitScanner& scanner) {
    std::uint64_t served = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return quit_ || search_ != served; });
      if (quit_) {
        return;
      }
      served = search_;
      ++busy_;
      lock.unlock();
      Search(scanner);
      lock.lock();
      if (--busy_ == 0) {
        idle_.notify_all();
      }
    }
  }

  void Search(HitScanner& scanner) {
    for (std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
         i < best_.load(std::memory_order_relaxed);
         i = next_.fetch_add(1, std::memory_order_relaxed)) {
      const std::int64_t near = static_cast<std::int64_t>(i) * slice_size_;
      const std::int64_t far = std::min(near + slice_size_, to_ - from_);
      const bool confined =
          scanner.Confine(forward_ ? from_ + near : to_ - far, forward_ ? from_ + far : to_ - near);
      LineNumber n = kNoLine;
      HitStep step = HitStep::kPassed;
      while (confined && step == HitStep::kPassed && !scanner.by_lines()) {
        // A slice after one with a hit can hold no nearer one.
        if (stop_.load(std::memory_order_relaxed) || best_.load(std::memory_order_relaxed) < i) {
          return;
        }
        step = scanner.Next(n);
      }
      const std::lock_guard lock(mutex_);
      if (!confined || scanner.by_lines()) {
        End(State::kByLines);
        return;
      }
      if (step == HitStep::kFound && i < best_.load(std::memory_order_relaxed)) {
        best_.store(i, std::memory_order_relaxed);
        hit_line_ = n;
        hit_pos_ = scanner.pos_;
      }
      done_[i] = true;
      while (passed_ < count_ && done_[passed_]) {
        ++passed_;
      }
      if (passed_ > best_.load(std::memory_order_relaxed)) {
        End(State::kHit);
      } else if (passed_ == count_) {
        End(State::kNone);
      }
    }
  }

  // With mutex_ held.
  void End(State state) {
    if (state_ == State::kSearching) {
      state_ = state;
      stop_.store(true, std::memory_order_relaxed);
      ended_.notify_all();
    }
  }

  const bool forward_;
  const std::int64_t slice_size_;
  std::atomic<std::size_t> next_{0};  // the next slice a thread takes
  std::atomic<std::size_t> best_{0};  // the earliest slice with a hit so far; count_ for none
  std::atomic<bool> stop_{false};     // the threads leave the search
  std::mutex mutex_;                  // guards what follows, and the search's bounds
  std::condition_variable work_;      // a search to serve, or quit_
  std::condition_variable idle_;      // no thread in a search
  std::condition_variable ended_;     // the search has come to its end
  std::int64_t from_ = 0;
  std::int64_t to_ = 0;
  std::size_t count_ = 0;     // the search's slices
  std::uint64_t search_ = 0;  // the number of searches started
  unsigned busy_ = 0;         // threads in a search
  bool quit_ = false;
  State state_ = State::kNone;
  std::vector<bool> done_;  // the slices looked at
  std::size_t passed_ = 0;  // the slices before it are all done
  LineNumber hit_line_ = kNoLine;
  std::int64_t hit_pos_ = 0;           // the scan's place after the hit
  std::vector<std::jthread> threads_;  // last: joined first
};

HitScanner::HitScanner(const Document& document, LineNumber first, LineNumber limit,
                       ScanDirection direction, const TextMatcher& matcher,
                       const HitScanShape& shape)
    : document_(document),
      matcher_(matcher),
      forward_(direction == ScanDirection::kForward),
      block_size_(std::max<std::size_t>(shape.block_size, 1)),
      slice_size_(std::max<std::size_t>(shape.slice_size, 1)),
      reached_stride_(static_cast<std::int64_t>(shape.reached_stride)),
      threads_(shape.threads == 0 ? UsefulReadThreads() : shape.threads),
      block_(new char[block_size_ + 2 * kMargin]),
      window_(new char[kWindowRecords * kRecordSize]) {
  const std::int64_t last = std::int64_t{document.line_count()} + 1;
  const std::int64_t lo = forward_ ? first.value() : std::int64_t{limit.value()} + 1;
  const std::int64_t hi =
      forward_ ? std::int64_t{limit.value()} - 1 : std::min<std::int64_t>(first.value(), last);
  if (lo >= 1 && lo <= std::min(hi, last)) {
    lo_ = LineNumber{static_cast<std::uint32_t>(lo)};
    hi_ = LineNumber{static_cast<std::uint32_t>(std::min(hi, last))};
  }
  resume_ = forward_ ? lo_ : hi_;
  if (lo_ > hi_) {
    return;  // nothing to examine: start_ == end_
  }
  struct stat st {};
  size_ = fstat(document.document_fd(), &st) == 0 ? st.st_size : -1;
  const bool fits = matcher.longest() > 0 && size_ >= 0 &&
                    IndexFitsDocument(document.document_fd(), document.index_fd());
  start_ = fits ? StartOf(lo_) : -1;
  end_ = fits ? EndOf(hi_) : -1;
  if (start_ < 0 || end_ < start_ || end_ > size_) {
    start_ = end_ = 0;
    ByLines();
    return;
  }
  pos_ = forward_ ? start_ : end_;
  owned_start_ = owned_end_ = pos_;
}

HitScanner::~HitScanner() = default;

bool HitScanner::Finished() const {
  if (lines_) {
    return forward_ ? next_line_ > hi_ : next_line_ < lo_;
  }
  return forward_ ? pos_ >= end_ : pos_ <= start_;
}

HitStep HitScanner::Next(LineNumber& n) {
  if (lines_) {
    return NextByLines(n);
  }
  // Threads for what is more than one slice.
  if (searching_ || (threads_ > 1 && (forward_ ? end_ - pos_ : pos_ - start_) >
                                         static_cast<std::int64_t>(slice_size_))) {
    return NextInSlices(n);
  }
  return forward_ ? NextForward(n) : NextBackward(n);
}

LineNumber HitScanner::Reached() {
  if (lines_) {
    return next_line_;
  }
  if (lo_ > hi_ || Finished()) {
    return forward_ ? hi_ : lo_;
  }
  const std::int64_t passed = searching_ ? slices_->Passed() : pos_;
  // Asked before every block: the line is looked up again once the scan has gone a stride on,
  // which a progress box shown every few milliseconds cannot tell apart.
  if (reached_at_ < 0 || std::abs(passed - reached_at_) >= reached_stride_) {
    const LineNumber n = LineAt(forward_ ? passed : passed - 1);
    reached_ = n != kNoLine ? n : resume_;
    reached_at_ = passed;
  }
  return reached_;
}

HitStep HitScanner::NextInSlices(LineNumber& n) {
  if (!slices_) {
    const HitScanShape alone{.block_size = std::min(block_size_, kThreadBlockSize)};
    while (crew_.size() < threads_) {
      crew_.push_back(
          forward_ ? std::make_unique<HitScanner>(document_, lo_, hi_ + 1, ScanDirection::kForward,
                                                  matcher_, alone)
                   : std::make_unique<HitScanner>(document_, hi_, lo_ - 1, ScanDirection::kBackward,
                                                  matcher_, alone));
    }
    slices_ = std::make_unique<Slices>(crew_, forward_, slice_size_);
  }
  if (!searching_) {
    slices_->Start(forward_ ? pos_ : start_, forward_ ? end_ : pos_);
    searching_ = true;
  }
  const Slices::State state = slices_->Wait(kStepTime);
  switch (state) {
    case Slices::State::kSearching:
      return HitStep::kPassed;
    case Slices::State::kHit:
      n = slices_->hit_line();
      pos_ = slices_->hit_pos();
      resume_ = forward_ ? n + 1 : n - 1;
      break;
    case Slices::State::kNone:
      pos_ = forward_ ? end_ : start_;
      break;
    case Slices::State::kByLines:
      // The same scan on this thread meets it too, unless a hit comes first.
      threads_ = 1;
      break;
  }
  searching_ = false;
  return state == Slices::State::kHit    ? HitStep::kFound
         : state == Slices::State::kNone ? HitStep::kDone
                                         : HitStep::kPassed;
}

HitStep HitScanner::NextForward(LineNumber& n) {
  const std::size_t length = matcher_.longest();
  bool read = false;
  while (pos_ < end_) {
    if (pos_ < owned_start_ || pos_ >= owned_end_) {
      if (read) {
        return HitStep::kPassed;
      }
      if (!ReadBlock(pos_, std::min(pos_ + static_cast<std::int64_t>(block_size_), end_))) {
        return ByLines();
      }
      read = true;
    }
    // The places of the block, and the bytes of a text that begins at the last of them.
    const auto places = static_cast<std::size_t>(owned_end_ - block_start_);
    const std::string_view bytes(block_.get(), std::min(block_bytes_, places + length - 1));
    const auto from = static_cast<std::size_t>(pos_ - block_start_);
    const std::size_t at = matcher_.FindIn(bytes, from, places);
    // An overstruck line before the place found is looked at as its plain text.
    const std::size_t struck = OverstruckPlace(from, at == kNowhere ? places : at);
    if (struck != kNowhere) {
      if (const std::optional<HitStep> step = ExamineOverstruckLine(struck, n)) {
        return *step;
      }
      continue;
    }
    if (at == kNowhere) {
      pos_ = owned_end_;
      continue;
    }
    const std::int64_t place = block_start_ + static_cast<std::int64_t>(at);
    if (!MatchesAt(at)) {
      pos_ = place + 1;
      continue;
    }
    const LineNumber line = LineAt(place);
    const std::int64_t start = line == kNoLine ? -1 : StartOf(line);
    const std::int64_t next = line == kNoLine ? -1 : EndOf(line);
    if (start < 0 || start > place || next <= place || !BeginsLine(start)) {
      return ByLines();
    }
    pos_ = next;
    n = line;
    resume_ = line + 1;
    return HitStep::kFound;
  }
  return HitStep::kDone;
}

HitStep HitScanner::NextBackward(LineNumber& n) {
  const std::size_t length = matcher_.longest();
  bool read = false;
  while (pos_ > start_) {
    if (pos_ <= owned_start_ || pos_ > owned_end_) {
      if (read) {
        return HitStep::kPassed;
      }
      if (!ReadBlock(std::max(start_, pos_ - static_cast<std::int64_t>(block_size_)), pos_)) {
        return ByLines();
      }
      read = true;
    }
    const auto before = static_cast<std::size_t>(pos_ - block_start_);
    const std::string_view bytes(block_.get(), std::min(block_bytes_, before + length - 1));
    std::size_t at = matcher_.FindLastIn(bytes, before);
    if (at != kNowhere && block_start_ + static_cast<std::int64_t>(at) < owned_start_) {
      at = kNowhere;
    }
    // An overstruck line after the place found is looked at as its plain text.
    const auto first = static_cast<std::size_t>(owned_start_ - block_start_);
    const std::size_t struck = OverstruckPlace(at == kNowhere ? first : at + 1, before);
    if (struck != kNowhere) {
      if (const std::optional<HitStep> step = ExamineOverstruckLine(struck, n)) {
        return *step;
      }
      continue;
    }
    if (at == kNowhere) {
      pos_ = owned_start_;
      continue;
    }
    const std::int64_t place = block_start_ + static_cast<std::int64_t>(at);
    if (!MatchesAt(at)) {
      pos_ = place;
      continue;
    }
    const LineNumber line = LineAt(place);
    const std::int64_t start = line == kNoLine ? -1 : StartOf(line);
    if (start < 0 || start > place || !BeginsLine(start)) {
      return ByLines();
    }
    pos_ = start;
    n = line;
    resume_ = line - 1;
    return HitStep::kFound;
  }
  return HitStep::kDone;
}

HitStep HitScanner::NextByLines(LineNumber& n) {
  LineNumber read = kNoLine;
  std::string_view text;
  if (Finished() || !lines_->Next(read, text)) {
    next_line_ = forward_ ? hi_ + 1 : lo_ - 1;
    return HitStep::kDone;
  }
  n = next_line_;
  next_line_ = forward_ ? next_line_ + 1 : next_line_ - 1;
  // The row holds most hits; a text that is not in it may still be further on in the line.
  const bool found = matcher_.FoundIn(text) ||
                     (matcher_.longest() > 0 && FirstMatchInLine(document_, n, matcher_));
  return found ? HitStep::kFound : HitStep::kPassed;
}

HitStep HitScanner::ByLines() {
  // resume_ moves only when a line is found, so lines passed since then are examined again. That
  // repeats no result, as none of them was offered.
  next_line_ = resume_;
  lines_.emplace(document_, resume_, forward_ ? ScanDirection::kForward : ScanDirection::kBackward);
  return HitStep::kPassed;
}

bool HitScanner::Confine(std::int64_t from, std::int64_t to) {
  // A line belongs to the slice it begins in, and is looked at whole, from where a scan of the
  // range would meet it: what a line holds is then told as it is on a single thread.
  start_ = NextLineStart(from);
  end_ = NextLineStart(to);
  pos_ = forward_ ? start_ : end_;
  owned_start_ = owned_end_ = pos_;
  return start_ >= 0 && end_ >= start_;
}

std::int64_t HitScanner::NextLineStart(std::int64_t offset) {
  const LineNumber n = LineAt(offset);
  const std::int64_t start = n == kNoLine ? -1 : StartOf(n);
  return start == offset || start < 0 ? start : EndOf(n);
}

bool HitScanner::ReadBlock(std::int64_t from, std::int64_t to) {
  block_start_ = std::max<std::int64_t>(0, from - kMargin);
  const auto wanted = static_cast<std::size_t>(to + kMargin - block_start_);
  // A failed read counts as the end: the range is then not reached, and the lines take over.
  block_bytes_ = static_cast<std::size_t>(std::max<std::int64_t>(
      ReadFullyAt(document_.document_fd(), block_.get(), wanted, block_start_), 0));
  block_at_end_ = block_bytes_ < wanted;
  owned_start_ = from;
  owned_end_ = to;
  return block_start_ + static_cast<std::int64_t>(block_bytes_) >= to;
}

LineNumber HitScanner::LineAt(std::int64_t offset) {
  // The last record of lines lo_..hi_ that is not past offset.
  std::int64_t a = RecordOfLine(lo_);
  std::int64_t b = RecordOfLine(hi_);
  const std::int64_t window_last = window_first_ + window_count_ - 1;
  for (const std::int64_t r : {window_first_, window_last}) {
    if (window_count_ > 0 && r >= a && r <= b) {
      if (Record(r) <= offset) {
        a = r;
      } else {
        b = r - 1;
      }
    }
  }
  while (a < b) {
    if (b - a < kWindowRecords && (a < window_first_ || b > window_last)) {
      const std::int64_t records = std::int64_t{document_.line_count()} + 1;
      window_first_ = forward_ ? a : std::max<std::int64_t>(0, b + 1 - kWindowRecords);
      const std::int64_t count = std::min(kWindowRecords, records - window_first_);
      window_count_ = document_.ReadRecords(window_.get(), window_first_, count) /
                      static_cast<std::int64_t>(kRecordSize);
    }
    const std::int64_t middle = a + (b - a + 1) / 2;
    const std::int64_t record = Record(middle);
    if (record < 0) {
      return kNoLine;
    }
    if (record <= offset) {
      a = middle;
    } else {
      b = middle - 1;
    }
  }
  return a != b || Record(a) > offset ? kNoLine : LineOfRecord(a);
}

std::int64_t HitScanner::StartOf(LineNumber n) { return Record(RecordOfLine(n)); }

std::int64_t HitScanner::EndOf(LineNumber n) {
  if (n <= LastLine(document_.line_count())) {
    return Record(RecordOfLine(n) + 1);
  }
  return size_;
}

std::int64_t HitScanner::Record(std::int64_t r) {
  char bytes[kRecordSize];
  const char* at = bytes;
  if (r >= window_first_ && r < window_first_ + window_count_) {
    at = window_.get() + (r - window_first_) * static_cast<std::int64_t>(kRecordSize);
  } else if (document_.ReadRecords(bytes, r, 1) != std::int64_t{kRecordSize}) {
    return -1;
  }
  return std::max<std::int64_t>(LoadRecord(at), -1);
}

bool HitScanner::BeginsLine(std::int64_t offset) {
  const std::int64_t block_end = block_start_ + static_cast<std::int64_t>(block_bytes_);
  // The comparison with block_start_ is strict because the byte before offset is needed as well.
  // The byte at offset matters too: an LF after a CR continues the same line end.
  if (offset > block_start_ && offset < block_end) {
    return FollowsLineEnd(block_[offset - 1 - block_start_], block_[offset - block_start_]);
  }
  return velmorax::BeginsLine(document_.document_fd(), offset, size_);
}

std::size_t HitScanner::OverstruckPlace(std::size_t from, std::size_t to) const {
  if (!document_.overstruck() || from >= to) {
    return kNowhere;
  }
  const char* base = block_.get();
  const void* found =
      forward_ ? std::memchr(base + from, '\b', to - from) : memrchr(base + from, '\b', to - from);
  return found == nullptr ? kNowhere : static_cast<const char*>(found) - base;
}

std::optional<HitStep> HitScanner::ExamineOverstruckLine(std::size_t at, LineNumber& n) {
  const std::int64_t place = block_start_ + static_cast<std::int64_t>(at);
  const LineNumber line = LineAt(place);
  const std::int64_t start = line == kNoLine ? -1 : StartOf(line);
  const std::int64_t next = line == kNoLine ? -1 : EndOf(line);
  if (start < 0 || start > place || next <= place || !BeginsLine(start)) {
    return ByLines();
  }
  pos_ = forward_ ? next : start;
  if (!FirstMatchInLine(document_, line, matcher_)) {
    return std::nullopt;
  }
  n = line;
  resume_ = forward_ ? line + 1 : line - 1;
  return HitStep::kFound;
}

bool HitScanner::MatchesAt(std::size_t at) const {
  return matcher_.MatchAt({block_.get(), block_bytes_}, at).has_value();
}

std::optional<TextSpan> FirstMatchInLine(const Document& document, LineNumber n,
                                         const TextMatcher& matcher, std::int64_t end) {
  if (matcher.longest() == 0) {
    return std::nullopt;
  }
  LineBytes line(document, n);
  if (document.overstruck()) {
    const std::string_view bytes = line.Read(0, kOverstruckLine);
    if (bytes.find('\b') != std::string_view::npos) {
      const std::optional<TextSpan> match = PlainMatchIn(bytes, matcher);
      return match && static_cast<std::int64_t>(match->begin) < end ? match : std::nullopt;
    }
  }
  // Each read holds three bytes before its places, for the start of a character, and the rest of
  // a text that begins at its last place.
  constexpr std::int64_t kBefore = 3;
  const auto after = static_cast<std::int64_t>(matcher.longest()) - 1;
  for (std::int64_t pos = 0; pos < end;) {
    const std::int64_t from = std::max<std::int64_t>(0, pos - kBefore);
    const std::size_t wanted =
        static_cast<std::size_t>(pos - from) + kLineBlock + static_cast<std::size_t>(after);
    const std::string_view bytes = line.Read(from, wanted);
    const auto first = static_cast<std::size_t>(pos - from);
    const std::int64_t read = bytes.size() < wanted ? static_cast<std::int64_t>(bytes.size())
                                                    : static_cast<std::int64_t>(first + kLineBlock);
    const auto places = static_cast<std::size_t>(std::min(read, end - from));
    for (std::size_t at = matcher.FindIn(bytes, first, places); at != kNowhere;
         at = matcher.FindIn(bytes, at + 1, places)) {
      if (const std::optional<TextSpan> match = matcher.MatchAt(bytes, at)) {
        const auto base = static_cast<std::size_t>(from);
        return TextSpan{match->begin + base, match->end + base};
      }
    }
    if (bytes.size() < wanted) {
      break;
    }
    pos = from + static_cast<std::int64_t>(places);
  }
  return std::nullopt;
}

}  // namespace velmorax
