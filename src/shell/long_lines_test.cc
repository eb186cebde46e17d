// Whole runs on documents whose lines are longer than a row: what the search finds, what the rows
// show of them on terminals of any width, and the view moved sideways.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "document/text_encoding.h"
#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/scoped_env.h"
#include "testing/screen_text.h"
#include "testing/scripted_run.h"

namespace velmorax {
namespace {

constexpr std::uint8_t kAltX = scan::AltLetter('x');
constexpr std::string_view kWord = "ENDOFPARA5";

// 314 bytes of filler with the word at byte 155 (column 156 of an ASCII filler).
std::string LongLine(std::string_view filler) {
  std::string line;
  while (line.size() < 155) {
    line += filler;
  }
  line.resize(155);
  line += kWord;
  while (line.size() < 314) {
    line += '-';
  }
  return line;
}

// 60 short lines, line 50 the long one.
std::string DocumentWith(const std::string& long_line) {
  std::string text;
  for (int n = 1; n <= 60; ++n) {
    text += (n == 50 ? long_line : "Line " + std::to_string(n)) + "\r\n";
  }
  return text;
}

// The column where a text of ASCII begins in a row of the screen; 0 when it is not there.
int ColumnOf(const Screen& screen, int row, std::string_view text) {
  for (int column = 1; column + static_cast<int>(text.size()) - 1 <= screen.columns(); ++column) {
    bool here = true;
    for (std::size_t i = 0; i < text.size() && here; ++i) {
      here = screen.at(column + static_cast<int>(i), row).ch == static_cast<char32_t>(text[i]);
    }
    if (here) {
      return column;
    }
  }
  return 0;
}

class LongLinesTest : public ::testing::TestWithParam<const char*> {
 protected:
  LongLinesTest() : forced_(kEncodingVariable, GetParam()) {}
  testing::ScopedEnv forced_;
};

TEST_P(LongLinesTest, ASearchFindsAWordFarPastTheRowAndMovesTheViewToItHighlighted) {
  testing::ScriptedRun run;
  run.WriteDocument(DocumentWith(LongLine(std::string_view(GetParam()) == "utf-8"
                                              ? "Ça ira, \t漢字 — "
                                              : "a long paragraph kept on one line ")));
  for (const char* typed : {"endofpara5", "ENDOFPARA5"}) {
    run.keys().Press(scan::F(5)).Type(std::string(typed) + "\r").Press(kAltX).Type("k");
    ASSERT_EQ(run.RunDocument({"-Q"}).exit_code, 0);
    EXPECT_EQ(run.Shown().find("Text not found"), std::string::npos) << typed;
    // The frame of the hit, shown as Alt-X was read.
    const std::size_t hit = run.terminal().frames().size() - 2;
    const Screen& screen = run.Frame(hit);
    EXPECT_NE(run.Row(hit, 25).find("LINE = 50  COL = "), std::string::npos) << run.Row(hit, 25);
    const int column = ColumnOf(screen, 2, kWord);
    ASSERT_GT(column, 0) << run.TextRow(hit, 2);
    for (int c = column; c < column + static_cast<int>(kWord.size()); ++c) {
      EXPECT_NE(screen.at(c, 2).attr, screen.at(1, 3).attr) << "column " << c;
    }
    EXPECT_EQ(screen.at(column + static_cast<int>(kWord.size()), 2).attr, screen.at(1, 3).attr);
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, LongLinesTest, ::testing::Values("cp437", "utf-8"));

TEST(LongLinesWidthTest, AWideTerminalShowsTheLinesToTheMarkerInTheLastColumn) {
  testing::ScriptedRun run(30, 150);
  const std::string line = LongLine("a long paragraph kept on one line ");
  run.WriteDocument(DocumentWith(line));
  run.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run.RunDocument({"-Q", "-L50"}).exit_code, 0);
  const Screen& screen = run.Frame(0);
  ASSERT_EQ(screen.columns(), 150);
  EXPECT_EQ(run.TextRow(0, 2), line.substr(0, 149));
  EXPECT_EQ(testing::TrimmedRow(screen, 2, 150, 150), "◄");
  EXPECT_EQ(run.TextRow(0, 3), "Line 51");
  // Both status lines in their colours to the last column; the texts where they stand at 80.
  for (const int row : {1, 30}) {
    EXPECT_EQ(screen.at(150, row).attr, screen.at(1, row).attr) << row;
    EXPECT_NE(screen.at(150, row).attr, screen.at(100, 3).attr) << row;
  }
  EXPECT_EQ(run.Row(0, 1).substr(0, 30), " VELMORAX         ESC for Menu");
  EXPECT_EQ(run.Row(0, 30).substr(0, 30), "  LINE = 50     SEARCH = DOWN ");
}

TEST(LongLinesWidthTest, AWideTerminalCentresThePromptAndKeepsThePullDownsWhereTheyHang) {
  for (const int columns : {80, 150}) {
    testing::ScriptedRun run(30, columns);
    run.WriteDocument(DocumentWith(LongLine("filler ")));
    run.keys()
        .Press(scan::F(5))
        .Type("Line 7\r")
        .Type(
            "\x1b"
            "d")
        .Type("\x1b\x1b");
    run.keys().Press(kAltX).Type("k");
    ASSERT_EQ(run.RunDocument({"-Q"}).exit_code, 0);
    // The prompt box: as many columns to its left as to its right, give or take one.
    const Screen& prompt = run.Frame(1);
    int left = 0;
    int right = 0;
    for (int row = 1; row <= 30; ++row) {
      for (int column = 1; column <= columns; ++column) {
        if (prompt.at(column, row).ch == U'╒') {
          left = column - 1;
        } else if (prompt.at(column, row).ch == U'╕') {
          right = columns - column;
        }
      }
    }
    EXPECT_GT(left, 0) << columns;
    EXPECT_LE(std::abs(left - right), 1) << columns << ": " << left << " and " << right;
    // The Dump pull-down at column 61 under its entry of the bar.
    const std::size_t dump = run.terminal().frames().size() - 4;
    EXPECT_EQ(run.Frame(dump).at(61, 2).ch, U'┌') << run.Row(dump, 2);
  }
}

TEST(LongLinesWidthTest, AWiderScreenAndAShiftedViewSurviveAResizeWithABoxOpen) {
  testing::ScriptedRun run;
  const std::string line = LongLine("a long paragraph kept on one line ");
  run.WriteDocument(DocumentWith(line));
  run.keys().Press(scan::kRight).Press(scan::F(5)).ResizeTo(30, 150).Type("\x1b\r");
  run.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run.RunDocument({"-Q", "-L50"}).exit_code, 0);
  const std::size_t resized = 3;  // the prompt still open, drawn again over the wider page
  const Screen& screen = run.Frame(resized);
  ASSERT_EQ(screen.columns(), 150);
  EXPECT_EQ(run.TextRow(resized, 2), line.substr(39, 149));
  EXPECT_EQ(testing::TrimmedRow(screen, 2, 150, 150), "◄");
  EXPECT_EQ(run.Row(resized, 30).substr(0, 21), "  LINE = 50  COL = 40");
  EXPECT_NE(run.Row(resized, 15).find("Enter text to search for"), std::string::npos)
      << run.Row(resized, 15);
}

TEST(LongLinesWidthTest, RightAndLeftMoveTheViewByHalfTheTextWidthAndStopAtTheEnds) {
  testing::ScriptedRun run;
  const std::string line = LongLine("a long paragraph kept on one line ");
  run.WriteDocument(DocumentWith(line));
  ScriptedTerminal& keys = run.keys();
  keys.Press(scan::kRight);
  for (int n = 0; n < 8; ++n) {  // seven steps reach the end, the eighth does nothing
    keys.Press(scan::kRight);
  }
  keys.Type("MK");  // the letters that share the arrows' codes stay ignored
  for (int n = 0; n < 7; ++n) {
    keys.Press(scan::kLeft);
  }
  keys.Press(scan::kLeft).Press(kAltX).Type("k");
  ASSERT_EQ(run.RunDocument({"-Q", "-L50"}).exit_code, 0);
  EXPECT_EQ(run.TextRow(1, 2), line.substr(39, 79));
  EXPECT_EQ(run.Row(1, 25).substr(0, 21), "  LINE = 50  COL = 40");
  EXPECT_EQ(run.TextRow(1, 3), "");  // Line 51 is out of view
  const std::size_t at_end = 8;
  EXPECT_EQ(run.TextRow(at_end, 2), line.substr(273));
  EXPECT_EQ(run.Row(at_end, 25).substr(0, 22), "  LINE = 50  COL = 274");
  EXPECT_EQ(run.Frame(at_end + 1), run.Frame(at_end));
  EXPECT_EQ(run.Frame(at_end + 3), run.Frame(at_end));
  const std::size_t back = at_end + 3 + 7;
  EXPECT_EQ(run.TextRow(back, 2), line.substr(0, 79));
  EXPECT_EQ(run.Row(back, 25).substr(0, 19), "  LINE = 50     SEA");
  EXPECT_EQ(run.Frame(back + 1), run.Frame(back));
}

TEST(LongLinesDumpTest, ALinesDumpOfALongLineHoldsAllOfIt) {
  testing::ScriptedRun run;
  const std::string line = LongLine("a long paragraph kept on one line ");
  run.WriteDocument(DocumentWith(line));
  const std::string out = run.Path("OUT.TXT");
  run.keys()
      .Type(
          "\x1b"
          "dl")
      .Type("f" + out + "\r")
      .Type("49\r51\r");
  run.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run.RunDocument({"-Q"}).exit_code, 0);
  EXPECT_EQ(run.Read("OUT.TXT"), "Line 49\r\n" + line + "\r\nLine 51\r\n");
  EXPECT_EQ(line.size(), 314u);
}

