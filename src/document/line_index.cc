#include "document/line_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/index_record.h"
#include "platform/program_exit.h"
#include "ui/prompts.h"
#include "ui/windows.h"

namespace velmorax {

namespace {

constexpr std::size_t kReadSize = std::size_t{1} << 20;
constexpr std::size_t kWriteSize = std::size_t{1} << 20;
// The widest text that a one-row prompt box shows without scrolling it away.
constexpr std::size_t kProgressTextLimit = 75;

// Bit i tells whether chunk[i] ends a line: an LF, or a CR with no LF after it. Reads the 64
// bytes of chunk and the byte after them.
std::uint64_t LineEndMask(const char* chunk) {
  std::uint64_t ends = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (int k = 0; k < 4; ++k) {
    const char* p = chunk + 16 * k;
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    __m128i end =
        _mm_or_si128(_mm_cmpeq_epi8(here, lf),
                     _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr)));
    ends |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(end))) << (16 * k);
  }
#else
  for (int i = 0; i < 64; ++i) {
    bool end = chunk[i] == '\n' || (chunk[i] == '\r' && chunk[i + 1] != '\n');
    ends |= static_cast<std::uint64_t>(end) << i;
  }
#endif
  return ends;
}

// Finds the line ends of a document handed over in consecutive blocks and stores the record of
// the line start after each. An LF ends a line, and so does a CR, together with an LF right
// after it.
class LineEndScanner {
 public:
  // Stores the records that the block completes at out; returns the end of what it stored,
  // at most 4 * (size + 1) bytes on.
  char* Scan(const char* block, std::size_t size, char* out) {
    if (size == 0) {
      return out;
    }
    if (cr_pending_ && block[0] != '\n') {
      out = Store(out, 0);
    }
    cr_pending_ = false;
    std::size_t i = 0;
    // Whole chunks with the byte after them still in the block.
    for (; i + 64 < size; i += 64) {
      for (std::uint64_t ends = LineEndMask(block + i); ends != 0; ends &= ends - 1) {
        out = Store(out, i + static_cast<std::size_t>(__builtin_ctzll(ends)) + 1);
      }
    }
    for (; i < size; ++i) {
      if (block[i] == '\n') {
        out = Store(out, i + 1);
      } else if (block[i] == '\r') {
        if (i + 1 == size) {
          cr_pending_ = true;
        } else if (block[i + 1] != '\n') {
          out = Store(out, i + 1);
        }
      }
    }
    start_ += static_cast<std::int64_t>(size);
    return out;
  }

  // The record after a CR that ends the document.
  char* Finish(char* out) { return cr_pending_ ? Store(out, 0) : out; }

 private:
  char* Store(char* out, std::size_t offset_in_block) {
    StoreRecord(out,
                static_cast<std::uint32_t>(start_ + static_cast<std::int64_t>(offset_in_block)));
    return out + kRecordSize;
  }

  std::int64_t start_ = 0;   // offset of the next block in the document
  bool cr_pending_ = false;  // the previous block ended with a CR
};

// Reads the document and writes the records; false on a failed read or write, or when the
// document has grown to 2 GiB or more.
bool WriteRecords(int document_fd, AtomicFile& index) {
  std::unique_ptr<char[]> block(new char[kReadSize]);
  std::unique_ptr<char[]> records(new char[kWriteSize + kRecordSize * (kReadSize + 2)]);
  char* end = records.get();
  StoreRecord(end, 0);
  end += kRecordSize;
  LineEndScanner scanner;
  std::int64_t total = 0;
  for (;;) {
    ssize_t n = read(document_fd, block.get(), kReadSize);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return false;
    }
    if (n == 0) {
      break;
    }
    total += n;
    if (total > kMaxDocumentSize) {
      return false;
    }
    end = scanner.Scan(block.get(), static_cast<std::size_t>(n), end);
    if (static_cast<std::size_t>(end - records.get()) >= kWriteSize) {
      if (!index.Write({records.get(), static_cast<std::size_t>(end - records.get())})) {
        return false;
      }
      end = records.get();
    }
  }
  end = scanner.Finish(end);
  return index.Write({records.get(), static_cast<std::size_t>(end - records.get())}) &&
         index.Commit();
}

void ReportCannotOpen(UiKit& ui, const std::string& name) {
  ui.console.Write("Could not open " + name + "!\a\r\n");
}

