#include "document/line_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <system_error>

#include "document/index_build.h"
#include "document/index_record.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/utf8.h"

namespace velmorax {

Document::~Document() { Close(); }

bool Document::Open(const std::string& document_name, const std::string& index_name) {
  return Open(document_name, open(index_name.c_str(), O_RDONLY | O_CLOEXEC));
}

bool Document::Open(const std::string& document_name, int index_fd) {
  Close();
  index_fd_ = index_fd;
  document_fd_ = open(document_name.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat index {};
  if (document_fd_ < 0 || index_fd_ < 0 || fstat(index_fd_, &index) != 0 ||
      index.st_size < static_cast<off_t>(kRecordSize)) {
    Close();
    return false;
  }
  line_count_ = static_cast<LineNumber>(index.st_size / static_cast<off_t>(kRecordSize) - 1);
  encoding_ = DecideTextEncoding(document_fd_);
  overstruck_ = encoding_ == TextEncoding::kUtf8 && DecideOverstruck(document_fd_);
  return true;
}

void Document::CloseIndex() {
  if (index_fd_ >= 0) {
    close(index_fd_);
    index_fd_ = -1;
  }
}

void Document::CloseInBackground(int fd) {
  if (closing_.joinable()) {
    closing_.join();
  }
  try {
    closing_ = StartQuietThread([fd] { close(fd); });
  } catch (const std::system_error&) {
    close(fd);
  }
}

void Document::Close() {
  if (closing_.joinable()) {
    closing_.join();
  }
  CloseIndex();
  if (document_fd_ >= 0) {
    close(document_fd_);
    document_fd_ = -1;
  }
  line_count_ = 0;
  encoding_ = TextEncoding::kCp437;
  overstruck_ = false;
}

std::string PlainText(std::string_view bytes, TextEncoding encoding) {
  if (encoding != TextEncoding::kUtf8 || bytes.find('\b') == std::string_view::npos) {
    return std::string(bytes);
  }
  std::string plain;
  AppendPlainText(bytes, plain);
  return plain;
}

std::string_view UntilLineEnd(std::string_view bytes) {
  return bytes.substr(0, std::min(bytes.find('\r'), bytes.find('\n')));
}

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
constexpr std::int64_t kNoLine = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kUnreadableRecord = kNoLine + 1;

// Where line n starts, read from its record: kNoLine for n outside 1..line_count + 1,
// kUnreadableRecord when the record cannot be read.
std::int64_t LineOffset(const Document& document, LineNumber n) {
  if (n == 0 || n - 1 > document.line_count()) {
    return kNoLine;
  }
  char record[kRecordSize];
  if (pread(document.index_fd(), record, kRecordSize,
            static_cast<off_t>(n - 1) * static_cast<off_t>(kRecordSize)) !=
      static_cast<ssize_t>(kRecordSize)) {
    return kUnreadableRecord;
  }
  return LoadRecord(record);
}

}  // namespace

ShortString<80> FetchLine(const Document& document, LineNumber n) {
  const std::int64_t offset = LineOffset(document, n);
  if (offset == kNoLine) {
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
  if (std::none_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(head),
                   [](char byte) { return byte == '\t' || byte == '\b' || (byte & 0x80) != 0; })) {
    return line.substr(0, kLineWidth);
  }
  const std::vector<RowColumn> columns = CutToColumns(line, static_cast<int>(kLineWidth));
  return line.substr(0, columns.empty() ? 0 : columns.back().end);
}

std::size_t RowReadSize(TextEncoding encoding) {
  return encoding == TextEncoding::kCp437 ? kLineReadSize : kUtf8LineReadSize;
}

std::string_view RowIn(std::string_view bytes, TextEncoding encoding) {
  const std::string_view line = UntilLineEnd(bytes);
  return encoding == TextEncoding::kCp437 ? line.substr(0, kLineWidth) : CutToRow(line);
}

std::string FetchRow(const Document& document, LineNumber n) {
  if (document.encoding() == TextEncoding::kCp437) {
    return std::string(FetchLine(document, n).view());
  }
  const std::int64_t offset = LineOffset(document, n);
  if (offset == kNoLine) {
    return {};
  }
  if (offset == kUnreadableRecord) {
    return std::string(kIndexReadError);
  }
  std::string bytes(kUtf8LineReadSize, '\0');
  const ssize_t read = pread(document.document_fd(), bytes.data(), bytes.size(), offset);
  bytes.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
  bytes.resize(RowIn(bytes, document.encoding()).size());
  return bytes;
}

LineBytes::LineBytes(const Document& document, LineNumber n) : document_(document) {
  const std::int64_t offset = LineOffset(document, n);
  if (offset == kUnreadableRecord) {
    fixed_ = kIndexReadError;
  } else if (offset >= 0) {
    start_ = offset;
  }
}

std::string_view LineBytes::Read(std::int64_t from, std::size_t count) {
  if (start_ < 0) {
    const auto at = static_cast<std::size_t>(
        std::clamp<std::int64_t>(from, 0, static_cast<std::int64_t>(fixed_.size())));
    return fixed_.substr(at, count);
  }
  if (length_ >= 0) {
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
    const auto stop_position =
        static_cast<std::size_t>(std::max<std::int64_t>(stop_offset - walked.position, 0));
    const ColumnWalk step = WalkColumns(bytes, walked.column, stop_column, stop_position, at_end);
    walked = {walked.position + step.position, step.column, step.stopped};
    if (step.stopped || at_end) {
      return walked;
    }
  }
}

}  // namespace

