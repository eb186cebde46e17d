#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "document/document_fingerprint.h"
#include "document/line_number.h"
#include "document/text_encoding.h"
#include "platform/descriptor.h"
#include "platform/short_string.h"
#include "platform/utf8.h"

namespace velmorax {

// How the document under its name stands against the text that was read.
enum class DocumentChange {
  kNone,
  kGrown,      // the same file, longer, the text read unchanged: its new lines are indexed
  kRewritten,  // another file under the name, or this one shorter or changed: to be read again
};

// The open document and its line index for the whole run. Only ever read.
class Document {
 public:
  Document() = default;
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  // Takes the other's files, closing its own: a document read again replaces the one in use only
  // once it is open.
  Document& operator=(Document&& other) noexcept;

  // Opens both files for reading and decides how the document's text is shown; false (and
  // nothing open) when either fails.
  bool Open(const std::string& document_name, const std::string& index_name);
  // The same with an index already open, which this object then owns (closed even on failure).
  bool Open(const std::string& document_name, Descriptor index);
  void CloseIndex();
  // Closes fd on a thread of its own, which Close waits for: an index that a new one replaced,
  // whose blocks the file system frees only as its last descriptor closes, which takes
  // milliseconds for a large one.
  void CloseInBackground(Descriptor fd);
  void Close();

  // Looks once (one stat of its name) whether the document changed since it was opened or last
  // grew. When it only grew, the records of its new lines are added in memory and line_count
  // follows; the index file is left as it is. A name that is gone (standard input's copy) and a
  // document grown to 2 GiB or more leave the text as it was read.
  DocumentChange FollowChanges();
  // Records first..first + count - 1 of the index as pread would read them into out: from the
  // index file, then those added in memory as the document grew. The bytes read.
  std::int64_t ReadRecords(char* out, std::int64_t first, std::int64_t count) const;
  // Whether records were added in memory, which the index file does not hold.
  bool grown() const { return !added_records_.empty(); }
  // The fingerprint of the text read, as it was opened or last grew; nothing when unreadable.
  const std::optional<DocumentFingerprint>& fingerprint() const { return fingerprint_; }

  bool is_open() const { return document_fd_.valid(); }
  // Records of the index minus 1: the lines that end with a line end.
  LineCount line_count() const { return line_count_; }
  int document_fd() const { return document_fd_.get(); }
  int index_fd() const { return index_fd_.get(); }
  TextEncoding encoding() const { return encoding_; }
  // Whether it is UTF-8 text overstruck as man writes it (DecideOverstruck).
  bool overstruck() const { return overstruck_; }

 private:
  // Where line_count_ + 1 begins, for FollowChanges to go on from.
  std::int64_t LastRecord() const;
  // Takes the growth of the document to new_size bytes; false when its old text changed.
  bool Grow(std::int64_t new_size);