// Whole records, no more of them than the document has bytes plus one, and a last offset that
// lies inside the document or at its end.
bool IndexFitsDocument(const DocumentFiles& files) {
  struct stat document {};
  if (stat(files.document_name.c_str(), &document) != 0) {
    return false;
  }
  // Non-blocking, so that a named pipe in the index's place is replaced instead of waited for.
  int fd = open(files.index_file_name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat index {};
  char last[kRecordSize];
  bool whole = fstat(fd, &index) == 0 && index.st_size > 0 && index.st_size % kRecordSize == 0 &&
               index.st_size / static_cast<off_t>(kRecordSize) <= document.st_size + 1 &&
               pread(fd, last, kRecordSize, index.st_size - static_cast<off_t>(kRecordSize)) ==
                   static_cast<ssize_t>(kRecordSize);
  close(fd);
  if (!whole) {
    return false;
  }
  std::int32_t last_offset = LoadRecord(last);
  return last_offset >= 0 && last_offset <= document.st_size;
}

}  // namespace

bool ClockTime::IsValid() const {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

bool FileStamp::IsValid() const {
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year <= 1900 || year >= 2199 || month < 1 || month > 12) {
    return false;
  }
  int days = kMonthDays[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
  return day >= 1 && day <= days && ClockTime::IsValid();
}

bool FileStamp::SetFromFile(const std::string& name) {
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat st {};
  bool known = fstat(fd, &st) == 0;
  close(fd);
  std::tm utc{};
  if (!known || gmtime_r(&st.st_mtim.tv_sec, &utc) == nullptr) {
    return false;
  }
  year = utc.tm_year + 1900;
  month = utc.tm_mon + 1;
  day = utc.tm_mday;
  hour = utc.tm_hour;
  minute = utc.tm_min;
  second = utc.tm_sec;
  nanosecond = st.st_mtim.tv_nsec;
  return IsValid();
}

bool FileStamp::NotOlderThan(const FileStamp& other) const {
  return std::tie(year, month, day, hour, minute, second, nanosecond) >=
         std::tie(other.year, other.month, other.day, other.hour, other.minute, other.second,
                  other.nanosecond);
}

bool IndexIsCurrent(const DocumentFiles& files) {
  FileStamp index;
  FileStamp document;
  return index.SetFromFile(files.index_file_name) && document.SetFromFile(files.document_name) &&
         index.NotOlderThan(document) && IndexFitsDocument(files);
}

bool BuildLineIndex(UiKit& ui, const std::string& document_name, const std::string& index_name,
                    const FileFaults& faults) {
  int document_fd = open(document_name.c_str(), O_RDONLY | O_CLOEXEC);
  if (document_fd < 0) {
    ReportCannotOpen(ui, document_name);
    return false;
  }
  // The index is made again from the document whenever it is in doubt, so it need not wait for
  // the disk.
  AtomicFile index(index_name, faults, AtomicFile::Flush::kToCache);
  if (!index.Create()) {
    close(document_fd);
    ReportCannotOpen(ui, index_name);
    return false;
  }
  posix_fadvise(document_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  bool written = WriteRecords(document_fd, index);
  close(document_fd);
  return written;
}

void PrepareDocument(UiKit& ui, ProgramState& state, Document& document, const FileFaults& faults) {
  const DocumentFiles& files = state.files;
  struct stat st {};
  if (stat(files.document_name.c_str(), &st) == 0 && st.st_size > kMaxDocumentSize) {
    ReportError(ui, "Text file is too large (2 GiB or more)!");
    throw ProgramExit{1};
  }
  state.document_ready = true;
  state.index_rebuilt = false;
  if (!IndexIsCurrent(files)) {
    std::string text =
        ("Please wait... indexing " + files.document_name).substr(0, kProgressTextLimit);
    SavedWindow box;
    OpenPromptBox(ui, static_cast<int>(text.size()) + 2, 1, box);
    ui.console.Write(text);
    ui.console.Present();  // the build may take a while and reads no key
    state.document_ready = BuildLineIndex(ui, files.document_name, files.index_file_name, faults);
    ClosePromptBox(ui, box);
    state.index_rebuilt = true;
  }
  if (!state.document_ready) {
    ReportError(ui, "Could not create index!");
    return;
  }
  state.document_ready = document.Open(files.document_name, files.index_file_name);
  if (state.document_ready) {
    state.line_count = document.line_count();
  }
}

}  // namespace velmorax
