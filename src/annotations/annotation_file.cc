#include "annotations/annotation_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "annotations/annotation_merge.h"
#include "annotations/sorting.h"
#include "annotations/title_text.h"
#include "platform/descriptor.h"
#include "platform/string_utils.h"

namespace velmorax {
namespace {

constexpr char kSeparator = '/';
constexpr char kEndOfFile = 0x1a;  // Ctrl-Z, as DOS editors leave it
constexpr std::string_view kLineEnd = "\r\n";

// Fills a buffer with the next bytes of the file; 0 at its end.
using ByteSource = std::function<std::size_t(char* buffer, std::size_t size)>;

// The lines of the file as the loader takes them: CR, CR LF or LF ends a line, a Ctrl-Z or the
// end of the bytes ends the file, and only the first 80 characters of a line are kept. Once the
// file has ended every further line is empty.
class LineReader {
 public:
  explicit LineReader(ByteSource source) : source_(std::move(source)) {}

  ShortString<80> ReadLine() {
    ShortString<80> line;
    for (int c = NextByte(); c >= 0; c = NextByte()) {
      if (c == '\n') {
        return line;
      }
      if (c == '\r') {
        if (PeekByte() == '\n') {
          NextByte();
        }
        return line;
      }
      line.push_back(static_cast<char>(c));
    }
    return line;
  }

 private:
  int PeekByte() {
    if (next_ == size_ && !ended_) {
      next_ = 0;
      size_ = source_(buffer_.data(), buffer_.size());
      ended_ = size_ == 0;
    }
    if (ended_ || buffer_[next_] == kEndOfFile) {
      ended_ = true;
      return -1;
    }
    return static_cast<unsigned char>(buffer_[next_]);
  }

  int NextByte() {
    int c = PeekByte();
    if (c >= 0) {
      ++next_;
    }
    return c;
  }

  ByteSource source_;
  std::array<char, 4096> buffer_{};
  std::size_t next_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
};

// A number field: optional blanks and sign, then decimal digits only ("$" hex is not a number
// here).
std::optional<std::int64_t> FieldNumber(std::string_view field) {
  if (field.find('$') != std::string_view::npos) {
    return std::nullopt;
  }
  return ParseInteger(field, std::numeric_limits<std::int64_t>::max());
}

// The value of a number field when it fits T, otherwise fallback.
template <typename T>
T FieldValue(std::string_view field, T fallback) {
  std::optional<std::int64_t> value = FieldNumber(field);
  if (!value || *value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max()) {
    return fallback;
  }
  return static_cast<T>(*value);
}

// Title/Line and MarkerText/Column lines: the first field and the number after it, which is
// fallback when there is no separator or no valid number.
template <typename T>
std::pair<ShortString<80>, T> TextAndNumber(std::string_view line, T fallback) {
  std::size_t position = 0;
  Field text = NextField(line, position, kSeparator);
  T number = fallback;
  if (text.ended_by_separator) {
    number = FieldValue<T>(NextField(line, position, kSeparator).text, fallback);
  }
  return {text.text, number};
}

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value >= low && value <= high;
}

void ReadAnnotations(LineReader& reader, TextEncoding encoding, Annotations& tables,
                     LineNumber& current_line, ColorSettings& colors) {
  std::array<std::int32_t, 6> header = ParseHeaderLine(reader.ReadLine());
  // A count out of range is refused, not clamped: its section then reads as empty.
  tables.chapter_count = InRange(header[0], 0, kMaxChapters) ? header[0] : 0;
  tables.keyword_count = InRange(header[1], 0, kMaxKeywords) ? header[1] : 0;
  if (header[2] >= 0) {
    current_line = LineNumber{static_cast<std::uint32_t>(header[2])};
  }
  // Black (0) comes back too: it is a colour the reader can choose.
  if (InRange(header[3], 0, 15)) {
    colors.viewer_foreground = header[3];
  }
  if (InRange(header[4], 0, 7)) {
    colors.viewer_background = header[4];
  }
  if (InRange(header[5], 0, 15)) {
    colors.viewer_highlight = header[5];
  }
  // A hand-edited title or keyword longer than its field loses its end, never part of a
  // character.
  constexpr std::size_t kTitleBytes = decltype(ChapterEntry::title)::kCapacity;
  constexpr std::size_t kKeywordBytes = KeywordTable::value_type::kCapacity;
  for (int k = 1; k <= tables.chapter_count; ++k) {
    auto [title, line] = TextAndNumber<std::uint32_t>(reader.ReadLine(), 0);
    tables.chapters[k] = {CutText(title.view(), kTitleBytes, encoding), LineNumber{line}};
  }
  for (int k = 1; k <= tables.keyword_count; ++k) {
    tables.keywords[k] = CutText(reader.ReadLine(), kKeywordBytes, encoding);
  }
  for (PageFindSetting* setting : {&tables.odd_page_find, &tables.even_page_find}) {
    auto [marker, column] = TextAndNumber<std::int16_t>(reader.ReadLine(), -1);
    *setting = {marker, column};
  }
  SortChapters(tables.chapters, 1, tables.chapter_count, ChapterSortMode::ByLine);
  SortKeywords(tables.keywords, 1, tables.keyword_count, encoding);
}

FileVersion VersionOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, status.st_size, StampOf(status)};
}

