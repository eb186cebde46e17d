/*
 * Hands out a document's lines one per call, in either direction, from two buffers refilled in
 * growing blocks. Next picks the line number, RecordOf turns it into a text offset through the
 * index buffer, and TextAt cuts the row at that offset out of the text buffer. Each buffer
 * remembers the range it holds, so a refill happens only when the wanted record or row falls
 * outside it.
 */
#include "document/line_scan.h"

#include <unistd.h>

#include <algorithm>

#include "document/index_record.h"

namespace velmorax {

namespace {

// Blocks start small, so that a scan that stops early reads little, and double up to these.
constexpr std::size_t kFirstRecordBlock = 1024;
constexpr std::size_t kMaxRecordBlock = 64 * 1024;
constexpr std::size_t kFirstTextBlock = 16 * 1024;
constexpr std::size_t kMaxTextBlock = 1024 * 1024;

}  // namespace

// Both buffers have their largest size from the start, so doubling a block never has to move them.
LineScanner::LineScanner(const Document& document, LineNumber first, ScanDirection direction)
    : document_(document),
      forward_(direction == ScanDirection::kForward),
      next_(first),
      more_(first != kNoLine && first - kFirstLine <= document.line_count()),
      records_(new char[kMaxRecordBlock * kRecordSize]),
      record_block_(kFirstRecordBlock),
      text_(new char[kMaxTextBlock]),
      text_block_(kFirstTextBlock) {}

bool LineScanner::Next(LineNumber& n, std::string_view& text) {
  if (!more_) {
    return false;
  }
  n = next_;
  std::int32_t offset = 0;
  // An unreadable record yields the error text as the row and the scan goes on, so no line number
  // is skipped.
  text = RecordOf(n, offset) ? TextAt(offset) : std::string_view(kIndexReadError);
  if (forward_) {
    more_ = n - kFirstLine < document_.line_count();
    ++next_;
  } else {
    more_ = n > kFirstLine;
    --next_;
  }
  return true;
}

bool LineScanner::RecordOf(LineNumber n, std::int32_t& offset) {
  std::int64_t record = RecordOfLine(n);
  if (record < records_first_ || record >= records_first_ + records_count_) {
    std::int64_t block = static_cast<std::int64_t>(record_block_);
    std::int64_t records = static_cast<std::int64_t>(document_.line_count()) + 1;
    // A backward block ends at the wanted record: record 5000 with a block of 1024 reads records
    // 3977 to 5000.
    std::int64_t first = forward_ ? record : std::max<std::int64_t>(0, record + 1 - block);
    std::int64_t count = forward_ ? std::min(block, records - record) : record + 1 - first;
    records_first_ = first;
    records_count_ =
        document_.ReadRecords(records_.get(), first, count) / static_cast<std::int64_t>(kRecordSize);
    record_block_ = std::min(record_block_ * 2, kMaxRecordBlock);
    if (record < records_first_ || record >= records_first_ + records_count_) {
      return false;
    }
  }
  offset = LoadRecord(records_.get() + (record - records_first_) * kRecordSize);
  return true;
}

std::string_view LineScanner::TextAt(std::int64_t offset) {
  if (offset < 0) {
    return {};
  }
  const std::int64_t wanted = static_cast<std::int64_t>(RowReadSize(document_.encoding()));
  // A row cut off by the buffer's end counts as in hand only if the document ends there too.
  bool in_hand = offset >= text_start_ && (offset + wanted <= text_end_ || text_reaches_end_);
  if (!in_hand) {
    // Blocks grow while the scan runs on through the text; a jump, which only a damaged index
    // makes, starts small again.
    std::int64_t block = static_cast<std::int64_t>(text_block_);
    bool runs_on = forward_ ? offset >= text_start_ && offset <= text_end_
                            : offset < text_start_ && text_start_ - offset <= block;
    text_block_ = runs_on ? std::min(text_block_ * 2, kMaxTextBlock) : kFirstTextBlock;
    block = static_cast<std::int64_t>(text_block_);
    // Backward, the block ends just after the row's bytes, leaving the rest for earlier lines.
    std::int64_t start = forward_ ? offset : std::max<std::int64_t>(0, offset + wanted - block);
    ssize_t got = pread(document_.document_fd(), text_.get(), text_block_, start);
    if (got < 0) {
      // An empty range makes the next call read again.
      text_start_ = text_end_ = 0;
      text_reaches_end_ = false;
      return {};
    }
    text_start_ = start;
    text_end_ = start + got;
    text_reaches_end_ = got < block;
  }
  if (offset >= text_end_) {
    return {};
  }
  std::size_t available = static_cast<std::size_t>(std::min(wanted, text_end_ - offset));
  return RowIn({text_.get() + (offset - text_start_), available}, document_.encoding());
}

}  // namespace velmorax
