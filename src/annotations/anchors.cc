#include "annotations/anchors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <bitset>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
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
// The bytes of a line read to hash it: its hashed bytes and a CR LF.
constexpr std::int64_t kHeadBytes = kHashedBytes + 2;
// A line's first bytes are this many, read as one word.
constexpr std::int64_t kKeyBytes = 8;

// The bytes of a line's end at the close of its span (the line's bytes with its end): a CR LF, a
// CR or an LF, or none for an unterminated last line. last and before_last are the span's last
// two bytes, where it has them.
std::int64_t LineEndBytes(std::int64_t span, char before_last, char last) {
  const bool one = span >= 1 && (last == '\r' || last == '\n');
  const bool two = span >= 2 && last == '\n' && before_last == '\r';
  return std::int64_t{one} + std::int64_t{two};
}

// The hash of a line of text_length bytes whose first bytes (at least kHashedBytes of them, or
// all) head holds.
std::uint64_t LineHash(const char* head, std::int64_t text_length) {
  const std::uint64_t hash =
      HashBytes({head, static_cast<std::size_t>(std::min(text_length, kHashedBytes))},
                static_cast<std::uint64_t>(text_length));
  return hash == kNoLineHash ? 1 : hash;
}

// The first count (at most kKeyBytes) of the kKeyBytes at at, as a word whose lowest byte is the
// first, the rest 0.
std::uint64_t FirstBytes(const char* at, std::int64_t count) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, kKeyBytes);
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  return count >= kKeyBytes ? word : word & ((std::uint64_t{1} << (8 * count)) - 1);
}

// A key of a length and a word, for a set or a filter: the top bits, which a filter takes,
// depend on every bit (the finaliser of SplitMix64).
std::uint64_t Key(std::int64_t length, std::uint64_t word) {
  std::uint64_t key = word + static_cast<std::uint64_t>(length) * 0x9e3779b97f4a7c15;
  key = (key ^ (key >> 30)) * 0xbf58476d1ce4e5b9;
  key = (key ^ (key >> 27)) * 0x94d049bb133111eb;
  return key ^ (key >> 31);
}

// The start of a line of text_length bytes at head, from which kKeyBytes may be read.
LineStart StartOf(const char* head, std::int64_t text_length) {
  return {text_length, FirstBytes(head, std::min(text_length, kKeyBytes))};
}

// The key of a span of a line with its first bytes (its line end among them when it is short):
// the one that every line with an anchored text has, whatever its line end.
std::uint64_t SpanKey(std::int64_t span, std::uint64_t first_bytes) {
  return Key(span, first_bytes);
}

// The key of a line's start, for a set of them.
std::uint64_t StartKey(const LineStart& start) { return Key(start.length, start.first_bytes); }

// A line number the pass counts in 64 bits, in 0..UINT32_MAX where it names a line.
LineNumber PassLine(std::int64_t n) { return LineNumber{static_cast<std::uint32_t>(n)}; }

std::int64_t DocumentSize(const Document& document) {
  struct stat st {};
  return fstat(document.document_fd(), &st) == 0 ? st.st_size : -1;
}

// Where line n begins and where its span ends; false for a line the index cannot give.
bool LineSpan(const Document& document, LineNumber n, std::int64_t size, std::int64_t& start,
              std::int64_t& end) {
  char records[2 * kRecordSize];
  const std::int64_t wanted = n <= LastLine(document.line_count()) ? 2 : 1;
  if (n == kNoLine || n - kFirstLine > document.line_count() ||
      document.ReadRecords(records, RecordOfLine(n), wanted) !=
          wanted * std::int64_t{kRecordSize}) {
    return false;
  }
  start = LoadRecord(records);
  end = wanted == 2 ? LoadRecord(records + kRecordSize) : size;
  return start >= 0 && start <= end && end <= size;
}

// A line's text as far as it is hashed: where its head is (kKeyBytes readable from it, whatever
// the length) and the length of its text.
struct LineText {
  const char* head = nullptr;
  std::int64_t length = 0;
};

// Reads the head of the line [start, end) into buffer; false when the document does not have it.
bool ReadLineText(int fd, std::int64_t start, std::int64_t end, std::string& buffer,
                  LineText& text) {
  const std::int64_t span = end - start;
  const std::int64_t kept = std::min(span, kHeadBytes);
  buffer.assign(static_cast<std::size_t>(std::max(kept, kKeyBytes)), '\0');
  if (ReadFullyAt(fd, buffer.data(), static_cast<std::size_t>(kept), start) != kept) {
    return false;
  }
  char close[2] = {kept >= 2 ? buffer[kept - 2] : '\0', kept >= 1 ? buffer[kept - 1] : '\0'};
  if (span > kept && ReadFullyAt(fd, close, 2, end - 2) != 2) {
    return false;
  }
  text.head = buffer.data();
  text.length = span - LineEndBytes(span, close[0], close[1]);
  return true;
}

