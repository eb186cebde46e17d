/*
 * Checks how the line index of a document is built, judged current, reused and replaced, and how
 * the file stamps behind that judgement are read and compared. Typically a test writes a document
 * into a temporary directory, queues the keys or signal on a scripted terminal, runs
 * BuildLineIndex or PrepareDocument, and then compares the index bytes on disk with the line
 * offsets expected. The script has to be queued before the call, because the call runs to its end
 * or leaves by an exception. The FileStamp tests at the end need neither terminal nor document.
 */
#include "document/line_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/index_fixture.h"
#include "document/line_access_check.h"
#include "platform/program_exit.h"
#include "platform/scripted_terminal.h"
#include "testing/screen_text.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

namespace fs = std::filesystem;

// Sets access and modification time alike, so that tests can place two files a single nanosecond
// apart. A failed ASSERT leaves only this helper, and the calling test runs on.
void SetModified(const fs::path& file, std::time_t seconds, long nanoseconds) {
  timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Holds one document and its index in a directory of their own, with a user interface driven by a
// script. The terminal lives as long as the test, so bells and screen contents carry over between
// the rounds of a loop.
class LineIndexTest : public ::testing::Test {
 protected:
  LineIndexTest() : console_(terminal_), ui_(console_) {
    files_.document_name = (dir_.path() / "guide.txt").string();
    files_.annotation_file_name = (dir_.path() / "guide.ARD").string();
    files_.index_file_name = (dir_.path() / "guide.ARI").string();
  }

  // Builds the index of text and returns its bytes.
  std::string Build(const std::string& text) {
    dir_.Write("guide.txt", text);
    EXPECT_TRUE(BuildLineIndex(ui_, files_.document_name, files_.index_file_name).ok);
    return dir_.Read("guide.ARI");
  }

  // Drops the message PrepareDocument returns; tests read the outcome from the returned state and
  // from the screen. An exception that ends the program passes through to the caller.
  OpenDocument Prepare(Document& document, const FileFaults& faults = {}) {
    OpenDocument state;
    state.files = files_;
    PrepareDocument(ui_, state, document, faults);
    return state;
  }

  std::string Shown() const { return testing::ShownText(terminal_); }

  // A document with its index makes 2, so a higher count betrays a temporary file left behind.
  std::size_t FilesInDir() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_.path()), {}));
  }

  // The order of these members matters: the console is built on the terminal and the interface on
  // the console, and members are initialised in the order they are declared.
  testing::TempDir dir_;
  ScriptedTerminal terminal_;
  Console console_;
  UiKit ui_;
  DocumentFiles files_;
};

// An index has one record more than the document has line ends, since a line also begins after the
// last of them, even if it is empty. In "\n\r\n\r" the LF puts a start at 1, the CR LF pair only
// one at 3, and the final CR one at 4. The byte 0x1A ends no line; its text is written as two
// literals because the B would otherwise be taken as a further hex digit.
TEST_F(LineIndexTest, RecordsTheStartOfEveryLine) {
  struct Case {
    std::string text;
    std::vector<std::uint32_t> offsets;
  } cases[] = {
      {"", {0}},
      {"A\r\nB\r\n", {0, 3, 6}},
      {"A\r\nB", {0, 3}},
      {"A\rB\r", {0, 2, 4}},
      {"A\nB\n", {0, 2, 4}},
      {"A\r\r\nB", {0, 2, 4}},  // CR CR LF: an empty line between
      {"A\x1a"
       "B\x1a",
       {0}},
      {"\n\r\n\r", {0, 1, 3, 4}},
      {"\r", {0, 1}},
      {"\n\n", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Build(c.text), IndexBytes(c.offsets)) << ::testing::PrintToString(c.text);
  }
}

