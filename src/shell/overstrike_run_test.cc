// Whole runs on a manual page as man writes it for a pager: bold and underlined characters made
// by overstriking, read, searched, made chapter stops of and dumped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/text_encoding.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "testing/scoped_env.h"
#include "testing/scripted_run.h"

namespace velmorax {
namespace {

// Alt+X leaves the viewer; the key queued after it is for the screen that shut-down still shows.
constexpr std::uint8_t kAltX = scan::AltLetter('x');

// Three bytes for each character: "ab" becomes a, backspace, a, b, backspace, b, which is six
// bytes but two columns on the screen.
std::string Bold(std::string_view text) {
  std::string struck;
  for (char c : text) {
    struck += std::string{c, '\b', c};
  }
  return struck;
}

// The underscore comes first and the letter is struck over it, the order in which the tests expect
// an underline.
std::string Underlined(std::string_view text) {
  std::string struck;
  for (char c : text) {
    struck += std::string{'_', '\b', c};
  }
  return struck;
}

const std::vector<std::string> kPage = {
    "LS(1)                            User Commands                           LS(1)",
    "",
    Bold("NAME"),
    "       ls - list directory contents",
    "",
    Bold("SYNOPSIS"),
    "       " + Bold("ls") + " [" + Underlined("OPTION") + "]... [" + Underlined("FILE") + "]...",
    "",
    "       List  information  about  the FILEs; see the " + Underlined("synopsis") + ".",
    "",
    Bold("SEE ALSO"),
    "       the end",
};

// The document is written with bare line feeds; the dump test passes CR LF to build the text it
// expects back.
std::string PageText(const std::string& end = "\n") {
  std::string text;
  for (const std::string& line : kPage) {
    text += line + end;
  }
  return text;
}

class OverstrikeRunTest : public ::testing::Test {
 protected:
  OverstrikeRunTest() { run_.WriteDocument(PageText(), "ls.1.txt"); }

  testing::ScriptedRun run_;
};

TEST_F(OverstrikeRunTest, APageReadsAsItsTextInBoldAndUnderlined) {
  run_.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument({"-L1"}).exit_code, 0);
  EXPECT_EQ(run_.TextRow(0, 4), "NAME");
  EXPECT_EQ(run_.TextRow(0, 7), "SYNOPSIS");
  EXPECT_EQ(run_.TextRow(0, 8), "       ls [OPTION]... [FILE]...");
  // Frame 0 is the screen as it stood when the first key was read.
  const Screen& shown = run_.Frame(0);
  for (int column = 1; column <= 4; ++column) {
    EXPECT_EQ(shown.at(column, 4).emphasis, kBold) << column;
  }
  EXPECT_EQ(shown.at(5, 4).emphasis, 0);
  // ls bold, [ plain, OPTION underlined.
  const std::string emphasis = [&] {
    std::string marks;
    // Columns 8 to 31 are the 24 characters after the indent: two of "ls", two plain, six of
    // OPTION, six plain, four of FILE and four plain.
    for (int column = 8; column <= 31; ++column) {
      const std::uint8_t e = shown.at(column, 8).emphasis;
      marks += e == kBold ? 'b' : e == kUnderline ? 'u' : '.';
    }
    return marks;
  }();
  EXPECT_EQ(emphasis, "bb..uuuuuu......uuuu....");
}

// The lines that the bottom status line named in the last run, in order, each once.
std::vector<std::string> LinesShown(const testing::ScriptedRun& run) {
  // Only neighbouring repeats are merged, so a line that the view comes back to later would be
  // listed again. Frames whose bottom row holds something else, such as a prompt, are skipped.
  std::vector<std::string> lines;
  for (std::size_t frame = 0; frame < run.terminal().frames().size(); ++frame) {
    const std::string status = run.Row(frame, 25);
    if (!status.starts_with("  LINE = ")) {
      continue;
    }
    // The prefix is nine characters long, so the number starts at index 9 and ends at the next
    // space.
    const std::string line = status.substr(9, status.find(' ', 9) - 9);
    if (lines.empty() || lines.back() != line) {
      lines.push_back(line);
    }
  }
  return lines;
}

TEST_F(OverstrikeRunTest, SearchesFindTheTextThatShowsAndHighlightIt) {
  // Down from line 1 to the heading, then on to the underlined word further down.
  run_.keys().Press(scan::F(5)).Type("synopsis\r").Press(scan::F(6)).Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument({"-L1"}).exit_code, 0);
  EXPECT_EQ(LinesShown(run_), (std::vector<std::string>{"1", "6", "9"}));
  // The hit in the heading is highlighted over its eight columns.
  std::size_t hit = 0;
  // Looks for the first frame with the heading as current line; it is then on row 2, the first
  // text row.
  while (hit < run_.terminal().frames().size() && !run_.Row(hit, 25).starts_with("  LINE = 6 ")) {
    ++hit;
  }
  ASSERT_LT(hit, run_.terminal().frames().size());
  const Screen& found = run_.Frame(hit);
  // Column 9 is just past the eight letters of SYNOPSIS and gives the ordinary attribute to
  // compare with.
  const Attr text = found.at(9, 2).attr;
  for (int column = 1; column <= 8; ++column) {
    EXPECT_NE(found.at(column, 2).attr, text) << column;
  }
  // Up from the line before the last: the underlined word, then the heading.
  const testing::ScopedEnv less("VELMORAX_KEYS", "less");
  run_.keys().Type("?SYNOPSIS\rnq ");
  ASSERT_EQ(run_.RunDocument({"-L11"}).exit_code, 0);
  EXPECT_EQ(LinesShown(run_), (std::vector<std::string>{"11", "9", "6"}));
}