// The hash and start of line n as the anchor file keeps them; kNoLineHash and 0s for a line
// that cannot be read.
struct LineMarks {
  std::uint64_t hash = kNoLineHash;
  LineStart start;
};

LineMarks MarksOf(const Document& document, LineNumber n, std::int64_t size) {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string buffer;
  LineText text;
  if (!LineSpan(document, n, size, start, end) ||
      !ReadLineText(document.document_fd(), start, end, buffer, text)) {
    return {};
  }
  return {LineHash(text.head, text.length), StartOf(text.head, text.length)};
}

// The number that the anchor of a line scores against those of its neighbours that are known.
int Score(const LineAnchor& anchor, const std::array<std::uint64_t, 4>& neighbours,
          unsigned known) {
  int score = 0;
  for (std::size_t i = 0; i < neighbours.size(); ++i) {
    score += (known >> i & 1) != 0 && anchor.neighbours[i] == neighbours[i] ? 1 : 0;
  }
  return score;
}

// Reads the lines of the document forward: their spans from the index a chunk of records at a
// time, their heads from a large block of the document read only for a line that needs it.
class LinePass {
 public:
  static constexpr std::int64_t kBlockSize = std::int64_t{256} << 10;
  static constexpr std::int64_t kRecordChunk = std::int64_t{64} << 10;

  LinePass(const Document& document, std::int64_t size)
      : document_(document),
        size_(size),
        last_(std::int64_t{document.line_count()} + 1),
        block_(std::make_unique<char[]>(kBlockSize + kKeyBytes)),
        records_(new char[(kRecordChunk + 1) * kRecordSize]) {}

  // Reads the records of the lines from n (at most line_count + 1) on: then those of the next
  // count lines are held. False on a failed read.
  bool ReadChunk(std::int64_t n, std::int64_t& count) {
    ++reads_;
    records_first_ = n - 1;
    records_count_ = document_.ReadRecords(records_.get(), records_first_,
                                           std::min(kRecordChunk + 1, last_ - records_first_)) /
                     std::int64_t{kRecordSize};
    count = records_first_ + records_count_ == last_ ? records_count_ : records_count_ - 1;
    return count > 0;
  }

  // Whether the records of line m's span are held.
  bool Holds(std::int64_t m) const {
    const std::int64_t r = m - 1;
    return r >= records_first_ && (m == last_ ? r : r + 1) < records_first_ + records_count_;
  }
  // Where line m, held, begins and where its span ends. A damaged index gives a span that is no
  // line's (start < 0, end < start or end > size).
  std::int64_t StartOf(std::int64_t m) const { return RecordAt(m - 1); }
  std::int64_t EndOf(std::int64_t m) const { return m == last_ ? size_ : RecordAt(m); }

  // Where the first kept bytes of the line beginning at start are in the block, which is read
  // again from start when it does not hold them; kKeyBytes may be read from there. nullptr on a
  // failed read.
  const char* Head(std::int64_t start, std::int64_t kept) {
    if ((start < block_start_ || start + kept > block_end_) && !Fill(start)) {
      return nullptr;
    }
    return block_.get() + (start - block_start_);
  }

  // The text of the line [start, end), its span a line's. When the block does not hold its head,
  // the block is read again from start where refill, else the head alone is read. False on a
  // failed read.
  bool Text(std::int64_t start, std::int64_t end, bool refill, LineText& text) {
    const std::int64_t span = end - start;
    const std::int64_t kept = std::min(span, kHeadBytes);
    if ((start < block_start_ || start + kept > block_end_) && !refill) {
      return ReadLineText(document_.document_fd(), start, end, side_, text);
    }
    text.head = Head(start, kept);
    if (text.head == nullptr) {
      return false;
    }
    char close[2] = {kept >= 2 ? text.head[kept - 2] : '\0',
                     kept >= 1 ? text.head[kept - 1] : '\0'};
    if (span > kept && ReadFullyAt(document_.document_fd(), close, 2, end - 2) != 2) {
      return false;
    }
    text.length = span - LineEndBytes(span, close[0], close[1]);
    return true;
  }

  // The text of line m, a neighbour of a line held; false for a line that cannot be read.
  bool Neighbour(std::int64_t m, LineText& text) {
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (!Holds(m)) {
      return LineSpan(document_, PassLine(m), size_, start, end) &&
             ReadLineText(document_.document_fd(), start, end, side_, text);
    }
    start = StartOf(m);
    end = EndOf(m);
    return start >= 0 && start <= end && end <= size_ && Text(start, end, false, text);
  }

  // Reads of the index and of the document so far, for the stop test.
  std::int64_t reads() const { return reads_; }

 private:
  std::int64_t RecordAt(std::int64_t r) const {
    return LoadRecord(records_.get() + (r - records_first_) * std::int64_t{kRecordSize});
  }