LineRow ReadLineRow(const Document& document, LineNumber n, std::int64_t first, int width) {
  LineBytes line(document, n);
  const auto columns = static_cast<std::size_t>(std::max(width, 0));
  LineRow row;
  if (document.encoding() == TextEncoding::kCp437) {
    const std::string_view bytes = line.Read(first, columns + 1);
    row.columns = TextColumns(bytes.substr(0, columns), false);
    for (RowColumn& column : row.columns) {
      column.begin += static_cast<std::size_t>(first);
      column.end += static_cast<std::size_t>(first);
    }
    row.goes_on = bytes.size() > columns;
    return row;
  }
  const ColumnWalk start = WalkLine(line, first, INT64_MAX);
  if (!start.stopped) {
    return row;  // the line ends before the row begins
  }
  // The columns before first of a character or tab that the left edge cuts.
  const auto lead = static_cast<std::size_t>(first - start.column);
  const auto offset = static_cast<std::int64_t>(start.position);
  // Enough bytes for the row but where marks pile up on a character.
  for (std::size_t wanted = 4 * (columns + lead) + 64;; wanted *= 2) {
    const std::string_view bytes = line.Read(offset, wanted);
    row.columns = CutToColumns(bytes, static_cast<int>(columns + lead),
                               static_cast<int>(start.column % kTabStop));
    const std::size_t used = row.columns.empty() ? 0 : row.columns.back().end;
    if (bytes.size() < wanted || used + 3 < bytes.size()) {
      row.goes_on = used < bytes.size();
      break;
    }
  }
  row.columns.erase(row.columns.begin(), row.columns.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                   lead, row.columns.size())));
  if (!row.columns.empty() && row.columns.front().shown == kWideRightHalf) {
    row.columns.front() = {row.columns.front().begin, row.columns.front().end, U' ', {}};
  }
  for (RowColumn& column : row.columns) {
    column.begin += start.position;
    column.end += start.position;
  }
  return row;
}

std::int64_t ColumnOfByte(const Document& document, LineNumber n, std::int64_t offset) {
  if (document.encoding() == TextEncoding::kCp437) {
    return offset;
  }
  LineBytes line(document, n);
  return WalkLine(line, INT64_MAX, offset).column;
}

}  // namespace velmorax
