#include "annotations/anchors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "document/companion_store.h"
#include "document/index_record.h"
#include "platform/descriptor.h"
#include "platform/hash.h"
#include "platform/threads.h"

namespace velmorax {
namespace {

// A line is known by its length and at most this many of its first bytes, so that a line of a
// gigabyte costs no more to anchor than a short one.
constexpr std::int64_t kHashedBytes = 4096;

// The bytes of a line's end at the close of its span (the line's bytes with its end): a CR LF, a
// CR or an LF, or none for an unterminated last line.
std::int64_t LineEndBytes(std::string_view close) {
  if (close.ends_with("\r\n")) {
    return 2;
  }
  return !close.empty() && (close.back() == '\r' || close.back() == '\n') ? 1 : 0;
}

// The hash of a line of text_length bytes whose first bytes (at least kHashedBytes of them, or
// all) head holds.
std::uint64_t LineHash(std::string_view head, std::int64_t text_length) {
  const std::uint64_t hash =
      HashBytes(head.substr(0, static_cast<std::size_t>(std::min(text_length, kHashedBytes))),
                static_cast<std::uint64_t>(text_length));
  return hash == kNoLineHash ? 1 : hash;
}

std::int64_t DocumentSize(const Document& document) {
  struct stat st {};
  return fstat(document.document_fd(), &st) == 0 ? st.st_size : -1;
}

// Where line n begins and where its span ends; false for a line the index cannot give.
bool LineSpan(const Document& document, LineNumber n, std::int64_t size, std::int64_t& start,
              std::int64_t& end) {
  char records[2 * kRecordSize];
  const std::int64_t wanted = n <= document.line_count() ? 2 : 1;
  if (n == 0 || n > std::int64_t{document.line_count()} + 1 ||
      document.ReadRecords(records, std::int64_t{n} - 1, wanted) !=
          wanted * std::int64_t{kRecordSize}) {
    return false;
  }
  start = LoadRecord(records);
  end = wanted == 2 ? LoadRecord(records + kRecordSize) : size;
  return start >= 0 && start <= end && end <= size;
}

std::uint64_t LineHashOf(const Document& document, LineNumber n, std::int64_t size) {
  std::int64_t start = 0;
  std::int64_t end = 0;
  if (!LineSpan(document, n, size, start, end)) {
    return kNoLineHash;
  }
  const std::int64_t span = end - start;
  std::string head(static_cast<std::size_t>(std::min(span, kHashedBytes + 2)), '\0');
  if (ReadFullyAt(document.document_fd(), head.data(), head.size(), start) !=
      static_cast<std::int64_t>(head.size())) {
    return kNoLineHash;
  }
  std::string close = head.substr(head.size() - std::min<std::size_t>(head.size(), 2));
  if (span > kHashedBytes + 2) {
    close.assign(2, '\0');
    if (ReadFullyAt(document.document_fd(), close.data(), 2, end - 2) != 2) {
      return kNoLineHash;
    }
  }
  return LineHash(head, span - LineEndBytes(close));
}

// The number that the anchor of a line scores against its neighbours in the document.
int Score(const LineAnchor& anchor, const std::array<std::uint64_t, 4>& neighbours) {
  int score = 0;
  for (std::size_t i = 0; i < neighbours.size(); ++i) {
    score += anchor.neighbours[i] == neighbours[i] ? 1 : 0;
  }
  return score;
}

// Reads the document forward once, handing out the hash of each line with its number.
class LineHashPass {
 public:
  static constexpr std::int64_t kBlockSize = std::int64_t{256} << 10;
  static constexpr std::int64_t kRecordChunk = std::int64_t{64} << 10;

  LineHashPass(const Document& document, std::int64_t size)
      : document_(document),
        size_(size),
        block_(new char[kBlockSize]),
        records_(new char[kRecordChunk * kRecordSize]) {}

  // The hash of line n (1, 2, ... in turn); false on a failed read.
  bool Next(LineNumber n, std::uint64_t& hash) {
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (!Record(std::int64_t{n} - 1, start) ||
        !(n <= document_.line_count() ? Record(n, end) : (end = size_, true))) {
      return false;
    }
    if (start < 0 || end < start || end > size_) {
      hash = kNoLineHash;  // a damaged index: a line no anchor can match
      return true;
    }
    const std::int64_t span = end - start;
    const std::int64_t kept = std::min(span, kHashedBytes + 2);
    if ((start < block_start_ || start + kept > block_end_) && !Fill(start)) {
      return false;
    }
    const char* head = block_.get() + (start - block_start_);
    std::string_view close(head + kept - std::min<std::int64_t>(kept, 2),
                           static_cast<std::size_t>(std::min<std::int64_t>(kept, 2)));
    char far_close[2];
    if (span > kept) {
      if (ReadFullyAt(document_.document_fd(), far_close, 2, end - 2) != 2) {
        return false;
      }
      close = {far_close, 2};
    }
    hash = LineHash({head, static_cast<std::size_t>(kept)}, span - LineEndBytes(close));
    return true;
  }