TEST_F(LineIndexTest, LargeDocumentsMatchTheByteByByteRules) {
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(7);
  // A third of the alphabet are CR and LF, which makes pairs and runs of line ends frequent at any
  // position.
  const char alphabet[] = {'a', 'b', '\r', '\n', '\x1a', '\0'};
  for (std::size_t size : {std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{3000},
                           std::size_t{(1 << 20) + 1000}, std::size_t{3 << 20}}) {
    std::string text(size, ' ');
    for (char& c : text) {
      c = alphabet[random() % sizeof alphabet];
    }
    EXPECT_EQ(Build(text), IndexOfText(text)) << size;
  }
  // Line ends across the boundaries of reads and of chunks.
  for (std::size_t at : {std::size_t{63}, std::size_t{64}, std::size_t{1 << 20}}) {
    for (const char* end : {"\r\n", "\r\r", "\n\r", "\rx"}) {
      std::string text((2 << 20) + 10, 'x');
      // Puts the first byte of the pair at at - 1 and the second at at. With at = 64, "\r\n" must
      // give one new line, at 65, while "\r\r" gives two, at 64 and 65; the CR can be judged only
      // once the byte beyond the boundary is known.
      text.replace(at - 1, 2, end);
      EXPECT_EQ(Build(text), IndexOfText(text)) << at << " " << ::testing::PrintToString(end);
    }
  }
  // Here the CR is the last byte of exactly 1 MiB, with no byte after it to decide whether an LF
  // follows. It still ends a line, so the last record equals the document's size.
  std::string ending_in_cr((1 << 20) - 1, 'x');
  ending_in_cr += '\r';
  EXPECT_EQ(Build(ending_in_cr), IndexBytes({0, 1 << 20}));
}

TEST_F(LineIndexTest, FailedBuildReportsAndKeepsTheOldIndex) {
  struct Case {
    FileFaults faults;
    int bells;  // "Could not open" with the index's name rings in the progress box too
  } cases[] = {
      {{FileFaults::Point::kCreate, -1}, 2},
      {{FileFaults::Point::kNone, 6}, 1},
      {{FileFaults::Point::kRename, -1}, 1},
  };
  for (const Case& c : cases) {
    dir_.Write("guide.txt", std::string(100000, '\n'));
    dir_.Write("guide.ARI", "old!");
    // Dates the index to 2001, before the document just written, so that Prepare has to attempt a
    // rebuild.
    SetModified(files_.index_file_name, 1000000000, 0);
    // The terminal counts bells over all rounds, so only the difference belongs to this case.
    int bells = terminal_.bells();
    terminal_.Type(" ");
    Document document;
    OpenDocument state = Prepare(document, c.faults);
    EXPECT_FALSE(state.document_ready);
    EXPECT_FALSE(document.is_open());
    EXPECT_NE(Shown().find("Could not create index!"), std::string::npos);
    EXPECT_EQ(dir_.Read("guide.ARI"), "old!");
    EXPECT_EQ(FilesInDir(), 2u);
    EXPECT_EQ(terminal_.bells() - bells, c.bells);
  }
}

