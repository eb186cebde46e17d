#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/index_record.h"
#include "document/line_access.h"
#include "document/line_scan.h"
#include "platform/descriptor.h"
#include "platform/files.h"

namespace velmorax {

// A document and the index a reader finds beside it, which need not fit the document.
struct IndexCase {
  std::string document;
  std::string index;
};

// The index a build writes: 0, then the offset after every LF and every CR that no LF follows.
inline std::string IndexOfText(std::string_view text) {
  std::string index(kRecordSize, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      index.resize(index.size() + kRecordSize);
      StoreRecord(index.data() + index.size() - kRecordSize, static_cast<std::uint32_t>(i + 1));
    }
  }
  return index;
}

// Makes a case of any bytes. Byte 0: the document is the body repeated (b0 & 63) + 1 times, and
// b0 >> 6 picks the index: 0 takes the tail as it is; else the document's own index, damaged by
// the tail read in groups of 7 bytes (operation, 16-bit record, 32-bit value): set a record,
// cut the file anywhere, swap two records, add to a record. Bytes 1 and 2: where the body ends.
inline IndexCase IndexCaseOf(std::string_view bytes) {
  if (bytes.size() < 3) {
    return {std::string(bytes), IndexOfText(bytes)};
  }
  const auto byte = [&bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::string_view rest = bytes.substr(3);
  const std::size_t split = (byte(1) | std::size_t{byte(2)} << 8) % (rest.size() + 1);
  IndexCase c;
  for (int k = 0; k <= (byte(0) & 63); ++k) {
    c.document += rest.substr(0, split);
  }
  const std::string_view tail = rest.substr(split);
  if (byte(0) >> 6 == 0) {
    c.index = tail;
    return c;
  }
  c.index = IndexOfText(c.document);
  for (std::size_t g = 0; g + 7 <= tail.size(); g += 7) {
    const std::size_t records = c.index.size() / kRecordSize;
    const auto at = static_cast<std::size_t>(static_cast<std::uint8_t>(tail[g + 1]) |
                                             static_cast<std::uint8_t>(tail[g + 2]) << 8);
    const std::int32_t value = LoadRecord(tail.data() + g + 3);
    if (records == 0) {
      break;
    }
    char* record = c.index.data() + at % records * kRecordSize;
    switch (tail[g] & 3) {
      case 0:
        StoreRecord(record, static_cast<std::uint32_t>(value));
        break;
      case 1:
        c.index.resize(at % (c.index.size() + 1));
        break;
      case 2:
        std::swap_ranges(record, record + kRecordSize,
                         c.index.data() + (at + 1) % records * kRecordSize);
        break;
      default:
        StoreRecord(record, static_cast<std::uint32_t>(LoadRecord(record)) +
                                static_cast<std::uint32_t>(value));
        break;
    }
  }
  return c;
}

// Bytes in a file that has no name in any directory, reached through /proc.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes) : fd_(memfd_create("velmorax-check", MFD_CLOEXEC)) {
    if (fd_.valid() && !WriteAll(fd_.get(), bytes)) {
      fd_.Reset();
    }
  }

  bool ok() const { return fd_.valid(); }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_.get()); }

 private:
  Descriptor fd_;
};

// Line n as the index and the document say: what the record names, up to the first CR or LF and
// at most max_bytes (79 as FetchLine gives it); empty for a line the index does not have or an
// offset outside the document.
inline std::string ExpectedLine(const IndexCase& c, LineNumber n,
                                std::size_t max_bytes = kLineWidth) {
  const std::int64_t records = static_cast<std::int64_t>(c.index.size() / kRecordSize);
  if (n == kNoLine || std::int64_t{n.value()} > records) {
    return {};
  }
  const std::int32_t offset =
      LoadRecord(c.index.data() + std::size_t{n - kFirstLine} * std::size_t{kRecordSize});
  if (offset < 0 || static_cast<std::size_t>(offset) >= c.document.size()) {
    return {};
  }
  const std::string_view rest =
      std::string_view(c.document).substr(static_cast<std::size_t>(offset));
  return std::string(rest.substr(0, std::min(rest.find_first_of("\r\n"), max_bytes)));
}

// Line n as its row shows it (FetchRow): the same in code page 437, cut to 79 columns in UTF-8.
inline std::string ExpectedRow(const IndexCase& c, LineNumber n, TextEncoding encoding) {
  if (encoding == TextEncoding::kCp437 || ExpectedLine(c, n).empty()) {
    return ExpectedLine(c, n);
  }
  const std::int32_t offset =
      LoadRecord(c.index.data() + std::size_t{n - kFirstLine} * std::size_t{kRecordSize});
  const std::string bytes = c.document.substr(static_cast<std::size_t>(offset), kUtf8LineReadSize);
  return std::string(RowIn(bytes, encoding));
}

// What reading lines through any index must give: the document opens when the index holds a
// record, FetchLine and the scans in both directions give every line as the records name it, and
// nothing reads outside the files. Returns what went wrong, empty when nothing did. Shared by the
// tests and the fuzzer.
inline std::string CheckLineAccess(const IndexCase& c) {
  MemoryFile document_file(c.document);
  MemoryFile index_file(c.index);
  if (!document_file.ok() || !index_file.ok()) {
    return {};  // nothing to check without the files
  }
  Document document;
  const bool opened = document.Open(document_file.path(), index_file.path());
  if (opened != (c.index.size() >= kRecordSize)) {
    return "the document opens with an index of " + std::to_string(c.index.size()) + " bytes";
  }
  if (!opened) {
    return {};
  }
  const LineCount count = document.line_count();
  const LineNumber last = LastLine(count);
  if (count != c.index.size() / kRecordSize - 1) {
    return "line count " + std::to_string(count) + " for " + std::to_string(c.index.size());
  }
  // Every line near the ends and a sample between, with numbers outside the document.
  std::vector<LineNumber> numbers = {kNoLine, last + 1, last + 2, LineNumber{UINT32_MAX}};
  for (LineNumber n = kFirstLine; n <= last;
       n = n.value() < 2000 || last - n < 2000 ? n + 1 : n + 97) {
    numbers.push_back(n);
  }
  for (LineNumber n : numbers) {
    if (FetchLine(document, n).view() != ExpectedLine(c, n)) {
      return "FetchLine of line " + std::to_string(n.value());
    }
  }
  const LineNumber middle{count / 3 + 1};
  for (auto [first, direction] :
       {std::pair{kFirstLine, ScanDirection::kForward}, std::pair{middle, ScanDirection::kForward},
        std::pair{last + 1, ScanDirection::kBackward},
        std::pair{middle, ScanDirection::kBackward}}) {
    const bool forward = direction == ScanDirection::kForward;
    LineScanner scan(document, first, direction);
    LineNumber expected = first;
    LineNumber n = kNoLine;
    std::string_view text;
    std::int64_t lines = 0;
    while (scan.Next(n, text)) {
      if (n != expected || text != ExpectedRow(c, n, document.encoding())) {
        return std::string(forward ? "forward" : "backward") + " scan from line " +
               std::to_string(first.value()) + " at line " + std::to_string(n.value());
      }
      expected = forward ? n + 1 : n - 1;
      ++lines;
    }
    if (lines != (forward ? std::int64_t{count} + 2 - first.value() : first.value())) {
      return "scan from line " + std::to_string(first.value()) + " gave " + std::to_string(lines);
    }
  }
  return {};
}

}  // namespace velmorax