  // Blocks read so far, for the stop test.
  std::int64_t blocks() const { return blocks_; }

 private:
  bool Record(std::int64_t r, std::int64_t& offset) {
    if (r < records_first_ || r >= records_first_ + records_count_) {
      const std::int64_t total = std::int64_t{document_.line_count()} + 1;
      records_first_ = r;
      records_count_ = document_.ReadRecords(records_.get(), r, std::min(kRecordChunk, total - r)) /
                       std::int64_t{kRecordSize};
      if (r >= records_first_ + records_count_) {
        return false;
      }
    }
    offset = LoadRecord(records_.get() + (r - records_first_) * std::int64_t{kRecordSize});
    return true;
  }

  bool Fill(std::int64_t from) {
    const std::int64_t wanted = std::min(kBlockSize, size_ - from);
    const std::int64_t got =
        ReadFullyAt(document_.document_fd(), block_.get(), static_cast<std::size_t>(wanted), from);
    ++blocks_;
    block_start_ = from;
    block_end_ = from + std::max<std::int64_t>(got, 0);
    return got == wanted;
  }

  const Document& document_;
  const std::int64_t size_;
  std::unique_ptr<char[]> block_;
  std::int64_t block_start_ = 0;
  std::int64_t block_end_ = 0;
  std::int64_t blocks_ = 0;
  std::unique_ptr<char[]> records_;
  std::int64_t records_first_ = 0;
  std::int64_t records_count_ = 0;
};

// The best line found so far for an anchor.
struct Candidate {
  LineNumber line = 0;  // 0: none yet
  int score = -1;
  std::int64_t distance = 0;
};

constexpr std::string_view kAnchorsHeader = "VELMORAX ANCHORS 1";
// Far more than 500 chapter stops take; anything larger is not one of ours.
constexpr std::int64_t kLargestAnchorFile = std::int64_t{1} << 20;

bool ParseNumber(std::string_view text, std::int64_t& value, int base = 10) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value, base);
  return error == std::errc() && at == end && !text.empty();
}

bool ParseHash(std::string_view text, std::uint64_t& value) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value, 16);
  return error == std::errc() && at == end && !text.empty();
}

// The "/"-separated fields of a line, the last taking the rest of it when limit is reached.
std::vector<std::string_view> SplitFields(std::string_view line, std::size_t limit) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < limit) {
    const std::size_t slash = line.find('/');
    if (slash == std::string_view::npos) {
      break;
    }
    fields.push_back(line.substr(0, slash));
    line.remove_prefix(slash + 1);
  }
  fields.push_back(line);
  return fields;
}

std::optional<Anchor> ParseAnchor(std::string_view line) {
  const std::vector<std::string_view> fields = SplitFields(line, 8);
  if (fields.size() < 7 || fields[0].size() != 1) {
    return std::nullopt;
  }
  Anchor anchor;
  anchor.kind = static_cast<AnchorKind>(fields[0][0]);
  std::int64_t number = 0;
  if (!ParseNumber(fields[1], number) || number < 0 || number > UINT32_MAX ||
      !ParseHash(fields[2], anchor.at.text)) {
    return std::nullopt;
  }
  anchor.line = static_cast<LineNumber>(number);
  for (std::size_t i = 0; i < 4; ++i) {
    if (!ParseHash(fields[3 + i], anchor.at.neighbours[i])) {
      return std::nullopt;
    }
  }
  const std::string_view rest = fields.size() == 8 ? fields[7] : std::string_view();
  switch (anchor.kind) {
    case AnchorKind::kCurrentLine:
      return fields.size() == 7 ? std::optional(anchor) : std::nullopt;
    case AnchorKind::kChapter:
      if (fields.size() != 8 || rest.size() > decltype(anchor.title)::kCapacity) {
        return std::nullopt;
      }
      anchor.title = rest;
      return anchor;
    case AnchorKind::kBookmark:
      break;  // never kept in the file
  }
  return std::nullopt;
}

}  // namespace

