/*
 * Checks how a document is read line by line through its index: opening, single lines and rows,
 * pieces of long lines, whole-line streaming, and following a file that changes while open. The
 * fixtures write a text and an index into a temporary directory and open both as a Document, which
 * the tests then read. Most indexes come from BuildLineIndex; others are written by hand, so that
 * records can be missing or wrong. The tests that damage or extend files do so after opening,
 * since the open descriptors and the line count kept in memory are what they exercise.
 */
#include "document/line_access.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document/index_fixture.h"
#include "document/line_index.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

// GoogleTest makes a new fixture object for each test, so a test starts with a closed Document.
// Within one test the open calls may be repeated, and the later document then takes the place of
// the earlier one.
class LineAccessTest : public ::testing::Test {
 protected:
  // The file names here and in index_name must stay the same as the literals given to dir_.Write,
  // or the tests would open other files than they wrote.
  std::string document_name() const { return (dir_.path() / "guide.txt").string(); }
  std::string index_name() const { return (dir_.path() / "guide.ARI").string(); }

  // Opens text with the index built for it.
  void OpenIndexed(const std::string& text) {
    dir_.Write("guide.txt", text);
    // The index is built from the file on disk, so the text has to be written first. A failed
    // ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(BuildLineIndex(document_name(), index_name()).ok);
    ASSERT_TRUE(document_.Open(document_name(), index_name()));
  }

  // Opens text with the given index bytes.
  void OpenWithIndex(const std::string& text, const std::string& index) {
    dir_.Write("guide.txt", text);
    dir_.Write("guide.ARI", index);
    ASSERT_TRUE(document_.Open(document_name(), index_name()));
  }

  testing::TempDir dir_;
  // Declared after dir_ and so destroyed before it: the descriptors are closed while the directory
  // object still exists.
  Document document_;
};

// The lengths 100, 80 and 79 lie on both sides of the cut: the first two lose their tail, the
// third is whole. Tab and 0x1A are ordinary bytes of a line, while CR LF, a lone CR and a lone LF
// each end one.
TEST_F(LineAccessTest, LinesAreCutAt79AndStopBeforeTheLineEnd) {
  std::string long_line(100, 'L');
  std::string eighty(80, 'E');
  std::string seventy_nine(79, 'S');
  OpenIndexed(long_line + "\r\n" + eighty + "\r\n" + seventy_nine + "\r\n" + "a\tb\x1a\r" +
              "lf\nnext\r\n" + "last");
  EXPECT_EQ(document_.line_count(), 6u);
  struct Case {
    LineNumber n;
    std::string text;
  } cases[] = {
      {0_line, ""},
      {1_line, long_line.substr(0, 79)},
      {2_line, eighty.substr(0, 79)},
      {3_line, seventy_nine},
      {4_line, "a\tb\x1a"},
      {5_line, "lf"},
      {6_line, "next"},
      {7_line, "last"},  // line_count + 1: the unterminated rest, exactly its own bytes
      {8_line, ""},
      {0xFFFFFFFF_line, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FetchLine(document_, c.n), c.text) << c.n;
  }
}

TEST_F(LineAccessTest, OpeningDecidesTheEncodingOfEachDocumentAndTheVariableForcesIt) {
  // C3 A9 and C3 A8 are complete two-byte UTF-8 characters. In the next text DA opens such a
  // character but C4 cannot continue it, so that text is not valid UTF-8 and falls to code page
  // 437.
  OpenIndexed("Caf\xc3\xa9 cr\xc3\xa8me\r\n");
  EXPECT_EQ(document_.encoding(), TextEncoding::kUtf8);
  OpenIndexed("\xda\xc4\xc4\xbf\r\n\xb3  \xb3\r\n");
  EXPECT_EQ(document_.encoding(), TextEncoding::kCp437);
  {
    // The document on disk is still the code-page-437 one, so only the variable can account for
    // the UTF-8 result. The braces end the variable's scope before the next document is opened.
    testing::ScopedEnv forced(kEncodingVariable, "UTF-8");
    ASSERT_TRUE(document_.Open(document_name(), index_name()));
    EXPECT_EQ(document_.encoding(), TextEncoding::kUtf8);
  }
  OpenIndexed("plain ASCII\r\n");
  EXPECT_EQ(document_.encoding(), TextEncoding::kUtf8);
  document_.Close();
  EXPECT_EQ(document_.encoding(), TextEncoding::kCp437);
}