// Each way of stopping leaves Prepare by an exception, and the index on disk must come through
// untouched, with no half-written file beside it.
TEST_F(LineIndexTest, EscCtrlCOrAnEndSignalStopTheBuildAndLeaveTheOldIndex) {
  struct Case {
    const char* what;
    std::function<void(ScriptedTerminal&)> script;
    int code;  // the exit code, 0 for a hangup
  } cases[] = {
      {"Esc", [](ScriptedTerminal& t) { t.TypeWhileBusy("\x1b"); }, 1},
      {"Ctrl-C", [](ScriptedTerminal& t) { t.TypeWhileBusy("\x03"); }, 130},
      {"SIGTERM", [](ScriptedTerminal& t) { t.Hangup(SIGTERM); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write("guide.txt", "A\r\nB\r\n");
    dir_.Write("guide.ARI", "old!");
    SetModified(files_.index_file_name, 1000000000, 0);
    c.script(terminal_);
    Document document;
    // Stays -1 if Prepare returns normally, which matches no case, so a build that was not stopped
    // fails the check.
    int code = -1;
    try {
      Prepare(document);
    } catch (const ProgramExit& exit) {
      code = exit.code;
    } catch (const TerminalHangup&) {
      code = 0;
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(dir_.Read("guide.ARI"), "old!");
    EXPECT_EQ(FilesInDir(), 2u);  // no temporary file
  }
}

TEST_F(LineIndexTest, AnyOtherKeyDuringTheBuildLetsItStartAgain) {
  dir_.Write("guide.txt", "A\r\nB\r\n");
  terminal_.TypeWhileBusy("x");
  Document document;
  EXPECT_TRUE(Prepare(document).document_ready);
  EXPECT_EQ(dir_.Read("guide.ARI"), IndexBytes({0, 3, 6}));
  // The key must be used up by the interruption and not be left for whatever reads the keyboard
  // next.
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(LineIndexTest, TheReplacedIndexIsUnlinkedAndClosedByTheTimeTheDocumentCloses) {
  // Listing the directory opens a descriptor itself, but does so in both counts, so the comparison
  // still holds.
  auto descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  dir_.Write("guide.txt", "A\r\nB\r\n");
  // This index fits the document, as 0 and 3 both begin lines; its age alone calls for the
  // rebuild.
  dir_.Write("guide.ARI", IndexBytes({0, 3}));
  SetModified(files_.index_file_name, 1000000000, 0);
  // Holding the old file open keeps it reachable after its name has passed to the new index. It is
  // opened before the first count, so it weighs the same in both.
  const int old_index = open(files_.index_file_name.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(old_index, 0);
  const auto before = descriptors();
  Document document;
  ASSERT_TRUE(Prepare(document).index_rebuilt);
  EXPECT_EQ(dir_.Read("guide.ARI"), IndexBytes({0, 3, 6}));
  struct stat old {};
  // Asks by descriptor, as the name now leads to the new file. A link count of 0 shows that no
  // name is left for the old one.
  ASSERT_EQ(fstat(old_index, &old), 0);
  EXPECT_EQ(old.st_nlink, 0u);
  document.Close();
  EXPECT_EQ(descriptors(), before);
  EXPECT_EQ(FilesInDir(), 2u);
  close(old_index);
}

TEST_F(LineIndexTest, MissingDocumentIsReportedInTheBox) {
  terminal_.Type(" ");
  EXPECT_FALSE(BuildLineIndex(ui_, files_.document_name, files_.index_file_name).ok);
  // Has to be read before Prepare below, which reports the missing document again and could add to
  // the count.
  EXPECT_EQ(terminal_.bells(), 1);
  EXPECT_FALSE(fs::exists(files_.index_file_name));
  Document document;
  EXPECT_FALSE(Prepare(document).document_ready);
  EXPECT_NE(Shown().find("Could not create index!"), std::string::npos);
}

TEST_F(LineIndexTest, PrepareBuildsOnceThenUsesTheIndex) {
  dir_.Write("guide.txt", "A\r\nB\r\nC");
  Document document;
  OpenDocument state = Prepare(document);
  EXPECT_TRUE(state.document_ready);
  EXPECT_TRUE(state.index_rebuilt);
  EXPECT_EQ(state.line_count, 2u);
  EXPECT_TRUE(document.is_open());
  EXPECT_EQ(dir_.Read("guide.ARI"), IndexBytes({0, 3, 6}));
  EXPECT_NE(
      terminal_.last_screen().RowUtf8(13).find("Please wait... indexing " + files_.document_name),
      std::string::npos);

  Document again;
  // The first document is still open here, and the index just built is newer than the text, so it
  // is used as it stands.
  state = Prepare(again);
  EXPECT_TRUE(state.document_ready);
  EXPECT_FALSE(state.index_rebuilt);
  EXPECT_EQ(state.line_count, 2u);
}

TEST_F(LineIndexTest, LongProgressTextIsCutToTheBox) {
  // The directory name alone takes 60 columns and the words before the path 24, so the text
  // overflows the box wherever the temporary directory lies.
  std::string deep = std::string(60, 'd');
  fs::create_directory(dir_.path() / deep);
  files_.document_name = (dir_.path() / deep / "guide.txt").string();
  files_.index_file_name = (dir_.path() / deep / "guide.ARI").string();
  dir_.Write(deep + "/guide.txt", "A\r\n");
  Document document;
  ASSERT_TRUE(Prepare(document).document_ready);
  // The box's text area is 76 columns, and a text that reached its last column would scroll.
  EXPECT_EQ(terminal_.last_screen().RowUtf8(13, 3, 78),
            ("Please wait... indexing " + files_.document_name).substr(0, 75) + " ");
}

// The document has 6 bytes, so offsets run from 0 to 6 and at most 7 records fit; eight are
// refused. 0xFFFFFFFF reads as -1. The index {0, 6} passes although it leaves out the line at 3:
// the check asks whether records begin lines, not whether a line is missing.
TEST_F(LineIndexTest, IndexIsCurrentWhenNotOlderAndFitting) {
  struct Case {
    const char* what;
    std::string index;
    long index_nanoseconds;
    bool current;
  } cases[] = {
      {"same time", IndexBytes({0, 3, 6}), 500, true},
      {"later", IndexBytes({0, 3, 6}), 501, true},
      {"one nanosecond older", IndexBytes({0, 3, 6}), 499, false},
      {"empty", "", 500, false},
      {"part of a record", IndexBytes({0, 3}) + "xy", 500, false},
      {"last record past the end", IndexBytes({0, 3, 7}), 500, false},
      {"last record at the end", IndexBytes({0, 6}), 500, true},
      {"negative last record", IndexBytes({0, 0xFFFFFFFF}), 500, false},
      {"more records than bytes", IndexBytes({0, 0, 0, 0, 0, 0, 0, 0}), 500, false},
  };
  for (const Case& c : cases) {
    dir_.Write("guide.txt", "A\r\nB\r\n");
    dir_.Write("guide.ARI", c.index);
    // Stamps are set after both writes, since writing a file would move its time again.
    SetModified(files_.document_name, 1700000000, 500);
    SetModified(files_.index_file_name, 1700000000, c.index_nanoseconds);
    EXPECT_EQ(IndexIsCurrent(files_.document_name, files_.index_file_name), c.current) << c.what;
  }
  fs::remove(files_.index_file_name);
  EXPECT_FALSE(IndexIsCurrent(files_.document_name, files_.index_file_name));
  // The reverse case: an index without its document is not current either.
  dir_.Write("guide.ARI", IndexBytes({0}));
  fs::remove(files_.document_name);
  EXPECT_FALSE(IndexIsCurrent(files_.document_name, files_.index_file_name));
}

TEST_F(LineIndexTest, ChangedDocumentIsIndexedAgain) {
  dir_.Write("guide.txt", "A\r\n");
  Document document;
  ASSERT_EQ(Prepare(document).line_count, 1u);
  dir_.Write("guide.txt", "A\r\nB\r\n");
  // The old index {0, 3} would also fit the longer text, so only the stamps can tell that it is
  // stale. Equal stamps count as current, hence the document is dated just after the index instead
  // of trusting the clock to move between two quick writes.
  struct stat index {};
  ASSERT_EQ(stat(files_.index_file_name.c_str(), &index), 0);
  SetModified(files_.document_name, index.st_mtim.tv_sec, index.st_mtim.tv_nsec + 1);
  Document again;
  OpenDocument state = Prepare(again);
  EXPECT_TRUE(state.index_rebuilt);
  EXPECT_EQ(state.line_count, 2u);
}

TEST_F(LineIndexTest, DocumentOf2GiBEndsTheProgram) {
  // The first size is the limit itself, 2147483648 bytes, one more than the largest signed 32-bit
  // offset.
  for (off_t size : {off_t{1} << 31, (off_t{1} << 31) + 5}) {
    int fd = open(files_.document_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);  // sparse: costs no disk
    close(fd);
    terminal_.Type(" ");
    Document document;
    try {
      Prepare(document);
      // Reached only if Prepare comes back instead of throwing, which would otherwise pass
      // unnoticed.
      ADD_FAILURE() << "returned";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.code, 1);
    }
    EXPECT_NE(Shown().find("Text file is too large (2 GiB or more)!"), std::string::npos);
    EXPECT_FALSE(fs::exists(files_.index_file_name));
  }
}

// Covers both sides of each limit: years from 1901 to 2198, months, days by length of month, and
// times up to 23:59:59, with no leap second. Every fourth year has a 29 February, 2100 included.
TEST(FileStampTest, ValidDates) {
  struct Case {
    int year, month, day, hour, minute, second;
    bool valid;
  } cases[] = {
      {2024, 2, 29, 12, 0, 0, true}, {2023, 2, 29, 12, 0, 0, false},
      {2100, 2, 29, 0, 0, 0, true},  // no century rule
      {1980, 1, 1, 0, 0, 0, true},   {1901, 12, 31, 23, 59, 59, true},
      {1900, 6, 1, 0, 0, 0, false},  {2199, 1, 1, 0, 0, 0, false},
      {2024, 0, 1, 0, 0, 0, false},  {2024, 13, 1, 0, 0, 0, false},
      {2024, 4, 31, 0, 0, 0, false}, {2024, 4, 30, 0, 0, 0, true},
      {2024, 1, 0, 0, 0, 0, false},  {2024, 1, 1, 24, 0, 0, false},
      {2024, 1, 1, 0, 60, 0, false}, {2024, 1, 1, 0, 0, 60, false},
      {2024, 1, 1, -1, 0, 0, false},
  };
  for (const Case& c : cases) {
    FileStamp stamp;
    stamp.year = c.year;
    stamp.month = c.month;
    stamp.day = c.day;
    stamp.hour = c.hour;
    stamp.minute = c.minute;
    stamp.second = c.second;
    EXPECT_EQ(stamp.IsValid(), c.valid) << c.year << "-" << c.month << "-" << c.day << " " << c.hour
                                        << ":" << c.minute << ":" << c.second;
    // IsValid is virtual, so a ClockTime reference must still reach the check of the date.
    // 2024-04-31 00:00:00 has a good time of day and fails by its day alone.
    const ClockTime& time = stamp;
    EXPECT_EQ(time.IsValid(), c.valid) << "through the base";
  }
}

TEST(FileStampTest, ReadsTheFileInUtcAndComparesToTheNanosecond) {
  testing::TempDir dir;
  fs::path file = dir.Write("a", "");
  SetModified(file, 951825600, 123456789);  // 2000-02-29 12:00:00 UTC
  FileStamp stamp;
  ASSERT_TRUE(stamp.SetFromFile(file.string()));
  EXPECT_EQ(stamp.year, 2000);
  EXPECT_EQ(stamp.month, 2);
  EXPECT_EQ(stamp.day, 29);
  EXPECT_EQ(stamp.hour, 12);
  EXPECT_EQ(stamp.minute, 0);
  EXPECT_EQ(stamp.second, 0);
  EXPECT_EQ(stamp.nanosecond, 123456789);

  FileStamp later = stamp;
  later.nanosecond += 1;
  EXPECT_TRUE(later.NotOlderThan(stamp));
  EXPECT_FALSE(stamp.NotOlderThan(later));
  EXPECT_TRUE(stamp.NotOlderThan(stamp));
  // The month goes down from 2 to 1 while the year goes up, so a comparison that did not put the
  // year first would get this wrong.
  FileStamp next_year = stamp;
  next_year.year += 1;
  next_year.month = 1;
  EXPECT_TRUE(next_year.NotOlderThan(stamp));
  EXPECT_FALSE(stamp.NotOlderThan(next_year));

  FileStamp missing;
  EXPECT_FALSE(missing.SetFromFile((dir.path() / "none").string()));
  // The file opens and has a time, but its year is out of range, so reading the stamp fails all
  // the same.
  SetModified(file, 8000000000, 0);  // 2223
  EXPECT_FALSE(stamp.SetFromFile(file.string()));
}

}  // namespace
}  // namespace velmorax