LineAnchor AnchorOf(const Document& document, LineNumber n) {
  const std::int64_t size = DocumentSize(document);
  LineAnchor anchor;
  anchor.text = LineHashOf(document, n, size);
  const std::int64_t around[] = {-2, -1, 1, 2};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::int64_t m = std::int64_t{n} + around[i];
    anchor.neighbours[i] =
        m < 1 ? kNoLineHash : LineHashOf(document, static_cast<LineNumber>(m), size);
  }
  return anchor;
}

std::optional<AnchorSet> TakeAnchors(const Document& document, const Annotations& notes,
                                     LineNumber current_line, bool with_bookmarks) {
  if (!document.fingerprint()) {
    return std::nullopt;
  }
  // Line 0 names no line: nothing to attach to.
  AnchorSet set{*document.fingerprint(), {}};
  if (current_line != 0) {
    set.anchors.push_back(
        {AnchorKind::kCurrentLine, current_line, AnchorOf(document, current_line), {}, 0});
  }
  for (int k = 1; k <= notes.chapter_count; ++k) {
    if (const ChapterEntry& stop = notes.chapters[k]; stop.line != 0) {
      set.anchors.push_back(
          {AnchorKind::kChapter, stop.line, AnchorOf(document, stop.line), stop.title, 0});
    }
  }
  for (int k = 1; with_bookmarks && k <= kBookmarkCount; ++k) {
    if (const LineNumber line = notes.bookmarks[k]; line != 0) {
      set.anchors.push_back({AnchorKind::kBookmark, line, AnchorOf(document, line), {}, k});
    }
  }
  return set;
}

std::string FormatAnchors(const AnchorSet& set) {
  char line[256];
  const DocumentFingerprint& f = set.fingerprint;
  std::snprintf(line, sizeof line, "%s\n%" PRId64 "/%" PRId64 "/%" PRId64 "/%" PRIx64 "\n",
                kAnchorsHeader.data(), f.size, f.modified.seconds, f.modified.nanoseconds,
                f.sampled_blocks);
  std::string bytes = line;
  for (const Anchor& anchor : set.anchors) {
    if (anchor.kind == AnchorKind::kBookmark) {
      continue;
    }
    const auto& n = anchor.at.neighbours;
    std::snprintf(line, sizeof line,
                  "%c/%" PRIu32 "/%" PRIx64 "/%" PRIx64 "/%" PRIx64 "/%" PRIx64 "/%" PRIx64,
                  static_cast<char>(anchor.kind), anchor.line, anchor.at.text, n[0], n[1], n[2],
                  n[3]);
    bytes += line;
    if (anchor.kind == AnchorKind::kChapter) {
      bytes += "/";
      bytes += anchor.title.view();
    }
    bytes += "\n";
  }
  return bytes;
}

std::optional<AnchorSet> ParseAnchors(std::string_view bytes) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    lines.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  if (lines.size() < 2 || lines[0] != kAnchorsHeader) {
    return std::nullopt;
  }
  const std::vector<std::string_view> f = SplitFields(lines[1], 4);
  AnchorSet set;
  DocumentFingerprint& print = set.fingerprint;
  if (f.size() != 4 || !ParseNumber(f[0], print.size) ||
      !ParseNumber(f[1], print.modified.seconds) ||
      !ParseNumber(f[2], print.modified.nanoseconds) || !ParseHash(f[3], print.sampled_blocks)) {
    return std::nullopt;
  }
  for (std::size_t i = 2; i < lines.size(); ++i) {
    if (std::optional<Anchor> anchor = ParseAnchor(lines[i])) {
      set.anchors.push_back(*anchor);
    }
  }
  return set;
}