// Wrapped, line 50 (314 bytes) takes four rows: three of 79 columns and one of 77.
TEST(LongLinesWrapTest, CtrlWWrapsTheLineOntoTheRowsBelowAndBack) {
  testing::ScriptedRun run;
  const std::string line = LongLine("a long paragraph kept on one line ");
  run.WriteDocument(DocumentWith(line));
  run.keys().Type("\x17").Press(scan::kRight).Press(scan::AltLetter('I')).Type("\x17");
  run.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run.RunDocument({"-Q", "-L50"}).exit_code, 0);
  const std::size_t wrapped = 1;
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(run.TextRow(wrapped, 2 + r), line.substr(static_cast<std::size_t>(79 * r), 79)) << r;
  }
  EXPECT_EQ(run.TextRow(wrapped, 6), "Line 51");
  EXPECT_EQ(testing::TrimmedRow(run.Frame(wrapped), 2, 80), "◄");
  EXPECT_EQ(testing::TrimmedRow(run.Frame(wrapped), 3, 80), "");
  EXPECT_EQ(run.Row(wrapped, 25).substr(0, 19), "  LINE = 50     SEA");
  // Right and Alt-I (the code of Ctrl-W) do nothing while wrapped; Ctrl-W again cuts the lines.
  EXPECT_EQ(run.Frame(wrapped + 1), run.Frame(wrapped));
  EXPECT_EQ(run.Frame(wrapped + 2), run.Frame(wrapped));
  EXPECT_EQ(run.Frame(wrapped + 3), run.Frame(0));
}

