/*
 * Checks the scanner against FetchLine, which reads one line at a time and so serves as the
 * reference. The tests write a text and its index to a temporary directory, open them as a
 * document and run scans over it. The index is either built from the text, made up of random
 * offsets, or cut short after opening. Random data comes from fixed seeds, so every run checks the
 * same cases.
 */
#include "document/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/index_fixture.h"
#include "document/line_index.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

class LineScanTest : public ::testing::Test {
 protected:
  std::string document_name() const { return (dir_.path() / "guide.txt").string(); }
  std::string index_name() const { return (dir_.path() / "guide.ARI").string(); }

  void OpenIndexed(const std::string& text) {
    dir_.Write("guide.txt", text);
    ASSERT_TRUE(BuildLineIndex(document_name(), index_name()).ok);
    ASSERT_TRUE(document_.Open(document_name(), index_name()));
  }

  // Scans from first in direction and checks every line against FetchLine; returns how many.
  std::size_t ExpectSameAsFetchLine(LineNumber first, ScanDirection direction) {
    LineScanner scan(document_, first, direction);
    LineNumber expected = first;
    LineNumber n = kNoLine;
    std::string_view text;
    std::size_t lines = 0;
    while (scan.Next(n, text)) {
      EXPECT_EQ(n, expected);
      EXPECT_EQ(text, FetchLine(document_, n)) << "line " << n;
      // Stops at the first difference, so that one fault does not report thousands of lines. The
      // count returned is then too small as well.
      if (n != expected || !(text == FetchLine(document_, n))) {
        break;
      }
      expected = direction == ScanDirection::kForward ? n + 1 : n - 1;
      ++lines;
    }
    return lines;
  }

  // A document of many short lines with every kind of line end, and two lines longer than any
  // block of text the scan reads.
  static std::string MixedDocument(std::size_t size) {
    std::mt19937 random(11);
    const char* ends[] = {"\r\n", "\r", "\n", "\r\r\n"};
    std::string text;
    for (int line = 1; text.size() < size; ++line) {
      text.append(random() % 120, static_cast<char>('a' + random() % 26));
      text += ends[random() % 4];
      if (line == 10000 || line == 20000) {
        text.append((3 << 20) / 2, 'L');
        text += "\r\n";
      }
    }
    // The tail has no line end, so the document finishes with an unterminated line.
    return text + "tail";
  }

  testing::TempDir dir_;
  Document document_;
};

TEST_F(LineScanTest, GivesWhatFetchLineGivesInBothDirections) {
  OpenIndexed(MixedDocument(3 << 20));
  // The unterminated rest is line line_count + 1, the last one a scan gives.
  const LineNumber last = LastLine(document_.line_count()) + 1;
  const LineCount lines = last.value();
  ASSERT_GT(lines, 20000u);
  EXPECT_EQ(ExpectSameAsFetchLine(1_line, ScanDirection::kForward), lines);
  EXPECT_EQ(ExpectSameAsFetchLine(last, ScanDirection::kBackward), lines);
  // Both ends count: with 20003 lines, a forward scan from 10001 gives 20003 - 10001 + 1 = 10003.
  EXPECT_EQ(ExpectSameAsFetchLine(LineNumber{lines / 2}, ScanDirection::kForward),
            lines - lines / 2 + 1);
  EXPECT_EQ(ExpectSameAsFetchLine(LineNumber{lines / 3}, ScanDirection::kBackward), lines / 3);
  EXPECT_EQ(ExpectSameAsFetchLine(last, ScanDirection::kForward), 1u);
  EXPECT_EQ(ExpectSameAsFetchLine(1_line, ScanDirection::kBackward), 1u);
}

TEST_F(LineScanTest, NoLinesFromOutsideTheDocument) {
  OpenIndexed("A\r\nB\r\n");
  for (LineNumber first : {0_line, 4_line, 0xFFFFFFFF_line}) {
    for (ScanDirection direction : {ScanDirection::kForward, ScanDirection::kBackward}) {
      LineScanner scan(document_, first, direction);
      LineNumber n = kNoLine;
      std::string_view text;
      EXPECT_FALSE(scan.Next(n, text)) << first;
    }
  }
}

TEST_F(LineScanTest, DamagedIndexGivesWhatFetchLineGives) {
  std::mt19937 random(5);
  std::string text = MixedDocument(3 << 20);
  std::vector<std::uint32_t> offsets;
  for (int i = 0; i < 5000; ++i) {
    // A quarter of the offsets can lie anywhere in 32 bits, a quarter fall on the last 99 bytes or
    // exactly at the end, and half point into the text in no order, so the scan keeps jumping.
    switch (random() % 4) {
      case 0:
        offsets.push_back(static_cast<std::uint32_t>(random()));  // anywhere, negative too
        break;
      case 1:
        offsets.push_back(static_cast<std::uint32_t>(text.size() - random() % 100));
        break;
      default:
        offsets.push_back(static_cast<std::uint32_t>(random() % text.size()));
    }
  }
  dir_.Write("guide.txt", text);
  dir_.Write("guide.ARI", IndexBytes(offsets));
  ASSERT_TRUE(document_.Open(document_name(), index_name()));
  // A document has one record more than its line_count, so 5000 offsets give 5000 lines to scan.
  EXPECT_EQ(ExpectSameAsFetchLine(1_line, ScanDirection::kForward), offsets.size());
  EXPECT_EQ(ExpectSameAsFetchLine(LastLine(static_cast<LineCount>(offsets.size())),
                                  ScanDirection::kBackward),
            offsets.size());
}

TEST_F(LineScanTest, UnreadableRecordsGiveTheErrorText) {
  OpenIndexed(std::string(5000, '\n'));
  dir_.Write("guide.ARI", IndexBytes({0, 1, 2}));  // cut short behind the open file's back
  LineScanner scan(document_, 2_line, ScanDirection::kForward);
  LineNumber n = kNoLine;
  std::string_view text;
  ASSERT_TRUE(scan.Next(n, text));
  EXPECT_EQ(text, "");
  ASSERT_TRUE(scan.Next(n, text));
  EXPECT_EQ(text, "");
  std::size_t errors = 0;
  while (scan.Next(n, text)) {
    errors += text == kIndexReadError ? 1 : 0;
  }
  // The call that ends the scan leaves n alone, so it still holds the last line given.
  EXPECT_EQ(n, 5001_line);
  EXPECT_EQ(errors, 4998u);
}

}  // namespace
}  // namespace velmorax