std::optional<AnchorSet> LoadAnchors(const std::string& file_name) {
  // O_NONBLOCK: a FIFO in the file's place must not hang the start-up. A store folder that others
  // may write is not read.
  const Descriptor file(file_name.empty() || !StoreDirectoryTrusted(file_name)
                            ? -1
                            : open(file_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  const int fd = file.get();
  struct stat st {};
  std::string bytes;
  const bool ordinary =
      fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestAnchorFile;
  if (ordinary) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    bytes.resize(static_cast<std::size_t>(
        std::max<std::int64_t>(ReadFullyAt(fd, bytes.data(), bytes.size(), 0), 0)));
  }
  return ordinary ? ParseAnchors(bytes) : std::nullopt;
}

WriteResult SaveAnchors(const std::string& file_name, const AnchorSet& set) {
  if (file_name.empty() || !MakeStoreDirectory(file_name)) {
    return {false, "no store folder"};
  }
  AtomicFile file(file_name);
  const bool ok = file.Create() && file.Write(FormatAnchors(set)) && file.Commit();
  return {ok, ok ? "" : file.failure()};
}

namespace {

// The anchors still looked for that share the hash of their text.
struct TextGroup {
  std::uint64_t text = 0;
  std::vector<std::size_t> anchors;  // in the order of their old lines
  // Each anchor under the hash of each of its neighbours, sorted: the anchors that a line of
  // this text matches on at least one neighbour are found without looking at the others.
  std::vector<std::pair<std::uint64_t, std::size_t>> by_neighbour;
  // A bit for the hash of each neighbour in by_neighbour: most neighbours of a common line
  // (a blank one) match none, and are told so without a search.
  std::bitset<4096> neighbour_filter;
};

// Most lines are told from every wanted one by a single bit.
constexpr std::size_t kFilterBits = std::size_t{1} << 16;
using TextFilter = std::bitset<kFilterBits>;
// The group of each hash that the filter lets through, by the same bits: a group's number, or
// kSeveralGroups where two share them.
constexpr std::int32_t kSeveralGroups = -1;

// Below this many bytes the document is searched on the calling thread alone.
constexpr std::int64_t kBytesForThreads = std::int64_t{8} << 20;

// Whether a is a better line for an anchor than b: more neighbours matched, then nearer to the
// old line, then the earlier.
bool Better(const Candidate& a, const Candidate& b) {
  if (a.line == 0 || b.line == 0) {
    return b.line == 0 && a.line != 0;
  }
  if (a.score != b.score) {
    return a.score > b.score;
  }
  return a.distance != b.distance ? a.distance < b.distance : a.line < b.line;
}

// Finds, for the anchors of groups, the best lines among lines lo..hi into best. False on a
// failed read, or when stopped (should_stop, asked between blocks where given, or another
// slice's stop).
bool SearchSlice(const Document& document, std::int64_t size, const std::vector<Anchor>& anchors,
                 const std::vector<TextGroup>& groups, const TextFilter& filter,
                 const std::vector<std::int32_t>& group_at, std::int64_t lo, std::int64_t hi,
                 std::vector<Candidate>& best, std::atomic<bool>& stopped,
                 const StopTest* should_stop) {
  // For each group, the anchors whose old line the search has passed, and its last line of
  // their text: between that line and the next lies the nearest to each such old line, which
  // is the best where no line matches a neighbour.
  std::vector<std::size_t> passed(groups.size(), 0);
  std::vector<std::int64_t> previous(groups.size(), 0);
  const auto offer = [&best](std::size_t i, const Candidate& c) {
    if (Better(c, best[i])) {
      best[i] = c;
    }
  };
  // The hashes of lines n - 4 .. n, for the line n - 2 in their middle.
  std::array<std::uint64_t, 5> window;
  window.fill(kNoLineHash);
  const auto weigh = [&](std::int64_t middle) {
    const std::uint64_t text = window[2];
    if (!filter.test(text % kFilterBits)) {
      return;
    }
    std::int32_t slot = group_at[text % kFilterBits];
    if (slot == kSeveralGroups) {
      const auto at =
          std::lower_bound(groups.begin(), groups.end(), text,
                           [](const TextGroup& g, std::uint64_t t) { return g.text < t; });
      slot = static_cast<std::int32_t>(at - groups.begin());
    }
    const std::size_t g = static_cast<std::size_t>(slot);
    if (g >= groups.size() || groups[g].text != text) {
      return;
    }
    const TextGroup& group = groups[g];
    for (; passed[g] < group.anchors.size(); ++passed[g]) {
      const std::size_t i = group.anchors[passed[g]];
      const std::int64_t old = anchors[i].line;
      if (old > middle) {
        break;
      }
      if (previous[g] != 0) {
        offer(i, {static_cast<LineNumber>(previous[g]), 0, old - previous[g]});
      }
      offer(i, {static_cast<LineNumber>(middle), 0, middle - old});
    }
    previous[g] = middle;
    const std::array<std::uint64_t, 4> neighbours = {window[0], window[1], window[3], window[4]};
    for (const std::uint64_t neighbour : neighbours) {
      if (!group.neighbour_filter.test(neighbour % group.neighbour_filter.size())) {
        continue;
      }
      auto match = std::lower_bound(group.by_neighbour.begin(), group.by_neighbour.end(),
                                    std::pair(neighbour, std::size_t{0}));
      for (; match != group.by_neighbour.end() && match->first == neighbour; ++match) {
        const std::size_t i = match->second;
        offer(i, {static_cast<LineNumber>(middle), Score(anchors[i].at, neighbours),
                  std::abs(middle - std::int64_t{anchors[i].line})});
      }
    }
  };
  LineHashPass pass(document, size);
  const std::int64_t last = std::int64_t{document.line_count()} + 1;
  std::int64_t asked_at = 0;
  for (std::int64_t n = std::max<std::int64_t>(1, lo - 2); n <= hi + 2; ++n) {
    std::uint64_t hash = kNoLineHash;
    if (n <= last && !pass.Next(static_cast<LineNumber>(n), hash)) {
      return false;
    }
    std::copy(window.begin() + 1, window.end(), window.begin());
    window[4] = hash;
    if (n - 2 >= lo) {
      weigh(n - 2);
    }
    if (pass.blocks() != asked_at) {
      asked_at = pass.blocks();
      if (should_stop != nullptr && *should_stop && (*should_stop)()) {
        stopped = true;
      }
      if (stopped) {
        return false;
      }
    }
  }
  // Old lines after the last line of their text in the slice.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (std::size_t k = passed[g]; k < groups[g].anchors.size() && previous[g] != 0; ++k) {
      const std::size_t i = groups[g].anchors[k];
      offer(i, {static_cast<LineNumber>(previous[g]), 0, anchors[i].line - previous[g]});
    }
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::optional<LineNumber>>> FindAnchoredLines(
    const Document& document, const std::vector<Anchor>& anchors, const StopTest& should_stop) {
  std::vector<std::optional<LineNumber>> found(anchors.size());
  const std::int64_t size = DocumentSize(document);
  if (size < 0) {
    return std::nullopt;
  }
  // Those still in place need no search.
  std::vector<TextGroup> groups;
  auto filter = std::make_unique<TextFilter>();
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    if (AnchorOf(document, anchors[i].line) == anchors[i].at) {
      found[i] = anchors[i].line;
      continue;
    }
    const std::uint64_t text = anchors[i].at.text;
    auto at = std::find_if(groups.begin(), groups.end(),
                           [text](const TextGroup& g) { return g.text == text; });
    if (at == groups.end()) {
      at = groups.emplace(groups.end());
      at->text = text;
    }
    at->anchors.push_back(i);
    filter->set(text % kFilterBits);
  }
  if (groups.empty()) {
    return found;
  }
  std::sort(groups.begin(), groups.end(),
            [](const TextGroup& a, const TextGroup& b) { return a.text < b.text; });
  for (TextGroup& group : groups) {
    std::sort(group.anchors.begin(), group.anchors.end(), [&anchors](std::size_t a, std::size_t b) {
      return anchors[a].line < anchors[b].line;
    });
    for (const std::size_t i : group.anchors) {
      for (const std::uint64_t neighbour : anchors[i].at.neighbours) {
        group.by_neighbour.emplace_back(neighbour, i);
      }
    }
    std::sort(group.by_neighbour.begin(), group.by_neighbour.end());
    group.by_neighbour.erase(std::unique(group.by_neighbour.begin(), group.by_neighbour.end()),
                             group.by_neighbour.end());
    for (const auto& [neighbour, i] : group.by_neighbour) {
      group.neighbour_filter.set(neighbour % group.neighbour_filter.size());
    }
  }
  std::vector<std::int32_t> group_at(kFilterBits, 0);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    std::int32_t& slot = group_at[groups[g].text % kFilterBits];
    const bool taken =
        std::any_of(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(g),
                    [&](const TextGroup& other) {
                      return other.text % kFilterBits == groups[g].text % kFilterBits;
                    });
    slot = taken ? kSeveralGroups : static_cast<std::int32_t>(g);
  }
  // Slices of the lines, each searched on a thread of its own, the first on this one: the best
  // of each slice is kept, and the best of those taken.
  const std::int64_t last = std::int64_t{document.line_count()} + 1;
  const std::int64_t slices =
      size < kBytesForThreads ? 1 : std::min<std::int64_t>(UsefulReadThreads(), last);
  std::vector<std::vector<Candidate>> best(static_cast<std::size_t>(slices),
                                           std::vector<Candidate>(anchors.size()));
  std::vector<char> ok(static_cast<std::size_t>(slices), 0);
  std::atomic<bool> stopped = false;
  const auto search = [&](std::int64_t k) {
    const std::int64_t lo = 1 + last * k / slices;
    const std::int64_t hi = last * (k + 1) / slices;
    ok[static_cast<std::size_t>(k)] =
        SearchSlice(document, size, anchors, groups, *filter, group_at, lo, hi,
                    best[static_cast<std::size_t>(k)], stopped, k == 0 ? &should_stop : nullptr);
  };
  {
    std::vector<std::jthread> threads;
    for (std::int64_t k = 1; k < slices; ++k) {
      try {
        threads.push_back(StartQuietThread([&search, k] { search(k); }));
      } catch (const std::system_error&) {
        search(k);
      }
    }
    search(0);
  }
  if (std::find(ok.begin(), ok.end(), 0) != ok.end()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    Candidate chosen;
    for (const std::vector<Candidate>& slice : best) {
      if (Better(slice[i], chosen)) {
        chosen = slice[i];
      }
    }
    if (!found[i] && chosen.line != 0) {
      found[i] = chosen.line;
    }
  }
  return found;
}