  bool Fill(std::int64_t from) {
    const std::int64_t wanted = std::min(kBlockSize, size_ - from);
    const std::int64_t got =
        ReadFullyAt(document_.document_fd(), block_.get(), static_cast<std::size_t>(wanted), from);
    ++reads_;
    block_start_ = from;
    block_end_ = from + std::max<std::int64_t>(got, 0);
    return got == wanted;
  }

  const Document& document_;
  const std::int64_t size_;
  const std::int64_t last_;
  // kKeyBytes past its end, so that the first bytes of a short line at the end are read as a word.
  std::unique_ptr<char[]> block_;
  std::int64_t block_start_ = 0;
  std::int64_t block_end_ = 0;
  std::int64_t reads_ = 0;
  std::unique_ptr<char[]> records_;
  std::int64_t records_first_ = 0;
  std::int64_t records_count_ = 0;
  std::string side_;  // the head of a line outside the block
};

// The best line found so far for an anchor.
struct Candidate {
  LineNumber line = kNoLine;  // none yet
  int score = -1;
  std::int64_t distance = 0;
};

constexpr std::string_view kAnchorsHeader = "VELMORAX ANCHORS 2";
// The first version: its anchors without starts.
constexpr std::string_view kFirstAnchorsHeader = "VELMORAX ANCHORS 1";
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