TEST(LongLinesWrapTest, WrappedKeysMoveByLinesAndPagesOfRowsAndEndShowsTheLastRowAtTheBottom) {
  testing::ScriptedRun run;
  // Line 3 takes 30 rows, more than a page of 23; the last line, 41, takes 4.
  const std::string longest = std::string(79 * 29, 'x') + "the end of line 3";
  const std::string last = LongLine("the last line ");
  std::string text = "one\r\ntwo\r\n" + longest + "\r\n";
  for (int n = 4; n <= 40; ++n) {
    text += "Line " + std::to_string(n) + "\r\n";
  }
  run.WriteDocument(text + last + "\r\n");
  ScriptedTerminal& keys = run.keys();
  keys.Press(scan::kDown).Press(scan::kDown);                  // frames 1, 2: line 3
  keys.Press(scan::kPgDn).Press(scan::kPgDn);                  // 3, 4
  keys.Press(scan::kUp).Press(scan::kEnd).Press(scan::kHome);  // 5, 6, 7
  keys.Type("9");                                              // steady scrolling to the end
  keys.Press(kAltX).Type("k");
  ASSERT_EQ(run.RunDocument({"-Q", "-W"}).exit_code, 0);
  const auto line_is = [&](std::size_t frame, std::string_view n) {
    EXPECT_EQ(run.Row(frame, 25).substr(0, 9 + n.size() + 2), "  LINE = " + std::string(n) + "  ")
        << frame;
  };
  EXPECT_EQ(run.TextRow(1, 2), "two");
  EXPECT_EQ(run.TextRow(1, 3), std::string(79, 'x'));
  EXPECT_EQ(run.TextRow(2, 2), std::string(79, 'x'));
  line_is(2, "3");
  // PgDn moves by the 23 rows shown: line 3 from its row 24 on, still LINE = 3, its first row
  // and marker above the page.
  EXPECT_EQ(run.TextRow(3, 7), std::string(79, 'x'));
  EXPECT_EQ(run.TextRow(3, 8), "the end of line 3");
  EXPECT_EQ(run.TextRow(3, 9), "Line 4");
  line_is(3, "3");
  EXPECT_EQ(run.Frame(3).at(80, 2).ch, U' ');
  EXPECT_EQ(run.TextRow(4, 2), "Line 20");  // the row after the last one shown
  line_is(4, "20");
  EXPECT_EQ(run.TextRow(5, 2), "Line 19");  // Up: the line before, from its first row
  const auto ends_the_page = [&](std::size_t frame) {
    EXPECT_EQ(run.TextRow(frame, 24), last.substr(237)) << frame;
    EXPECT_EQ(run.TextRow(frame, 20), "Line 40") << frame;
    EXPECT_EQ(run.TextRow(frame, 2), "Line 22") << frame;
    line_is(frame, "22");
  };
  ends_the_page(6);
  EXPECT_EQ(run.TextRow(7, 2), "one");
  ends_the_page(run.terminal().frames().size() - 2);  // steady scrolling stopped at End
}

}  // namespace
}  // namespace velmorax