// A document read again takes the place of the one in use by a move, which takes all that
// opening decided.
TEST_F(LineAccessTest, AMovedDocumentKeepsWhatOpeningDecided) {
  OpenIndexed("N\bNA\bAM\bME\bE\n       ls - list\n");
  ASSERT_TRUE(document_.overstruck());
  Document moved;
  moved = std::move(document_);
  EXPECT_TRUE(moved.overstruck());
  EXPECT_EQ(moved.encoding(), TextEncoding::kUtf8);
  EXPECT_EQ(FetchLine(moved, 2_line), "       ls - list");
  // The source must report itself closed after the move, as the descriptors now have one owner,
  // the target.
  EXPECT_FALSE(document_.is_open());
}

// A row's read of a UTF-8 line that stops inside a character (here the 512th of 512 marks on one
// base) ends before it; at the end of the document a broken byte is the line's own.
TEST(RowInTest, ARowNeverEndsInsideACharacterItsReadCut) {
  std::string marks;
  for (int i = 0; i < 512; ++i) {
    marks += "\xcc\x81";  // U+0301
  }
  // The read takes 1024 of the 1031 bytes: the base letter, 511 whole marks (1022 bytes) and the
  // first byte of the 512th. The marks take no columns of their own, so the read size and not the
  // row width decides the cut, at 1023 bytes.
  const std::string line = "a" + marks + " end X";
  const std::string_view read = std::string_view(line).substr(0, RowReadSize(TextEncoding::kUtf8));
  EXPECT_EQ(RowIn(read, TextEncoding::kUtf8), line.substr(0, 1 + 2 * 511));
  EXPECT_EQ(RowIn("ab\xcc", TextEncoding::kUtf8), "ab\xcc");
  EXPECT_EQ(RowIn(read, TextEncoding::kCp437), line.substr(0, 79));
}

TEST_F(LineAccessTest, LineAfterTheLastLineEndIsEmpty) {
  OpenIndexed("A\r\nB\r\n");
  EXPECT_EQ(document_.line_count(), 2u);
  EXPECT_EQ(FetchLine(document_, 2_line), "B");
  EXPECT_EQ(FetchLine(document_, 3_line), "");
}

// The CR stands at offset 100 and the tail fills 101 to 104. From 0 the 80-byte limit ends the
// read, from 30 the CR does after 70 bytes; 105 is the end of the file.
TEST_F(LineAccessTest, ReadLineAtGivesUpTo80Bytes) {
  OpenIndexed(std::string(100, 'x') + "\rtail");
  EXPECT_EQ(ReadLineAt(document_.document_fd(), 0), std::string(80, 'x'));
  EXPECT_EQ(ReadLineAt(document_.document_fd(), 30), std::string(70, 'x'));
  EXPECT_EQ(ReadLineAt(document_.document_fd(), 101), "tail");
  EXPECT_EQ(ReadLineAt(document_.document_fd(), 105), "");
  EXPECT_EQ(ReadLineAt(document_.document_fd(), 1000), "");
  EXPECT_EQ(ReadLineAt(document_.document_fd(), -1), "");
  EXPECT_EQ(ReadLineAt(-1, 0), "");
}

TEST_F(LineAccessTest, DamagedIndexGivesEmptyOrShiftedLines) {
  // Six records make five lines and the rest after them. 0xFFFFFFFF loads as -1, since records are
  // read as signed 32-bit values; 5 and 2 lie inside the text, so they give whatever starts there.
  OpenWithIndex("one\r\ntwo\r\n", IndexBytes({0, 1000, 0xFFFFFFFF, 5, 2, 0x7FFFFFFF}));
  EXPECT_EQ(document_.line_count(), 5u);
  EXPECT_EQ(FetchLine(document_, 1_line), "one");
  EXPECT_EQ(FetchLine(document_, 2_line), "");  // past the end
  EXPECT_EQ(FetchLine(document_, 3_line), "");  // negative
  EXPECT_EQ(FetchLine(document_, 4_line), "two");
  EXPECT_EQ(FetchLine(document_, 5_line), "e");  // decreasing
  EXPECT_EQ(FetchLine(document_, 6_line), "");
}