// An anchor line of the file; with_starts in the second version.
std::optional<Anchor> ParseAnchor(std::string_view line, bool with_starts) {
  // kind, line, the hashes, the starts where with_starts; then a title.
  const std::size_t fixed = with_starts ? 17 : 7;
  const std::vector<std::string_view> fields = SplitFields(line, fixed + 1);
  if (fields.size() < fixed || fields[0].size() != 1) {
    return std::nullopt;
  }
  Anchor anchor;
  anchor.kind = static_cast<AnchorKind>(fields[0][0]);
  std::int64_t number = 0;
  if (!ParseNumber(fields[1], number) || number < 0 || number > UINT32_MAX ||
      !ParseHash(fields[2], anchor.at.text)) {
    return std::nullopt;
  }
  anchor.line = PassLine(number);
  for (std::size_t i = 0; i < 4; ++i) {
    if (!ParseHash(fields[3 + i], anchor.at.neighbours[i])) {
      return std::nullopt;
    }
  }
  const auto parse_start = [&fields](std::size_t at, LineStart& start) {
    return ParseNumber(fields[at], start.length) && start.length >= 0 &&
           start.length <= INT32_MAX && ParseHash(fields[at + 1], start.first_bytes);
  };
  // "-" for each: an anchor without starts.
  if (with_starts && !std::all_of(fields.begin() + 7, fields.begin() + 17,
                                  [](std::string_view field) { return field == "-"; })) {
    LineStarts& starts = anchor.at.starts.emplace();
    bool ok = parse_start(7, starts.text);
    for (std::size_t i = 0; i < 4; ++i) {
      ok = ok && parse_start(9 + 2 * i, starts.neighbours[i]);
    }
    if (!ok) {
      return std::nullopt;
    }
  }
  const bool titled = fields.size() == fixed + 1;
  const std::string_view rest = titled ? fields[fixed] : std::string_view();
  switch (anchor.kind) {
    case AnchorKind::kCurrentLine:
      return titled ? std::nullopt : std::optional(anchor);
    case AnchorKind::kChapter:
      if (!titled || rest.size() > decltype(anchor.title)::kCapacity) {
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
  const LineMarks line = MarksOf(document, n, size);
  LineAnchor anchor{line.hash, {}, LineStarts{line.start, {}}};
  const std::int64_t around[] = {-2, -1, 1, 2};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::int64_t m = std::int64_t{n.value()} + around[i];
    const LineMarks neighbour = m < 1 ? LineMarks{} : MarksOf(document, PassLine(m), size);
    anchor.neighbours[i] = neighbour.hash;
    anchor.starts->neighbours[i] = neighbour.start;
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
  if (current_line != kNoLine) {
    set.anchors.push_back(
        {AnchorKind::kCurrentLine, current_line, AnchorOf(document, current_line), {}, 0});
  }
  for (int k = 1; k <= notes.chapter_count; ++k) {
    if (const ChapterEntry& stop = notes.chapters[k]; stop.line != kNoLine) {
      set.anchors.push_back(
          {AnchorKind::kChapter, stop.line, AnchorOf(document, stop.line), stop.title, 0});
    }
  }
  for (int k = 1; with_bookmarks && k <= kBookmarkCount; ++k) {
    if (const LineNumber line = notes.bookmarks[k]; line != kNoLine) {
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
                  static_cast<char>(anchor.kind), anchor.line.value(), anchor.at.text, n[0], n[1],
                  n[2], n[3]);
    bytes += line;
    // An anchor without starts (read from a file of the first version) is written with "-" for
    // each field.
    std::string starts;
    const auto add = [&starts](const LineStart& start) {
      char field[64];
      std::snprintf(field, sizeof field, "/%" PRId64 "/%" PRIx64, start.length, start.first_bytes);
      starts += field;
    };
    if (anchor.at.starts) {
      add(anchor.at.starts->text);
      std::for_each(anchor.at.starts->neighbours.begin(), anchor.at.starts->neighbours.end(), add);
    } else {
      starts = "/-/-/-/-/-/-/-/-/-/-";
    }
    bytes += starts;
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
  const bool with_starts = !lines.empty() && lines[0] == kAnchorsHeader;
  if (lines.size() < 2 || (!with_starts && lines[0] != kFirstAnchorsHeader)) {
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
    if (std::optional<Anchor> anchor = ParseAnchor(lines[i], with_starts)) {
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
  // The keys of the neighbours' starts (StartKey), sorted, with a bit for each: a neighbour
  // without one of them has no hash of by_neighbour, and is not hashed. Every neighbour is when an
  // anchor has no starts.
  std::vector<std::uint64_t> neighbour_keys;
  std::bitset<4096> neighbour_key_filter;
  bool every_neighbour = false;

  bool MayBeNeighbour(const LineStart& start) const {
    if (every_neighbour) {
      return true;
    }
    const std::uint64_t key = StartKey(start);
    return neighbour_key_filter[key % neighbour_key_filter.size()] &&
           std::binary_search(neighbour_keys.begin(), neighbour_keys.end(), key);
  }
};

// Most lines are told from every wanted one by a single bit.
constexpr std::size_t kFilterBits = std::size_t{1} << 16;
using TextFilter = std::bitset<kFilterBits>;
// The group of each hash that the filter lets through, by the same bits: a group's number, or
// kSeveralGroups where two share them.
constexpr std::int32_t kSeveralGroups = -1;

// What a line must have before it is hashed: the span (from the index) of an anchored text's
// length with a line end of none, one or two bytes, then the first bytes of that text followed by
// the line end (SpanKey). Every line has it when an anchor has no starts.
struct LineFilter {
  static constexpr int kKeyShift = 64 - 16;

  bool every_line = false;
  std::bitset<kFilterBits> spans;                        // by span, modulo kFilterBits
  std::bitset<std::size_t{1} << (64 - kKeyShift)> keys;  // by the top bits of SpanKey

  void Add(const std::optional<LineStarts>& anchored) {
    if (!anchored) {
      every_line = true;
      return;
    }
    const LineStart& text = anchored->text;
    for (const std::string_view end : {"", "\r", "\n", "\r\n"}) {
      // The text's first bytes, then the line end: the first of them a line's span begins with.
      char head[2 * kKeyBytes] = {};
      for (std::int64_t i = 0; i < std::min(text.length, kKeyBytes); ++i) {
        head[i] = static_cast<char>(text.first_bytes >> (8 * i));
      }
      const std::int64_t at = std::min(text.length, kKeyBytes);
      std::copy(end.begin(), end.end(), head + at);
      const std::int64_t span = text.length + static_cast<std::int64_t>(end.size());
      spans.set(static_cast<std::size_t>(span) % kFilterBits);
      keys.set(SpanKey(span, FirstBytes(head, std::min(span, kKeyBytes))) >> kKeyShift);
    }
  }
  bool SpanPasses(std::int64_t span) const {
    return every_line || spans[static_cast<std::size_t>(span) % kFilterBits];
  }
  bool KeyPasses(std::uint64_t key) const { return every_line || keys[key >> kKeyShift]; }
};

// Below this many bytes the document is searched on the calling thread alone.
constexpr std::int64_t kBytesForThreads = std::int64_t{8} << 20;

// How many slices the lines 1..last of a document of size bytes are searched in.
std::int64_t SliceCount(std::int64_t size, std::int64_t last) {
  return size < kBytesForThreads ? 1 : std::min<std::int64_t>(UsefulReadThreads(), last);
}

// Searches the lines 1..last in slices, slice k (its lines lo..hi) by search(k, lo, hi), each on
// a thread of its own, the first on this one; whether every search answered true.
template <typename Search>
bool SearchInSlices(std::int64_t slices, std::int64_t last, const Search& search) {
  std::vector<char> ok(static_cast<std::size_t>(slices), 0);
  const auto run = [&](std::int64_t k) {
    ok[static_cast<std::size_t>(k)] = search(k, 1 + last * k / slices, last * (k + 1) / slices);
  };
  {
    std::vector<std::jthread> threads;
    for (std::int64_t k = 1; k < slices; ++k) {
      try {
        threads.push_back(StartQuietThread([&run, k] { run(k); }));
      } catch (const std::system_error&) {
        run(k);
      }
    }
    run(0);
  }
  return std::find(ok.begin(), ok.end(), 0) == ok.end();
}

// Asked between two reads of a slice: whether to stop, should_stop (where given) asked and its
// answer told to the other slices.
bool Stopped(std::atomic<bool>& stopped, const StopTest* should_stop) {
  if (should_stop != nullptr && *should_stop && (*should_stop)()) {
    stopped = true;
  }
  return stopped;
}

// Whether a is a better line for an anchor than b: more neighbours matched, then nearer to the
// old line, then the earlier.
bool Better(const Candidate& a, const Candidate& b) {
  if (a.line == kNoLine || b.line == kNoLine) {
    return b.line == kNoLine && a.line != kNoLine;
  }
  if (a.score != b.score) {
    return a.score > b.score;
  }
  return a.distance != b.distance ? a.distance < b.distance : a.line < b.line;
}

// What the search of each slice takes.
struct Wanted {
  const std::vector<Anchor>& anchors;
  const std::vector<TextGroup>& groups;
  const TextFilter& texts;
  const std::vector<std::int32_t>& group_at;
  const LineFilter& lines;
};

// The group of anchors whose text has the hash text; nullptr for none.
const TextGroup* GroupOf(const Wanted& wanted, std::uint64_t text) {
  if (!wanted.texts.test(text % kFilterBits)) {
    return nullptr;
  }
  const std::vector<TextGroup>& groups = wanted.groups;
  std::int32_t slot = wanted.group_at[text % kFilterBits];
  if (slot == kSeveralGroups) {
    const auto at =
        std::lower_bound(groups.begin(), groups.end(), text,
                         [](const TextGroup& g, std::uint64_t t) { return g.text < t; });
    slot = static_cast<std::int32_t>(at - groups.begin());
  }
  const auto g = static_cast<std::size_t>(slot);
  return g < groups.size() && groups[g].text == text ? &groups[g] : nullptr;
}

// Finds, for the anchors wanted, the best lines among lines lo..hi into best. False on a failed
// read, or when stopped (should_stop, asked between reads where given, or another slice's stop).
bool SearchSlice(const Document& document, std::int64_t size, const Wanted& wanted, std::int64_t lo,
                 std::int64_t hi, std::vector<Candidate>& best, std::atomic<bool>& stopped,
                 const StopTest* should_stop) {
  const std::vector<Anchor>& anchors = wanted.anchors;
  const std::vector<TextGroup>& groups = wanted.groups;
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
  LinePass pass(document, size);
  const std::int64_t last = std::int64_t{document.line_count()} + 1;
  // The hash of a neighbour when an anchor of group may have it: a line outside the document, or
  // one that cannot be read, has kNoLineHash.
  const auto neighbour_hash =
      [&pass, last](std::int64_t m, const TextGroup& group) -> std::optional<std::uint64_t> {
    LineText text;
    if (m < 1 || m > last || !pass.Neighbour(m, text)) {
      return kNoLineHash;
    }
    if (!group.MayBeNeighbour(StartOf(text.head, text.length))) {
      return std::nullopt;
    }
    return LineHash(text.head, text.length);
  };
  // Line n has the text of the anchors of group: each is offered it.
  const auto weigh = [&](std::int64_t n, const TextGroup& group) {
    const auto g = static_cast<std::size_t>(&group - groups.data());
    for (; passed[g] < group.anchors.size(); ++passed[g]) {
      const std::size_t i = group.anchors[passed[g]];
      const std::int64_t old = anchors[i].line.value();
      if (old > n) {
        break;
      }
      if (previous[g] != 0) {
        offer(i, {PassLine(previous[g]), 0, old - previous[g]});
      }
      offer(i, {PassLine(n), 0, n - old});
    }
    previous[g] = n;
    // The hashes of the neighbours that an anchor of the group may have; those left unknown
    // (their bit in known clear) have none of the group's.
    std::array<std::uint64_t, 4> neighbours{};
    unsigned known = 0;
    constexpr std::array<std::int64_t, 4> kAround = {-2, -1, 1, 2};
    for (std::size_t k = 0; k < neighbours.size(); ++k) {
      if (const std::optional<std::uint64_t> hash = neighbour_hash(n + kAround[k], group)) {
        neighbours[k] = *hash;
        known |= 1U << k;
      }
    }
    for (std::size_t k = 0; k < neighbours.size(); ++k) {
      const std::uint64_t neighbour = neighbours[k];
      if ((known >> k & 1) == 0 ||
          !group.neighbour_filter.test(neighbour % group.neighbour_filter.size())) {
        continue;
      }
      auto match = std::lower_bound(group.by_neighbour.begin(), group.by_neighbour.end(),
                                    std::pair(neighbour, std::size_t{0}));
      for (; match != group.by_neighbour.end() && match->first == neighbour; ++match) {
        const std::size_t i = match->second;
        offer(i, {PassLine(n), Score(anchors[i].at, neighbours, known),
                  std::abs(n - std::int64_t{anchors[i].line.value()})});
      }
    }
  };
  const LineFilter& filter = wanted.lines;
  std::int64_t asked_at = 0;
  for (std::int64_t n = lo; n <= hi;) {
    std::int64_t count = 0;
    if (!pass.ReadChunk(n, count)) {
      return false;
    }
    for (const std::int64_t until = std::min(hi, n + count - 1); n <= until; ++n) {
      if (pass.reads() != asked_at) {
        asked_at = pass.reads();
        if (Stopped(stopped, should_stop)) {
          return false;
        }
      }
      const std::int64_t start = pass.StartOf(n);
      const std::int64_t end = pass.EndOf(n);
      // A damaged index gives no line's span, which no anchored text has.
      const std::int64_t span = end - start;
      if (start < 0 || span < 0 || end > size || !filter.SpanPasses(span)) {
        continue;
      }
      const char* head = pass.Head(start, std::min(span, kHeadBytes));
      if (head == nullptr) {
        return false;
      }
      if (!filter.KeyPasses(SpanKey(span, FirstBytes(head, std::min(span, kKeyBytes))))) {
        continue;
      }
      LineText text;
      if (!pass.Text(start, end, true, text)) {
        return false;
      }
      if (const TextGroup* group = GroupOf(wanted, LineHash(text.head, text.length))) {
        weigh(n, *group);
      }
    }
  }
  // Old lines after the last line of their text in the slice.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (std::size_t k = passed[g]; k < groups[g].anchors.size() && previous[g] != 0; ++k) {
      const std::size_t i = groups[g].anchors[k];
      offer(i, {PassLine(previous[g]), 0, anchors[i].line.value() - previous[g]});
    }
  }
  return true;
}

// The window pass. A line scores 4 against an anchor (its text and its four neighbours the
// anchor's) only where the spans of lines n - 2..n + 2 in the index are those of the anchor's five
// lines with a line end of none, one or two bytes each, or no line's (outside the document, or a
// span a damaged index gives, which the search reads as kNoLineHash) where the anchor has
// kNoLineHash. The index alone finds those windows; the lines of the few found are read, and the
// nearest that scores 4 is the line the search would choose, 4 being the highest score.
class WindowPass {
 public:
  // More candidates than this and the search is left to do it all.
  static constexpr std::size_t kMostCandidates = std::size_t{1} << 21;
  // Lines read for one anchor before it is left to the search.
  static constexpr int kMostReads = 16;

  // The anchors that may be found so: not found yet, with their starts and a text.
  WindowPass(const std::vector<Anchor>& anchors,
             const std::vector<std::optional<LineNumber>>& found)
      : anchors_(anchors), filter_(std::size_t{1} << (64 - kFilterShift - 6)) {
    for (std::size_t i = 0; i < anchors.size(); ++i) {
      const LineAnchor& at = anchors[i].at;
      if (found[i] || !at.starts || at.text == kNoLineHash) {
        continue;
      }
      // The two values each line's span may key as, the text's at the middle.
      std::array<std::array<std::uint64_t, 2>, 5> keyed{};
      for (std::size_t k = 0; k < 5; ++k) {
        const std::int64_t length = Length(at, k);
        keyed[k] = {Keyed(length), Keyed(length == kOutside ? kOutside : length + 2)};
      }
      for (unsigned variant = 0; variant < 32; ++variant) {
        std::uint64_t key = 0;
        for (std::size_t k = 0; k < 5; ++k) {
          key = (key + keyed[k][variant >> k & 1]) * kMultiplier;
        }
        filter_[key >> kFilterShift >> 6] |= std::uint64_t{1} << (key >> kFilterShift & 63);
        by_key_.emplace_back(key, static_cast<std::uint32_t>(i));
      }
    }
    std::sort(by_key_.begin(), by_key_.end());
    by_key_.erase(std::unique(by_key_.begin(), by_key_.end()), by_key_.end());
  }

  bool empty() const { return by_key_.empty(); }

  // Walks the index for the windows, in slices as the search does, then reads the lines of those
  // found, nearest first, into found. False on a failed read, or when should_stop (asked between
  // reads) answers true.
  bool Find(const Document& document, std::int64_t size,
            std::vector<std::optional<LineNumber>>& found, const StopTest& should_stop) const {
    const std::int64_t last = std::int64_t{document.line_count()} + 1;
    const std::int64_t slices = SliceCount(size, last);
    std::vector<Candidates> candidates(static_cast<std::size_t>(slices));
    std::atomic<bool> stopped = false;
    std::atomic<bool> too_many = false;
    if (!SearchInSlices(slices, last, [&](std::int64_t k, std::int64_t lo, std::int64_t hi) {
          Candidates& out = candidates[static_cast<std::size_t>(k)];
          const bool ok = Walk(document, size, lo, hi, out, kMostCandidates / slices, stopped,
                               k == 0 ? &should_stop : nullptr);
          if (out.size() > kMostCandidates / slices) {  // a slice that stopped short
            too_many = true;
          }
          return ok;
        })) {
      return false;
    }
    if (!too_many) {  // else the search does it all
      Confirm(document, candidates, found);
    }
    return true;
  }

 private:
  // A span as a window is keyed by: over 4, so that those of a text of length L (L to L + 2) take
  // at most two values; kOutside for no line's.
  static constexpr std::int64_t kOutside = -1;
  // The filter takes the top 21 bits of a window's key: 256 KiB, in a core's second-level cache.
  static constexpr int kFilterShift = 64 - 21;
  // A window's key: the keyed spans of its five lines, oldest first, each added and the sum
  // multiplied by this.
  static constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15;
  static constexpr std::uint64_t kMultiplierTo5 =
      kMultiplier * kMultiplier * kMultiplier * kMultiplier * kMultiplier;

  // The length of the text of line k of an anchor's window (its neighbours, its own in the
  // middle); kOutside for none.
  static std::int64_t Length(const LineAnchor& at, std::size_t k) {
    if (k == 2) {
      return at.starts->text.length;
    }
    const std::size_t neighbour = k < 2 ? k : k - 1;
    return at.neighbours[neighbour] == kNoLineHash ? kOutside
                                                   : at.starts->neighbours[neighbour].length;
  }
  static std::uint64_t Keyed(std::int64_t span) {
    return span == kOutside ? ~std::uint64_t{0} : static_cast<std::uint64_t>(span) >> 2;
  }

  using Candidates = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // anchor, line

  // Walks lines lo - 2..hi + 2 of the index, and adds the candidates among lines lo..hi to out,
  // in the order of their lines; more than most of them, and it stops there. False on a failed
  // read, or when stopped.
  bool Walk(const Document& document, std::int64_t size, std::int64_t lo, std::int64_t hi,
            Candidates& out, std::size_t most, std::atomic<bool>& stopped,
            const StopTest* should_stop) const {
    LinePass pass(document, size);
    const std::int64_t last = std::int64_t{document.line_count()} + 1;
    // The spans of lines m - 4..m (kept apart, so that they stay in registers) and their key:
    // the sum of each keyed span times kMultiplier to the power of its distance from m plus 1,
    // which the next line's span updates. Lines before the first are outside.
    std::int64_t s0 = kOutside;
    std::int64_t s1 = kOutside;
    std::int64_t s2 = kOutside;
    std::int64_t s3 = kOutside;
    std::int64_t s4 = kOutside;
    std::uint64_t key = 0;
    for (int k = 0; k < 5; ++k) {
      key = (key + Keyed(kOutside)) * kMultiplier;
    }
    for (std::int64_t m = std::max<std::int64_t>(1, lo - 2); m <= hi + 2;) {
      std::int64_t count = 2;  // the two lines past the last, outside
      if (m <= last && !pass.ReadChunk(m, count)) {
        return false;
      }
      if (Stopped(stopped, should_stop)) {
        return false;
      }
      for (const std::int64_t until = std::min(hi + 2, m + count - 1); m <= until; ++m) {
        std::int64_t span = kOutside;
        if (m <= last) {
          const std::int64_t start = pass.StartOf(m);
          const std::int64_t end = pass.EndOf(m);
          span = start < 0 || end < start || end > size ? kOutside : end - start;
        }
        key = (key - Keyed(s0) * kMultiplierTo5 + Keyed(span)) * kMultiplier;
        s0 = s1;
        s1 = s2;
        s2 = s3;
        s3 = s4;
        s4 = span;
        if ((filter_[key >> kFilterShift >> 6] >> (key >> kFilterShift & 63) & 1) != 0 &&
            m - 2 >= lo && !Offer(m - 2, key, {s0, s1, s2, s3, s4}, out, most)) {
          return true;
        }
      }
    }
    return true;
  }

  // Line n's window passed the filter: it is a candidate for each anchor whose lines' lengths
  // its spans have. False when out holds more than most.
  bool Offer(std::int64_t n, std::uint64_t key, std::array<std::int64_t, 5> spans, Candidates& out,
             std::size_t most) const {
    auto match = std::lower_bound(by_key_.begin(), by_key_.end(), std::pair(key, std::uint32_t{0}));
    for (; match != by_key_.end() && match->first == key; ++match) {
      const LineAnchor& at = anchors_[match->second].at;
      bool fits = true;
      for (std::size_t k = 0; k < 5 && fits; ++k) {
        const std::int64_t length = Length(at, k);
        fits = length == kOutside ? spans[k] == kOutside
                                  : spans[k] >= length && spans[k] <= length + 2;
      }
      if (fits) {
        out.emplace_back(match->second, static_cast<std::uint32_t>(n));
      }
    }
    return out.size() <= most;
  }

  // Reads the lines of each anchor's candidates, the nearest to its old line first (the earlier of
  // two as near), until one scores 4.
  void Confirm(const Document& document, const std::vector<Candidates>& candidates,
               std::vector<std::optional<LineNumber>>& found) const {
    // The candidates by anchor, each anchor's in the order of their lines, as the slices in turn
    // found them.
    std::vector<std::size_t> first(anchors_.size() + 1, 0);
    for (const Candidates& slice : candidates) {
      for (const auto& [i, n] : slice) {
        ++first[i + 1];
      }
    }
    std::partial_sum(first.begin(), first.end(), first.begin());
    std::vector<std::uint32_t> lines(first.back());
    std::vector<std::size_t> at(first.begin(), first.end() - 1);
    for (const Candidates& slice : candidates) {
      for (const auto& [i, n] : slice) {
        lines[at[i]++] = n;
      }
    }
    for (std::size_t i = 0; i < anchors_.size(); ++i) {
      const auto begin = lines.begin() + static_cast<std::ptrdiff_t>(first[i]);
      const auto end = lines.begin() + static_cast<std::ptrdiff_t>(first[i + 1]);
      const std::int64_t old = anchors_[i].line.value();
      auto after = std::lower_bound(begin, end, old);
      auto before = after;
      for (int reads = 0; reads < kMostReads && !found[i] && (before != begin || after != end);
           ++reads) {
        const bool back = before != begin && (after == end || old - before[-1] <= *after - old);
        const std::int64_t n = back ? *--before : *after++;
        if (AnchorOf(document, PassLine(n)).SameLines(anchors_[i].at)) {
          found[i] = PassLine(n);
        }
      }
    }
  }

  const std::vector<Anchor>& anchors_;
  std::vector<std::uint64_t> filter_;  // a bit for the top bits of each window's key
  std::vector<std::pair<std::uint64_t, std::uint32_t>> by_key_;  // window key, anchor; sorted
};

}  // namespace

std::optional<std::vector<std::optional<LineNumber>>> FindAnchoredLines(
    const Document& document, const std::vector<Anchor>& anchors, const StopTest& should_stop) {
  std::vector<std::optional<LineNumber>> found(anchors.size());
  const std::int64_t size = DocumentSize(document);
  if (size < 0) {
    return std::nullopt;
  }
  // Those still in place need no search, nor those that the window pass finds.
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    if (AnchorOf(document, anchors[i].line).SameLines(anchors[i].at)) {
      found[i] = anchors[i].line;
    }
  }
  if (WindowPass windows(anchors, found);
      !windows.empty() && !windows.Find(document, size, found, should_stop)) {
    return std::nullopt;
  }
  std::vector<TextGroup> groups;
  auto texts = std::make_unique<TextFilter>();
  auto lines = std::make_unique<LineFilter>();
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    if (found[i]) {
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
    texts->set(text % kFilterBits);
    lines->Add(anchors[i].at.starts);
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
      const LineAnchor& at = anchors[i].at;
      for (const std::uint64_t neighbour : at.neighbours) {
        group.by_neighbour.emplace_back(neighbour, i);
      }
      group.every_neighbour = group.every_neighbour || !at.starts;
      for (const LineStart& start :
           at.starts ? at.starts->neighbours : std::array<LineStart, 4>{}) {
        group.neighbour_keys.push_back(StartKey(start));
      }
    }
    std::sort(group.neighbour_keys.begin(), group.neighbour_keys.end());
    for (const std::uint64_t key : group.neighbour_keys) {
      group.neighbour_key_filter.set(key % group.neighbour_key_filter.size());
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
  const Wanted wanted{anchors, groups, *texts, group_at, *lines};
  // The best of each slice is kept, and the best of those taken.
  const std::int64_t last = std::int64_t{document.line_count()} + 1;
  const std::int64_t slices = SliceCount(size, last);
  std::vector<std::vector<Candidate>> best(static_cast<std::size_t>(slices),
                                           std::vector<Candidate>(anchors.size()));
  std::atomic<bool> stopped = false;
  if (!SearchInSlices(slices, last, [&](std::int64_t k, std::int64_t lo, std::int64_t hi) {
        return SearchSlice(document, size, wanted, lo, hi, best[static_cast<std::size_t>(k)],
                           stopped, k == 0 ? &should_stop : nullptr);
      })) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    Candidate chosen;
    for (const std::vector<Candidate>& slice : best) {
      if (Better(slice[i], chosen)) {
        chosen = slice[i];
      }
    }
    if (!found[i] && chosen.line != kNoLine) {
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
            notes.bookmarks[anchor.bookmark] == anchor.line && anchor.line != kNoLine) {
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
  const LineNumber last = LastLine(document.line_count());
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    LineNumber& line = *targets[i];
    const LineNumber old = line;
    if (!(*found)[i]) {
      ++result.not_found;
      line = std::max(std::min(line, last), kFirstLine);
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