ReanchorResult Reanchor(const Document& document, const AnchorSet& set, Annotations& notes,
                        LineNumber& current_line, const StopTest& should_stop) {
  // Each anchor with the annotation it belongs to, each annotation taken once.
  std::vector<Anchor> anchors;
  std::vector<LineNumber*> targets;
  std::vector<bool> chapter_taken(static_cast<std::size_t>(notes.chapter_count) + 1);
  bool current_taken = false;
  for (const Anchor& anchor : set.anchors) {
    LineNumber* target = nullptr;
    switch (anchor.kind) {
      case AnchorKind::kCurrentLine:
        if (!current_taken && current_line == anchor.line) {
          target = &current_line;
          current_taken = true;
        }
        break;
      case AnchorKind::kChapter:
        for (int k = 1; k <= notes.chapter_count && target == nullptr; ++k) {
          ChapterEntry& stop = notes.chapters[k];
          if (!chapter_taken[k] && stop.line == anchor.line && stop.title == anchor.title) {
            chapter_taken[k] = true;
            target = &stop.line;
          }
        }
        break;
      case AnchorKind::kBookmark:
        if (anchor.bookmark >= 1 && anchor.bookmark <= kBookmarkCount &&
            notes.bookmarks[anchor.bookmark] == anchor.line && anchor.line != 0) {
          target = &notes.bookmarks[anchor.bookmark];
        }
        break;
    }
    if (target != nullptr) {
      anchors.push_back(anchor);
      targets.push_back(target);
    }
  }
  ReanchorResult result;
  const auto found = FindAnchoredLines(document, anchors, should_stop);
  if (!found) {
    return result;
  }
  const LineNumber lines = document.line_count();
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    LineNumber& line = *targets[i];
    const LineNumber old = line;
    if (!(*found)[i]) {
      ++result.not_found;
      line = std::max<LineNumber>(std::min(line, lines), 1);
    } else if (*(*found)[i] != old) {
      ++result.moved;
      line = *(*found)[i];
    }
    if (anchors[i].kind == AnchorKind::kChapter && line != old) {
      result.chapter_moves.push_back({anchors[i].title, old, line});
    }
  }
  return result;
}

std::string ReanchorNotice(const ReanchorResult& result) {
  if (result.moved == 0 && result.not_found == 0) {
    return "";
  }
  return std::to_string(result.moved) + " annotations moved, " + std::to_string(result.not_found) +
         " not found";
}

void FollowChapterMoves(Annotations& notes, const std::vector<ChapterMove>& moves) {
  for (int k = 1; k <= notes.chapter_count; ++k) {
    ChapterEntry& stop = notes.chapters[k];
    const auto move = std::find_if(moves.begin(), moves.end(), [&](const ChapterMove& m) {
      return m.from == stop.line && m.title == stop.title;
    });
    if (move != moves.end()) {
      stop.line = move->to;
    }
  }
}

void ComposeChapterMoves(std::vector<ChapterMove>& moves, const std::vector<ChapterMove>& later) {
  for (const ChapterMove& next : later) {
    for (ChapterMove& move : moves) {
      if (move.to == next.from && move.title == next.title) {
        move.to = next.to;
      }
    }
    moves.push_back(next);
  }
}

}  // namespace velmorax