// The version of an ordinary file; none for anything else, or no file at all.
std::optional<FileVersion> OrdinaryFileVersion(int fd) {
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return VersionOf(status);
}

// Bytes from fd; a read error ends the file where it happened.
std::size_t ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = read(fd, buffer, size);
    if (n >= 0) {
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) {
      return 0;
    }
  }
}

// Line ends and Ctrl-Z inside a text would cut the file short on reading.
template <std::size_t N>
void LineBreaksToSpaces(ShortString<N>& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n' || text[i] == kEndOfFile) {
      text[i] = ' ';
    }
  }
}

void ReadAnnotationFile(int fd, TextEncoding encoding, Annotations& tables,
                        LineNumber& current_line, ColorSettings& colors) {
  LineReader reader([fd](char* buffer, std::size_t size) { return ReadSome(fd, buffer, size); });
  ReadAnnotations(reader, encoding, tables, current_line, colors);
}

// The file a name refers to, locked against other saves until it is closed.
struct LockedFile {
  Descriptor file;
  FileVersion version;
};

// None when the name holds no ordinary file that can be read. A save that held the lock before
// has replaced the file it locked, so the lock only counts once the name still refers to it.
std::optional<LockedFile> LockCurrentFile(const std::string& file_name) {
  for (;;) {
    // O_NONBLOCK: a FIFO in the file's place must not hang the save.
    Descriptor file(open(file_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    std::optional<FileVersion> opened = OrdinaryFileVersion(file.get());
    if (!opened) {
      return std::nullopt;
    }
    // Where locks are not supported the save still merges, only unguarded.
    while (flock(file.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat named {};
    if (stat(file_name.c_str(), &named) == 0 && named.st_dev == opened->device &&
        named.st_ino == opened->inode) {
      return LockedFile{std::move(file), *opened};
    }
  }
}

// The version of the file under the name if it holds exactly bytes. Once a save has renamed its
// file into place the lock no longer covers it, and another save may already have replaced it;
// without a version, the next save merges with whatever is there.
std::optional<FileVersion> VersionIfHolding(const std::string& file_name, std::string_view bytes) {
  Descriptor file(open(file_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  std::optional<FileVersion> version = OrdinaryFileVersion(file.get());
  if (!version || version->size != static_cast<std::int64_t>(bytes.size())) {
    return std::nullopt;
  }
  std::string held(bytes.size() + 1, '\0');  // one more, to see that the file ends there
  std::size_t length = 0;
  while (std::size_t n = ReadSome(file.get(), held.data() + length, held.size() - length)) {
    length += n;
  }
  held.resize(length);
  return held == bytes ? version : std::nullopt;
}

// Whether another reader saved the file now under the name since base was read: it is another
// file or the same one changed, and not older than the one read. An older one is what a save to
// the other of the two places annotations are kept finds left there from before; it is simply
// replaced.
bool SavedSince(const FileVersion& current, const std::optional<FileVersion>& read) {
  if (!read) {
    return true;
  }
  return current != *read && current.modified >= read->modified;
}

// The form the file holds the tables in.
void PutInFileForm(Annotations& tables, TextEncoding encoding, ChapterSortMode& sort_mode) {
  // The loader sorts both tables once more. The sort leaves equal keys in another order, but
  // twice over a sorted table it gives the table back, so sorting here as well makes what is
  // saved load and save again to the same bytes (two keywords differing in case would otherwise
  // trade places on every run).
  sort_mode = ChapterSortMode::ByLine;
  SortChapters(tables.chapters, 1, tables.chapter_count, ChapterSortMode::ByLine);
  SortKeywords(tables.keywords, 1, tables.keyword_count, encoding);
  for (int k = 1; k <= tables.chapter_count; ++k) {
    SlashesToSpaces(tables.chapters[k].title);
    LineBreaksToSpaces(tables.chapters[k].title);
  }
  for (int k = 1; k <= tables.keyword_count; ++k) {
    LineBreaksToSpaces(tables.keywords[k]);
  }
  for (PageFindSetting* setting : {&tables.odd_page_find, &tables.even_page_find}) {
    SlashesToSpaces(setting->marker_text);
    LineBreaksToSpaces(setting->marker_text);
  }
}

void AppendTextAndNumber(std::string& out, std::string_view text, std::string_view number) {
  out += text;
  out += kSeparator;
  out += number;
  out += kLineEnd;
}

}  // namespace

Field NextField(std::string_view line, std::size_t& position, char separator) {
  if (position >= line.size()) {
    return {};
  }
  std::size_t end = line.find(separator, position);
  Field field;
  field.ended_by_separator = end != std::string_view::npos;
  if (!field.ended_by_separator) {
    end = line.size();
  }
  field.text = line.substr(position, end - position);
  position = end + 1;
  return field;
}

std::array<std::int32_t, 6> ParseHeaderLine(std::string_view line) {
  std::array<std::int32_t, 6> numbers;
  numbers.fill(-1);
  std::size_t position = 0;
  for (std::size_t k = 0;; ++k) {
    Field field = NextField(line, position, kSeparator);
    if (k < numbers.size()) {
      if (std::optional<std::int64_t> value = FieldNumber(field.text)) {
        numbers[k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
      }
    }
    if (!field.ended_by_separator) {
      return numbers;
    }
  }
}

void ParseAnnotations(std::string_view bytes, TextEncoding encoding, Annotations& tables,
                      LineNumber& current_line, ColorSettings& colors) {
  LineReader reader([&bytes](char* buffer, std::size_t size) {
    std::size_t n = bytes.copy(buffer, size);
    bytes.remove_prefix(n);
    return n;
  });
  ReadAnnotations(reader, encoding, tables, current_line, colors);
}

AnnotationBase LoadAnnotations(const std::string& file_name, TextEncoding encoding,
                               Annotations& tables, LineNumber& current_line,
                               ColorSettings& colors) {
  // O_NONBLOCK: a FIFO in the file's place must not hang the start-up.
  Descriptor file(open(file_name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  std::optional<FileVersion> version = OrdinaryFileVersion(file.get());
  if (!version) {
    tables.chapter_count = 0;
    tables.keyword_count = 0;
    tables.odd_page_find = {};
    tables.even_page_find = {};
    current_line = kFirstLine;
  } else {
    ReadAnnotationFile(file.get(), encoding, tables, current_line, colors);
  }
  return {tables, version, {}};
}

LineNumber BringIntoDocument(LineNumber line, LineCount line_count) {
  const LineNumber last = LastLine(line_count);
  return line <= last ? line : std::max(last, kFirstLine);
}

std::string FormatAnnotations(Annotations& tables, TextEncoding encoding, LineNumber current_line,
                              const ColorSettings& colors, ChapterSortMode& sort_mode) {
  PutInFileForm(tables, encoding, sort_mode);
  const std::array<ShortString<80>, 6> header = {
      IntToText(tables.chapter_count),     IntToText(tables.keyword_count),
      WordToText(current_line.value()),    IntToText(colors.viewer_foreground),
      IntToText(colors.viewer_background), IntToText(colors.viewer_highlight)};
  std::string out;
  for (const ShortString<80>& number : header) {
    if (!out.empty()) {
      out += kSeparator;
    }
    out += number;
  }
  out += kLineEnd;
  for (int k = 1; k <= tables.chapter_count; ++k) {
    AppendTextAndNumber(out, tables.chapters[k].title, WordToText(tables.chapters[k].line.value()));
  }
  for (int k = 1; k <= tables.keyword_count; ++k) {
    out += tables.keywords[k];
    out += kLineEnd;
  }
  for (const PageFindSetting* setting : {&tables.odd_page_find, &tables.even_page_find}) {
    AppendTextAndNumber(out, setting->marker_text, IntToText(setting->column));
  }
  return out;
}

WriteResult SaveAnnotations(const DocumentFiles& files, const std::string& file_name,
                            TextEncoding encoding, Annotations& tables, LineNumber current_line,
                            const ColorSettings& colors, ChapterSortMode& sort_mode,
                            AnnotationBase& base) {
  // Held until the new file has taken the name: declared before the AtomicFile, it goes after.
  std::optional<LockedFile> current = LockCurrentFile(file_name);
  if (current && SavedSince(current->version, base.version)) {
    Annotations theirs;
    LineNumber their_line = kFirstLine;
    ColorSettings their_colors;
    ReadAnnotationFile(current->file.get(), encoding, theirs, their_line, their_colors);
    // Texts as the file holds them, so that a new title with a "/" equals the other's.
    PutInFileForm(tables, encoding, sort_mode);
    Annotations read = base.tables;
    FollowChapterMoves(read, base.moves);
    FollowChapterMoves(theirs, base.moves);
    MergeAnnotations(tables, read, theirs);
  }
  std::string bytes = FormatAnnotations(tables, encoding, current_line, colors, sort_mode);
  AtomicFile file(file_name, files.faults);
  if (!file.Create() || !file.Write(bytes) || !file.Commit()) {
    return {false, file.failure()};
  }
  base = {tables, VersionIfHolding(file_name, bytes), {}};
  return {true, ""};
}

}  // namespace velmorax