TEST_F(OverstrikeRunTest, UpperCaseChaptersAreTitledInPlainTextAndDumpsCopyTheBytes) {
  const std::string dump = run_.Path("out.txt");
  // The literal is split because c is a hexadecimal digit and would be taken into the \x1b escape;
  // the same goes for the d below.
  run_.keys().Type("\x1b" "cmu").Type("\x1b\x1b");
  run_.keys().Press(scan::kCtrlHome).Type("\x1b" "dsf" + dump + "\r");
  run_.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument({"-L1"}).exit_code, 0);
  EXPECT_EQ(run_.Read("ls.1.ARD"),
            "3/0/1/15/1/14\r\nNAME/3\r\nSYNOPSIS/6\r\nSEE ALSO/11\r\n/-1\r\n/-1\r\n");
  // Only the start of the dump is compared: the overstrikes are there byte for byte, while the
  // line ends have become CR LF.
  EXPECT_EQ(run_.Read("out.txt").substr(0, PageText("\r\n").size()), PageText("\r\n"));
}

TEST_F(OverstrikeRunTest, AWrappedLineIsCutOnItsOverstruckCharactersAndRightCountsThem) {
  std::string letters;
  for (int i = 0; i < 100; ++i) {
    letters += static_cast<char>('a' + i % 26);
  }
  // 300 bytes for 100 visible letters, so a cut or a column counted in bytes would land elsewhere.
  run_.WriteDocument(Bold(letters) + "\nnext\n", "long.txt");
  run_.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument({"-Q", "-W"}).exit_code, 0);
  EXPECT_EQ(run_.TextRow(0, 2), letters.substr(0, 79));
  EXPECT_EQ(run_.TextRow(0, 3), letters.substr(79));
  EXPECT_EQ(run_.TextRow(0, 4), "next");
  // The first row takes 79 letters, which leaves 21 for row 3; column 21 is the last of them.
  EXPECT_EQ(run_.Frame(0).at(21, 3).emphasis, kBold);
  // Unwrapped, Right moves the view by display columns, the overstruck characters one each.
  run_.keys().Press(scan::kRight).Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument({"-Q"}).exit_code, 0);
  // A frame is recorded for each key read: the last one belongs to the closing k, the one before
  // it to Alt+X, which shows the view after Right.
  const std::size_t moved = run_.terminal().frames().size() - 2;
  // Right moved by 39 columns, so the row starts with letter 40, as the status line says.
  EXPECT_EQ(run_.TextRow(moved, 2), letters.substr(39));
  EXPECT_NE(run_.Row(moved, 25).find("COL = 40 "), std::string::npos) << run_.Row(moved, 25);
}

// In this encoding the backspace byte is a glyph of its own, so nothing is overstruck and the four
// letters of NAME take twelve columns.
TEST_F(OverstrikeRunTest, ACodePage437DocumentKeepsTheGlyphOfTheBackspace) {
  const testing::ScopedEnv cp437(kEncodingVariable, "cp437");
  run_.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument({"-L1"}).exit_code, 0);
  EXPECT_EQ(run_.TextRow(0, 4), "N◘NA◘AM◘ME◘E");
}

}  // namespace
}  // namespace velmorax