TEST_F(LineAccessTest, UnreadableRecordGivesTheErrorText) {
  OpenIndexed("A\r\nB\r\n");
  dir_.Write("guide.ARI", IndexBytes({0}));  // cut short behind the open file's back
  EXPECT_EQ(FetchLine(document_, 1_line), "A");
  EXPECT_EQ(FetchLine(document_, 2_line), kIndexReadError);
  document_.CloseIndex();
  EXPECT_TRUE(document_.is_open());
  EXPECT_EQ(FetchLine(document_, 1_line), kIndexReadError);
}

TEST_F(LineAccessTest, LineBytesGivesAnyPartOfALineAndNothingPastItsEnd) {
  const std::string long_line = std::string(5000, 'x') + "end";
  OpenIndexed("a\tb\r\n" + long_line + "\rnext\r\nlast");
  dir_.Write("guide.ARI", IndexBytes({0, 5, 5009}));  // line 4's record is missing now
  struct Case {
    LineNumber n;
    std::int64_t from;
    std::size_t count;
    std::string bytes;
  };
  const Case cases[] = {
      {1_line, 0, 100, "a\tb"},
      {1_line, 1, 2, "\tb"},
      {1_line, 3, 5, ""},
      {2_line, 4998, 100, "xxend"},
      {2_line, 0, 3, "xxx"},
      {2_line, 5003, 1, ""},
      {3_line, 0, 100, "next"},
      {4_line, 0, 100, std::string(kIndexReadError)},
      {4_line, 2, 5, std::string(kIndexReadError.substr(2, 5))},
      {5_line, 0, 100, ""},
      {0_line, 0, 100, ""},
  };
  for (const Case& c : cases) {
    LineBytes line(document_, c.n);
    // Read twice, so that what the first read learnt of the line's end is used too.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(line.Read(c.from, c.count), c.bytes) << "line " << c.n << " from " << c.from;
      line.Read(0, 1 << 20);
    }
  }
}

TEST_F(LineAccessTest, WholeLinesGivesEachLineUpToItsLineEndInPieces) {
  const std::string long_line(300 << 10, 'L');  // longer than a block
  OpenIndexed("one\r\ntwo\rthree\nfour\r\r\n" + long_line + "\r\nlast");
  // The CR after "four" ends that line and the CR LF behind it ends an empty one, which still
  // arrives as one piece of no bytes.
  const std::vector<std::string> lines = {"two", "three", "four", "", long_line, "last"};
  WholeLines whole(document_, 2_line);
  std::string_view piece;
  for (const std::string& expected : lines) {
    std::string line;
    int pieces = 0;
    for (bool last = false; !last;) {
      // The assertion also ends the loop when Next fails, as last might then never become true.
      ASSERT_TRUE(whole.Next(piece, last)) << expected.substr(0, 10);
      line += piece;
      ++pieces;
    }
    EXPECT_EQ(line, expected);
    EXPECT_EQ(pieces, expected.size() > (256 << 10) ? 2 : 1);
  }
  bool last = false;
  EXPECT_FALSE(whole.Next(piece, last));
}

TEST_F(LineAccessTest, OpenNeedsBothFilesAndOneRecord) {
  dir_.Write("guide.txt", "A");
  EXPECT_FALSE(document_.Open(document_name(), index_name()));
  dir_.Write("guide.ARI", "");
  EXPECT_FALSE(document_.Open(document_name(), index_name()));
  EXPECT_FALSE(document_.is_open());
  // The two stray bytes are no full record and are ignored. The single record gives a line count
  // of 0, and "A" is read as line_count + 1.
  dir_.Write("guide.ARI", IndexBytes({0}) + "xy");
  ASSERT_TRUE(document_.Open(document_name(), index_name()));
  EXPECT_EQ(document_.line_count(), 0u);
  EXPECT_EQ(FetchLine(document_, 1_line), "A");
  document_.Close();
  EXPECT_FALSE(document_.is_open());
  EXPECT_EQ(document_.line_count(), 0u);
}

// A document that changes while it is open.
class GrowingDocumentTest : public LineAccessTest {
 protected:
  // Opening in append mode extends the same file in place, so its inode stays and the change can
  // count as growth.
  void Append(const std::string& text) {
    std::ofstream(document_name(), std::ios::binary | std::ios::app) << text;
  }
  // Sets the document's modification time, which a rewrite within one clock tick may keep.
  void Touch(long seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, document_name().c_str(), times, 0), 0);
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (LineNumber n = kFirstLine; n <= LastLine(document_.line_count()) + 1; ++n) {
      lines.emplace_back(FetchLine(document_, n).view());
    }
    return lines;
  }
};

