#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "document/line_access.h"
#include "document/line_number.h"
#include "platform/short_string.h"

namespace velmorax {

enum class ScanDirection { kForward, kBackward };

// Reads the lines of a document one after another, each exactly as FetchRow gives it, through
// large sequential reads of the index and of the document instead of two reads per line. Lines
// come one per call, so a caller can test the keyboard between two lines and stop at any point.
class LineScanner {
 public:
  // Starts at line first and runs forward up to line line_count + 1, or backward down to line
  // 1. A first line outside 1..line_count + 1 gives no lines.
  LineScanner(const Document& document, LineNumber first, ScanDirection direction);

  // The number and text of the next line; false once the scan is over. The text stays valid
  // until the next call.
  bool Next(LineNumber& n, std::string_view& text);

 private:
  // The record of line n, read with the block of records around it; false when unreadable.
  bool RecordOf(LineNumber n, std::int32_t& offset);
  // The text of the line that begins at offset, read with the block of text around it.
  std::string_view TextAt(std::int64_t offset);

  const Document& document_;
  const bool forward_;
  LineNumber next_;
  bool more_;

  std::unique_ptr<char[]> records_;
  std::size_t record_block_;        // records to read at the next refill
  std::int64_t records_first_ = 0;  // the record index of records_[0]
  std::int64_t records_count_ = 0;

  std::unique_ptr<char[]> text_;
  std::size_t text_block_;       // bytes to read at the next refill
  std::int64_t text_start_ = 0;  // the document offset of text_[0]
  std::int64_t text_end_ = 0;
  bool text_reaches_end_ = false;  // the last refill stopped at the end of the document
};

}  // namespace velmorax
