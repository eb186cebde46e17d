/*
 * Opens a document together with its line index and turns line numbers into text, rows of columns
 * or whole lines. LineOffset gets a line's start from its record, and reads at that offset supply
 * the bytes. ReadRecords joins the records of the index file with those Grow keeps in memory, so
 * that callers see one index. FollowChanges compares the file now under the document's name with
 * the fingerprint taken earlier, and has Grow index what was appended. In kCp437 a byte is a
 * column; UTF-8 text has to be walked from the line's start to find one.
 */
#include "document/line_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "document/index_build.h"
#include "document/index_record.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/threads.h"
#include "platform/utf8.h"

namespace velmorax {

Document::~Document() { Close(); }

Document& Document::operator=(Document&& other) noexcept {
  // Without this test a document assigned to itself would be closed and emptied before its members
  // are moved.
  if (this != &other) {
    Close();
    name_ = std::move(other.name_);
    document_fd_ = std::move(other.document_fd_);
    index_fd_ = std::move(other.index_fd_);
    // A move leaves plain numbers as they are, so the counts are zeroed by hand: other must not
    // claim records of an index it has given away.
    line_count_ = std::exchange(other.line_count_, 0);
    file_records_ = std::exchange(other.file_records_, 0);
    added_records_ = std::move(other.added_records_);
    fingerprint_ = std::exchange(other.fingerprint_, std::nullopt);
    device_ = other.device_;
    inode_ = other.inode_;
    encoding_ = other.encoding_;
    overstruck_ = other.overstruck_;
    closing_ = std::move(other.closing_);
  }
  return *this;
}

bool Document::Open(const std::string& document_name, const std::string& index_name) {
  // A failed open puts -1 in the Descriptor, which the other overload finds with valid().
  return Open(document_name, Descriptor(open(index_name.c_str(), O_RDONLY | O_CLOEXEC)));
}

bool Document::Open(const std::string& document_name, Descriptor index_fd) {
  // This comes before index_fd is taken in: Close resets index_fd_, and afterwards it would close
  // the new index.
  Close();
  index_fd_ = std::move(index_fd);
  document_fd_.Reset(open(document_name.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat index {};
  struct stat document {};
  // Even an empty document has the record 0, so an index shorter than one record is refused.
  if (!document_fd_.valid() || !index_fd_.valid() || fstat(index_fd_.get(), &index) != 0 ||
      index.st_size < static_cast<off_t>(kRecordSize) ||
      fstat(document_fd_.get(), &document) != 0) {
    Close();
    return false;
  }
  name_ = document_name;
  device_ = document.st_dev;
  inode_ = document.st_ino;
  file_records_ = index.st_size / static_cast<off_t>(kRecordSize);
  line_count_ = static_cast<LineCount>(file_records_ - 1);
  fingerprint_ = TakeFingerprint(document_fd_.get());
  encoding_ = DecideTextEncoding(document_fd_.get());
  overstruck_ = encoding_ == TextEncoding::kUtf8 && DecideOverstruck(document_fd_.get());
  return true;
}

// The name is looked up afresh while reads go through the open descriptor, so a file put in its
// place shows by its device or inode. kNone also covers the cases where nothing can be told: no
// fingerprint, or no file under the name.
DocumentChange Document::FollowChanges() {
  struct stat now {};
  if (!is_open() || !fingerprint_ || stat(name_.c_str(), &now) != 0) {
    return DocumentChange::kNone;
  }
  const DocumentFingerprint& read = *fingerprint_;
  if (now.st_dev != device_ || now.st_ino != inode_ || now.st_size < read.size) {
    return DocumentChange::kRewritten;
  }
  // At an equal size the modification stamp decides: a change of it means that bytes were written
  // over.
  if (now.st_size == read.size) {
    return StampOf(now) == read.modified ? DocumentChange::kNone : DocumentChange::kRewritten;
  }
  // Offsets past this size don't fit a record, so such growth is passed over and the lines already
  // indexed stay as they are.
  if (now.st_size > kMaxDocumentSize) {
    return DocumentChange::kNone;
  }
  return Grow(now.st_size) ? DocumentChange::kGrown : DocumentChange::kRewritten;
}

std::int64_t Document::LastRecord() const {
  // Records count from 0 and there are line_count_ + 1 of them, so the last has the number
  // line_count_.
  char record[kRecordSize];
  return ReadRecords(record, line_count_, 1) == std::int64_t{kRecordSize} ? LoadRecord(record) : -1;
}

// Scans from the last known line end to new_size and gathers the records apart, so that a failure
// at any step leaves the index and the fingerprint as they were. False makes FollowChanges report
// kRewritten.
bool Document::Grow(std::int64_t new_size) {
  const std::int64_t old_size = fingerprint_->size;
  const std::int64_t last = LastRecord();
  // The sampled blocks are taken over the old size, not the new, so that appended bytes alone
  // don't count as a change.
  if (last < 0 || last > old_size ||
      SampledBlocks(document_fd_.get(), old_size) != fingerprint_->sampled_blocks) {
    return false;
  }
  // The old last line end must still be one; a CR there is taken again with the byte after it.
  std::int64_t pos = last;
  // A last record of 0 means that no line end was found yet: nothing precedes it to check, and the
  // scan starts at the beginning.
  if (last > 0) {
    char end = 0;
    if (pread(document_fd_.get(), &end, 1, last - 1) != 1 || (end != '\r' && end != '\n')) {
      return false;
    }
    pos = end == '\r' ? last - 1 : last;
  }
  std::string records;
  char record[kRecordSize];
  const auto add = [&](std::int64_t offset) {
    StoreRecord(record, static_cast<std::uint32_t>(offset));
    records.append(record, kRecordSize);
  };
  // The old last record gets replaced below, so it is stored again here. After a CR the scan
  // settles it: "a\r" had the records 0 and 2; with "\n" appended the scan from byte 1 gives 3 in
  // place of 2, and with "b" appended it gives 2 again.
  if (pos == last) {
    add(last);
  }
  // Each block is read with the byte after it, which tells a CR LF from a CR alone.
  constexpr std::size_t kBlock = std::size_t{64} << 10;
  std::string bytes(kBlock + 1, '\0');
  while (pos < new_size) {
    const std::int64_t wanted = std::min<std::int64_t>(kBlock + 1, new_size - pos);
    if (pread(document_fd_.get(), bytes.data(), static_cast<std::size_t>(wanted), pos) != wanted) {
      return false;
    }
    // The extra byte is only looked at here; the next block starts with it and scans it.
    const std::int64_t block = std::min<std::int64_t>(kBlock, wanted);
    for (std::int64_t i = 0; i < block; ++i) {
      const char c = bytes[static_cast<std::size_t>(i)];
      // At the document's last byte nothing follows, so a CR there counts as a line end for now;
      // the next Grow starts from it again.
      const bool lf_follows = i + 1 < wanted && bytes[static_cast<std::size_t>(i) + 1] == '\n';
      if (c == '\n' || (c == '\r' && !lf_follows)) {
        add(pos + i + 1);
      }
    }
    pos += block;
  }
  const std::optional<DocumentFingerprint> grown = TakeFingerprint(document_fd_.get());
  // Another size means that the document changed during the scan, and the new fingerprint would
  // not match the records found.
  if (!grown || grown->size != new_size) {
    return false;
  }
  // The last record read from the file is replaced by the first of those found.
  if (added_records_.empty()) {
    // Only the count drops: the index file keeps the record, and ReadRecords stops before it.
    --file_records_;
  } else {
    added_records_.resize(added_records_.size() - kRecordSize);
  }
  added_records_ += records;
  // With 3 records in the file and one line appended after an LF, 2 stay in use from the file and
  // 2 come from memory, which makes 3 lines.
  line_count_ = static_cast<LineCount>(
      file_records_ + static_cast<std::int64_t>(added_records_.size() / kRecordSize) - 1);
  fingerprint_ = grown;
  return true;
}

// Copies up to count records, numbered from 0, to out and returns the bytes copied, fewer where
// the index ends or a read falls short. With 2 records in the file and 2 in memory, first 1 and
// count 3 take one from the file and two from memory: 12 bytes.
std::int64_t Document::ReadRecords(char* out, std::int64_t first, std::int64_t count) const {
  std::int64_t done = 0;
  if (first < file_records_) {
    const std::int64_t from_file = std::min(count, file_records_ - first);
    const ssize_t got =
        pread(index_fd_.get(), out, static_cast<std::size_t>(from_file) * kRecordSize,
              first * static_cast<std::int64_t>(kRecordSize));
    // Going on to the records in memory after a short read would leave a gap in out.
    if (got != static_cast<ssize_t>(from_file * static_cast<std::int64_t>(kRecordSize))) {
      return std::max<ssize_t>(got, 0);
    }
    done = from_file;
  }
  const std::int64_t added = static_cast<std::int64_t>(added_records_.size() / kRecordSize);
  const std::int64_t at = first + done - file_records_;
  if (at >= 0 && at < added && done < count) {
    const std::int64_t from_memory = std::min(count - done, added - at);
    std::memcpy(out + done * static_cast<std::int64_t>(kRecordSize),
                added_records_.data() + at * static_cast<std::int64_t>(kRecordSize),
                static_cast<std::size_t>(from_memory) * kRecordSize);
    done += from_memory;
  }
  return done * static_cast<std::int64_t>(kRecordSize);
}

void Document::CloseIndex() { index_fd_.Reset(); }

// One background close runs at a time: a second call first waits for the thread of the one before,
// and so does Close.
void Document::CloseInBackground(Descriptor fd) {
  if (closing_.joinable()) {
    closing_.join();
  }
  try {
    closing_ = StartQuietThread([fd = std::move(fd)]() mutable { fd.Reset(); });
  } catch (const std::system_error&) {
    // fd went with the body that could not start, and closed here.
  }
}

// Brings the document back to holding nothing, and may be called when it already does. Open, the
// assignment and the destructor rely on it. device_ and inode_ can keep old values, as
// FollowChanges looks at them only when there is a fingerprint.
void Document::Close() {
  if (closing_.joinable()) {
    closing_.join();
  }
  CloseIndex();
  document_fd_.Reset();
  line_count_ = 0;
  file_records_ = 0;
  added_records_.clear();
  fingerprint_.reset();
  name_.clear();
  encoding_ = TextEncoding::kCp437;
  overstruck_ = false;
}

std::string PlainText(std::string_view bytes, TextEncoding encoding) {
  // Without a backspace there is nothing overstruck to resolve, and in kCp437 a backspace is a
  // byte like the others.
  if (encoding != TextEncoding::kUtf8 || bytes.find('\b') == std::string_view::npos) {
    return std::string(bytes);
  }
  std::string plain;
  AppendPlainText(bytes, plain);
  return plain;
}

std::string_view UntilLineEnd(std::string_view bytes) {
  // npos is the largest value, so the smaller result is the first line end of either kind, and
  // with neither the whole of bytes is kept.
  return bytes.substr(0, std::min(bytes.find('\r'), bytes.find('\n')));
}

// Text past kLineReadSize bytes is cut off. A negative offset, a failed read and the end of the
// document give an empty string, the same as an empty line.
ShortString<80> ReadLineAt(int document_fd, std::int64_t offset) {
  char bytes[kLineReadSize];
  ssize_t n = offset < 0 ? -1 : pread(document_fd, bytes, sizeof bytes, offset);
  if (n <= 0) {
    return {};
  }
  return UntilLineEnd({bytes, static_cast<std::size_t>(n)});
}

namespace {

// Outside what a record can hold (negative records read as no text), so never taken for one.
constexpr std::int64_t kNoOffset = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kUnreadableRecord = kNoOffset + 1;

// Where line n starts, read from its record: kNoOffset for n outside 1..line_count + 1,
// kUnreadableRecord when the record cannot be read.
std::int64_t LineOffset(const Document& document, LineNumber n) {
  const LineCount before = n - kFirstLine;  // the record of line n follows these
  // A line just past the count is let through: its record says where the last line end stops, and
  // unfinished text may begin there.
  if (n == kNoLine || before > document.line_count()) {
    return kNoOffset;
  }
  char record[kRecordSize];
  if (document.ReadRecords(record, std::int64_t{before}, 1) != std::int64_t{kRecordSize}) {
    return kUnreadableRecord;
  }
  return LoadRecord(record);
}

}  // namespace

// The cut at kLineWidth counts bytes, which are columns only in kCp437, so FetchRow comes here for
// that encoding alone. An unreadable record shows as the text kIndexReadError in the line's place.
ShortString<80> FetchLine(const Document& document, LineNumber n) {
  const std::int64_t offset = LineOffset(document, n);
  if (offset == kNoOffset) {
    return {};
  }
  if (offset == kUnreadableRecord) {
    return kIndexReadError;
  }
  return ReadLineAt(document.document_fd(), offset).view().substr(0, kLineWidth);
}

std::string_view CutToRow(std::string_view line) {
  // Every ASCII character but the tab and the backspace of an overstruck one takes one column:
  // a row of those needs no counting.
  const std::size_t head = std::min(line.size(), kLineWidth + 1);
  // The byte after a full row is tested too: a backspace or a combining mark there still belongs
  // to the row's last character, so the columns must then be counted.
  if (std::none_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(head),
                   [](char byte) { return byte == '\t' || byte == '\b' || (byte & 0x80) != 0; })) {
    return line.substr(0, kLineWidth);
  }
  const std::vector<RowColumn> columns = CutToColumns(line, static_cast<int>(kLineWidth));
  return line.substr(0, columns.empty() ? 0 : columns.back().end);
}

// RowIn takes a UTF-8 line of exactly this size for one that the read cut off, so the bytes given
// to it must come from a read of this size.
std::size_t RowReadSize(TextEncoding encoding) {
  return encoding == TextEncoding::kCp437 ? kLineReadSize : kUtf8LineReadSize;
}

std::string_view RowIn(std::string_view bytes, TextEncoding encoding) {
  std::string_view line = UntilLineEnd(bytes);
  if (encoding == TextEncoding::kCp437) {
    return line.substr(0, kLineWidth);
  }
  // A read that ends inside the line may end inside a character, which the line goes on with
  // (a mark of many on one character): the row stops before it.
  if (line.size() == RowReadSize(encoding)) {
    line = line.substr(0, EndOfWholeCharacters(line));
  }
  return CutToRow(line);
}

std::string FetchRow(const Document& document, LineNumber n) {
  if (document.encoding() == TextEncoding::kCp437) {
    return std::string(FetchLine(document, n).view());
  }
  const std::int64_t offset = LineOffset(document, n);
  if (offset == kNoOffset) {
    return {};
  }
  if (offset == kUnreadableRecord) {
    return std::string(kIndexReadError);
  }
  std::string bytes(kUtf8LineReadSize, '\0');
  const ssize_t read = pread(document.document_fd(), bytes.data(), bytes.size(), offset);
  bytes.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
  // RowIn's view starts at the first of these bytes, so its size alone is enough to cut the string
  // in place.
  bytes.resize(RowIn(bytes, document.encoding()).size());
  return bytes;
}

LineBytes::LineBytes(const Document& document, LineNumber n) : document_(document) {
  const std::int64_t offset = LineOffset(document, n);
  if (offset == kUnreadableRecord) {
    // Read serves fixed_ while start_ is negative, so the error text is shown as though it were
    // the line.
    fixed_ = kIndexReadError;
  } else if (offset >= 0) {
    start_ = offset;
  }
}

// The view points into buffer_ or fixed_, and the next Read may overwrite buffer_. Callers take a
// result shorter than count for the end of the line.
std::string_view LineBytes::Read(std::int64_t from, std::size_t count) {
  if (start_ < 0) {
    const auto at = static_cast<std::size_t>(
        std::clamp<std::int64_t>(from, 0, static_cast<std::int64_t>(fixed_.size())));
    return fixed_.substr(at, count);
  }
  if (length_ >= 0) {
    // With length_ 10, a request for 5 bytes from 8 is cut to 2, and one from 12 to none.
    count = static_cast<std::size_t>(
        std::clamp<std::int64_t>(length_ - from, 0, static_cast<std::int64_t>(count)));
  }
  if (from < 0 || count == 0) {
    return {};
  }
  buffer_.resize(count);
  const std::int64_t got =
      ReadFullyAt(document_.document_fd(), buffer_.data(), count, start_ + from);
  const std::string_view bytes(buffer_.data(),
                               static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
  const std::string_view line = UntilLineEnd(bytes);
  // A line end, the document's end and a failed read all shorten the result, and each fixes the
  // length for later calls.
  if (line.size() < count) {
    length_ = from + static_cast<std::int64_t>(line.size());
  }
  return line;
}

namespace {

// A line is walked over this much at a time.
constexpr std::size_t kWalkBlock = std::size_t{16} << 10;

// Walks line n from its start to the stops, as WalkColumns does.
ColumnWalk WalkLine(LineBytes& line, std::int64_t stop_column, std::int64_t stop_offset) {
  ColumnWalk walked;
  for (;;) {
    const std::string_view bytes =
        line.Read(static_cast<std::int64_t>(walked.position), kWalkBlock);
    const bool at_end = bytes.size() < kWalkBlock;
    // WalkColumns counts bytes from the start of its block: once 16384 bytes are walked, a stop at
    // offset 20000 becomes 3616.
    const auto stop_position =
        static_cast<std::size_t>(std::max<std::int64_t>(stop_offset - walked.position, 0));
    const ColumnWalk step = WalkColumns(bytes, walked.column, stop_column, stop_position, at_end);
    // The position moves on by what the step took, not by the block's size, so that bytes left
    // over at a block's end are read again with those after them. The column is already counted
    // from the line's start.
    walked = {walked.position + step.position, step.column, step.stopped};
    if (step.stopped || at_end) {
      return walked;
    }
  }
}

}  // namespace

LineRow ReadLineRow(const Document& document, LineNumber n, std::int64_t first, int width) {
  LineBytes line(document, n);
  if (document.encoding() == TextEncoding::kCp437) {
    return RowAt(line, TextEncoding::kCp437, first, first, first, width);
  }
  const ColumnWalk start = WalkLine(line, first, INT64_MAX);
  if (!start.stopped) {
    return {};  // the line ends before the row begins
  }
  return RowAt(line, TextEncoding::kUtf8, static_cast<std::int64_t>(start.position), start.column,
               first, width);
}

// Offset and column must both name the start of the character that covers column first, so column
// is at most first; a larger one would wrap lead round.
LineRow RowAt(LineBytes& line, TextEncoding encoding, std::int64_t offset, std::int64_t column,
              std::int64_t first, int width) {
  LineRow row;
  // The columns before first of a character or tab that the left edge cuts.
  const auto lead = static_cast<std::size_t>(first - column);
  // For a row from column 10 in a tab that began at column 8, lead is 2: with width 80, 82 columns
  // are cut and the first 2 dropped below.
  const auto columns = static_cast<std::size_t>(std::max(width, 0)) + lead;
  if (encoding == TextEncoding::kCp437) {
    // The one byte more than the row shows whether the line goes on.
    const std::string_view bytes = line.Read(offset, columns + 1);
    row.columns = TextColumns(bytes.substr(0, columns), false);
    row.goes_on = bytes.size() > columns;
  } else {
    // Enough bytes for the row but where marks pile up on a character.
    for (std::size_t wanted = 4 * columns + 64;; wanted *= 2) {
      // A UTF-8 character has at most 4 bytes, and 64 more leave room for some marks. Column
      // modulo kTabStop makes tabs stop where they do in the whole line.
      const std::string_view bytes = line.Read(offset, wanted);
      row.columns =
          CutToColumns(bytes, static_cast<int>(columns), static_cast<int>(column % kTabStop));
      const std::size_t used = row.columns.empty() ? 0 : row.columns.back().end;
      // The row is settled once the line has ended, or when at least 4 bytes, room for a whole
      // character, lie beyond it. Otherwise a mark cut off by the read might still belong to the
      // last column.
      if (bytes.size() < wanted || used + 3 < bytes.size()) {
        row.goes_on = used < bytes.size();
        break;
      }
    }
  }
  row.columns.erase(row.columns.begin(), row.columns.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                   lead, row.columns.size())));
  // The left edge cut a wide character in two. Its right half can't be drawn alone, so a blank
  // takes the column and keeps the character's bytes.
  if (!row.columns.empty() && row.columns.front().shown == kWideRightHalf) {
    row.columns.front() = {row.columns.front().begin, row.columns.front().end, U' ', {}};
  }
  // The columns were counted from the start of the read; from here on their bytes count from the
  // start of the line.
  for (RowColumn& shown : row.columns) {
    shown.begin += static_cast<std::size_t>(offset);
    shown.end += static_cast<std::size_t>(offset);
  }
  return row;
}

std::int64_t ColumnOfByte(const Document& document, LineNumber n, std::int64_t offset) {
  if (document.encoding() == TextEncoding::kCp437) {
    return offset;
  }
  LineBytes line(document, n);
  // No column stops this walk, so it ends at the byte offset or, when the line is shorter, at the
  // line's end.
  return WalkLine(line, INT64_MAX, offset).column;
}

namespace {

constexpr std::size_t kWholeLinesBlock = std::size_t{256} << 10;

}  // namespace

WholeLines::WholeLines(const Document& document, LineNumber first) : document_(document) {
  const std::int64_t offset = LineOffset(document, first);
  // At -1 Next returns false at once, for a line out of range as for an unreadable record.
  pos_ = offset >= 0 ? offset : -1;
}

// Loads the block that begins at pos_. Next takes a block that isn't full for the end of the
// document.
bool WholeLines::Fill() {
  block_.resize(kWholeLinesBlock);
  const std::int64_t got = ReadFullyAt(document_.document_fd(), block_.data(), block_.size(), pos_);
  block_start_ = pos_;
  block_bytes_ = static_cast<std::size_t>(std::max<std::int64_t>(got, 0));
  return block_bytes_ > 0;
}

// Gives text without its line end, and last says that the line is complete; a line that runs over
// a block's end comes in several pieces. The piece points into block_, so it must be used before
// the next call.
bool WholeLines::Next(std::string_view& piece, bool& last) {
  if (pos_ < 0) {
    return false;
  }
  const auto in_block = [this] {
    return pos_ >= block_start_ && pos_ < block_start_ + static_cast<std::int64_t>(block_bytes_);
  };
  // After a line end that closes the document, Fill finds no bytes, so no empty line is given
  // after it.
  if (!in_block() && !Fill()) {
    pos_ = -1;
    return false;
  }
  const std::string_view rest(block_.data() + (pos_ - block_start_),
                              block_bytes_ - static_cast<std::size_t>(pos_ - block_start_));
  // The piece is empty for an empty line, and also when a line's text filled the block before and
  // its line end opens this one.
  const std::size_t end = rest.find_first_of("\r\n");
  piece = rest.substr(0, end);
  last = end != std::string_view::npos;
  pos_ += static_cast<std::int64_t>(piece.size());
  if (!last) {
    // The line goes on in the next block, or the document ends with it.
    last = block_bytes_ < block_.size();
    if (last) {
      pos_ = -1;
    }
    return true;
  }
  // The line end: CR LF as one, the LF perhaps in the next block.
  const bool cr = rest[end] == '\r';
  ++pos_;
  if (cr) {
    char next = 0;
    // Fill would overwrite block_ while piece still points into it, so a byte beyond the block is
    // read on its own.
    const bool lf = in_block()
                        ? block_[static_cast<std::size_t>(pos_ - block_start_)] == '\n'
                        : ReadFullyAt(document_.document_fd(), &next, 1, pos_) == 1 && next == '\n';
    pos_ += lf ? 1 : 0;
  }
  return true;
}

}  // namespace velmorax