// For "a\r" and "\nb\r\n" the records were 0 and 2; the LF moves the second to 3, so growth has to
// replace the last old record and not just add to it.
TEST_F(GrowingDocumentTest, AppendedLinesAreIndexedInMemoryKeepingTheOldLineEnds) {
  struct Case {
    std::string text, appended;
    std::vector<std::string> lines;  // 1..line_count + 1 afterwards
  } cases[] = {
      {"a\r\nb\r\n", "c\r\nd\r\n", {"a", "b", "c", "d", ""}},
      {"a\nb", "c\nd", {"a", "bc", "d"}},          // the unterminated line goes on
      {"a\r", "\nb\r\n", {"a", "b", ""}},          // CR, then LF: one line end
      {"a\r\r", "\nb", {"a", "", "b"}},            // CR CR LF: two
      {"", "x\n", {"x", ""}},                      // an empty document
      {"a\n", "\r\r\n\n", {"a", "", "", "", ""}},  // CR, CR LF, LF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + "|" + c.appended);
    OpenIndexed(c.text);
    Append(c.appended);
    EXPECT_EQ(document_.FollowChanges(), DocumentChange::kGrown);
    EXPECT_EQ(Lines(), c.lines);
    // A second look finds nothing new, which shows that the first took the new size as its
    // starting point.
    EXPECT_EQ(document_.FollowChanges(), DocumentChange::kNone);
    // The index written for the grown document is the one a build gives.
    DocumentFiles files;
    files.index_file_name = index_name();
    ASSERT_TRUE(WriteGrownIndex(document_, files).ok);
    // Must be read before the build below, which writes to the same name.
    const std::string written = dir_.Read("guide.ARI");
    ASSERT_TRUE(BuildLineIndex(document_name(), index_name()).ok);
    EXPECT_EQ(written, dir_.Read("guide.ARI"));
  }
}

TEST_F(GrowingDocumentTest, GrowsAgainAndAgain) {
  OpenIndexed("1\n2\n");
  for (int k = 3; k <= 5; ++k) {
    Append(std::to_string(k) + "\n");
    ASSERT_EQ(document_.FollowChanges(), DocumentChange::kGrown);
  }
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1", "2", "3", "4", "5", ""}));
}

TEST_F(GrowingDocumentTest, AnythingButGrowthIsARewrite) {
  const std::string text = "first line\nsecond line\n" + std::string(20000, 'x') + "\nlast\n";
  const auto shorter = [&] { dir_.Write("guide.txt", "first\n"); };
  // The size does not differ here, so the modification time is set to one far from that of the
  // opening to make the change visible.
  const auto same_size = [&] {
    std::string changed = text;
    changed[0] = 'F';
    dir_.Write("guide.txt", changed);
    Touch(1000000000);
  };
  const auto changed_and_grown = [&] {
    std::string changed = text;
    changed[0] = 'F';  // the first block is among those sampled
    dir_.Write("guide.txt", changed + "more\n");
  };
  // The final LF becomes X, so the last old line runs on as "lastXmore" and its record no longer
  // follows a line end.
  const auto old_line_end_gone = [&] {
    std::string changed = text;
    changed.back() = 'X';
    dir_.Write("guide.txt", changed + "more\n");
  };
  // The old text is intact and longer, but the name now leads to another inode.
  const auto renamed_over = [&] {
    dir_.Write("other.txt", text + "more\n");
    std::filesystem::rename(dir_.path() / "other.txt", document_name());
  };
  // Each lambda has its own type; std::function gives them the one type that the list needs.
  for (const auto& change :
       {std::function<void()>(shorter), std::function<void()>(same_size),
        std::function<void()>(changed_and_grown), std::function<void()>(old_line_end_gone),
        std::function<void()>(renamed_over)}) {
    // Written, indexed and opened afresh each time, because the change before it altered the file.
    OpenIndexed(text);
    change();
    EXPECT_EQ(document_.FollowChanges(), DocumentChange::kRewritten);
    EXPECT_EQ(document_.line_count(), 4u);  // still the text that was read
  }
  // A name that is gone leaves the text as it was read.
  OpenIndexed(text);
  std::filesystem::remove(document_name());
  EXPECT_EQ(document_.FollowChanges(), DocumentChange::kNone);
  // The open descriptor keeps the removed file's bytes readable.
  EXPECT_EQ(FetchLine(document_, 1_line).view(), "first line");
}

}  // namespace
}  // namespace velmorax