  std::string name_;  // the name the document was opened by
  Descriptor document_fd_;
  Descriptor index_fd_;
  LineCount line_count_ = 0;
  // Records taken from the index file: all of them, or after growth all but the last, whose
  // place the first of added_records_ takes (a CR at the old end may have become a CR LF).
  std::int64_t file_records_ = 0;
  std::string added_records_;  // kRecordSize bytes each
  std::optional<DocumentFingerprint> fingerprint_;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  TextEncoding encoding_ = TextEncoding::kCp437;
  bool overstruck_ = false;
  std::jthread closing_;
};

// A line is read as this many bytes from its start and handed out as at most kLineWidth.
inline constexpr std::size_t kLineReadSize = 80;
inline constexpr std::size_t kLineWidth = 79;
inline constexpr std::string_view kIndexReadError = "!!ERROR ON READING INDEX FILE";

// The text of line n, at most 79 characters; empty for n outside 1..line_count + 1, and
// kIndexReadError when its record cannot be read.
ShortString<80> FetchLine(const Document& document, LineNumber n);
// Up to 80 bytes from offset, stopping before the first CR or LF; empty when nothing can be read.
ShortString<80> ReadLineAt(int document_fd, std::int64_t offset);
// The bytes before the first CR or LF.
std::string_view UntilLineEnd(std::string_view bytes);

// In UTF-8 mode a row of kLineWidth columns takes more bytes than kLineWidth: a line is read as
// this many bytes from its start.
inline constexpr std::size_t kUtf8LineReadSize = 1024;
// The bytes of line that a row of kLineWidth columns shows in UTF-8 mode: cut on a character
// boundary, a wide character that would not fit left out.
std::string_view CutToRow(std::string_view line);
// The bytes read from the start of a line for its row: kLineReadSize, or kUtf8LineReadSize.
std::size_t RowReadSize(TextEncoding encoding);
// The bytes of a row, from bytes read at the start of its line (RowReadSize of them, or fewer
// at the end of the document): up to the line end, then at most kLineWidth bytes in
// code-page-437 mode, CutToRow in UTF-8 mode, never ending inside a character the read cut.
std::string_view RowIn(std::string_view bytes, TextEncoding encoding);
// The bytes of line n that its row shows: FetchLine's in code-page-437 mode, RowIn's in UTF-8
// mode.
std::string FetchRow(const Document& document, LineNumber n);

// Bytes of a line as words are read from them (headings, titles): in UTF-8 mode each overstruck
// character as the character it shows, otherwise the bytes themselves.
std::string PlainText(std::string_view bytes, TextEncoding encoding);

// One line of the document, read piece by piece from its start and never past its end, so that
// a line of any length costs only the bytes asked for. A line outside 1..line_count + 1 reads as
// empty, one whose record cannot be read as kIndexReadError.
class LineBytes {
 public:
  LineBytes(const Document& document, LineNumber n);

  // Up to count bytes of the line from its byte from, fewer where the line ends; valid until
  // the next call.
  std::string_view Read(std::int64_t from, std::size_t count);

 private:
  const Document& document_;
  std::int64_t start_ = -1;   // where the line begins in the document; -1 when it has no bytes
  std::string_view fixed_;    // ... what it reads as then
  std::int64_t length_ = -1;  // the line's length, once its end was read; -1 before
  std::string buffer_;
};

// The lines of the document from line first on, one after another, each whole: its bytes up to
// its line end (CR LF, CR or LF), read in large blocks, a line longer than a block in pieces.
// After the first line's record the document's own line ends lead.
class WholeLines {
 public:
  WholeLines(const Document& document, LineNumber first);

  // The next piece of the line being read, valid until the next call; last says that the line
  // ends with it. False at the end of the document (an empty line there has no piece).
  bool Next(std::string_view& piece, bool& last);

 private:
  // Reads the block from pos_; false at the end of the document.
  bool Fill();

  const Document& document_;
  std::int64_t pos_ = -1;  // the next byte to give; -1 when there is none
  std::string block_;
  std::int64_t block_start_ = 0;
  std::size_t block_bytes_ = 0;
};

// What a row shows of a line: its columns, whose bytes count from the line's start, and whether
// the line has more columns after them.
struct LineRow {
  std::vector<RowColumn> columns;
  bool goes_on = false;
};
// The row of width columns that shows line n from its display column first (0 for its start):
// a code-page-437 glyph a byte, or in UTF-8 mode the characters in their columns with the tab
// stops of the whole line, a wide character or a tab cut at the left edge showing blanks in the
// columns in view. Reads the bytes up to the row's end only, a block at a time.
LineRow ReadLineRow(const Document& document, LineNumber n, std::int64_t first, int width);
// The row of at most width columns of line from its display column first, where the character
// at its offset, which stands at column (first or a little before it: a tab or a wide
// character that the left edge cuts), is the first shown.
LineRow RowAt(LineBytes& line, TextEncoding encoding, std::int64_t offset, std::int64_t column,
              std::int64_t first, int width);
// The display column of line n at which its byte offset stands.
std::int64_t ColumnOfByte(const Document& document, LineNumber n, std::int64_t offset);

}  // namespace velmorax
