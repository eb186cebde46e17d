// The built program in a real terminal (tmux): start-up and errors as a user meets them, the
// terminal given back on every way out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child_process.h"
#include "terminal_checks.h"
#include "testing/temp_dir.h"
#include "tmux_session.h"
#include "version.h"

namespace velmorax::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (VelmoraxBinary().empty()) {
      GTEST_SKIP() << "VELMORAX_BINARY is not set";
    }
  }
};

class TmuxTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    if (!IsSkipped() && !TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }

  TempDir dir_;
};

TEST_F(TerminalTest, VersionPrintsTheVersion) {
  ProcessResult run = RunProcess({VelmoraxBinary(), "--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string("velmorax ") + kVersion + "\n");
  EXPECT_THAT(run.err, IsEmpty());
}

TEST_F(TerminalTest, HelpPrintsUsageWithEveryOption) {
  ProcessResult run = RunProcess({VelmoraxBinary(), "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out,
              HasSubstr("Usage: velmorax [document-name-or-pattern] [-Q] [-L<line>] [-B] [-W]\n"));
  for (const char* option : {"\n  - ", "\n  -Q ", "\n  -L<line> ", "\n  -B ", "\n  -W ",
                             "\n  --help ", "\n  --version "}) {
    EXPECT_THAT(run.out, HasSubstr(option));
  }
  EXPECT_THAT(run.err, IsEmpty());
}

TEST_F(TerminalTest, RefusesToRunWithoutATerminal) {
  // Input from /dev/null, output to a pipe: whether the document is named or piped in, the
  // screen has nowhere to go.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"NOSUCH"}, std::vector<std::string>{"-"},
        std::vector<std::string>{}}) {
    std::vector<std::string> command = {VelmoraxBinary()};
    command.insert(command.end(), args.begin(), args.end());
    ProcessResult run = RunProcess(command);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velmorax: standard output must be a terminal\n");
    EXPECT_THAT(run.out, IsEmpty());
  }
}

// An option where the name goes names a document, so text piped in to it is refused, saying
// where the dash goes.
TEST_F(TmuxTest, PipedTextWithAnOptionButNoDashSaysThatTheDashComesFirst) {
  TmuxSession session(dir_.path(),
                      {"/bin/sh", "-c", "seq 1 200 | \"$1\" -L50", "sh", VelmoraxBinary()});
  EXPECT_EQ(session.WaitForExit(), 1);
  EXPECT_EQ(session.ErrorOutput(),
            "velmorax: standard input must be a terminal when a document is named; for the text "
            "piped in with options, put - first: command | velmorax - [-L<line>] [-B]\n");
}

// Text piped in is the document: the keys come from the terminal, the terminal comes back, and
// nothing of the text stays behind.
TEST_F(TmuxTest, PipedTextIsViewedWithKeysFromTheTerminal) {
  const std::filesystem::path cache = dir_.path() / "cache";
  for (const char* dash : {"", " -"}) {
    SCOPED_TRACE(dash);
    TmuxSession session(
        dir_.path(),
        {"/bin/sh", "-c", std::string("seq 1 500 | XDG_CACHE_HOME=\"$1\" \"$2\"") + dash, "sh",
         cache.string(), VelmoraxBinary()});
    ASSERT_TRUE(session.WaitForText("FILE = standard input"));
    std::vector<std::string> rows = session.Rows();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_THAT(rows[1], ::testing::StartsWith("1 "));
    EXPECT_EQ(rows[23], "23");
    EXPECT_THAT(rows[24], ::testing::StartsWith("  LINE = 1     SEARCH = DOWN"));
    session.SendKeys({"End"});
    ASSERT_TRUE(session.WaitForText("LINE = 477 "));
    EXPECT_EQ(session.Rows()[23], "499");
    session.SendKeys({"M-x"});
    ASSERT_TRUE(session.WaitForText("PRESS ANY KEY"));
    session.SendKeys({"Enter"});
    EXPECT_EQ(session.WaitForExit(), 0);
    ExpectTerminalRestored(session);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cache)) {
      left.push_back(entry.path().string());
    }
    EXPECT_THAT(left, ::testing::ElementsAre((cache / "velmorax").string()));
  }
}

// "-" with the terminal as standard input, and text piped in with no terminal to take keys from
// (a new session has no controlling terminal, although its output still is one).
TEST_F(TmuxTest, StandardInputWithoutItsTwoPartsIsRefused) {
  struct Case {
    std::vector<std::string> command;
    std::string error_output;
  };
  const Case kCases[] = {
      {{VelmoraxBinary(), "-"}, "velmorax: nothing piped in: standard input is the terminal\n"},
      {{"/bin/sh", "-c", "echo text | setsid -w \"$1\"", "sh", VelmoraxBinary()},
       "velmorax: no terminal to read keys from: No such device or address\n"},
      {{"/bin/sh", "-c", "\"$1\" - <&-", "sh", VelmoraxBinary()},
       "velmorax: nothing piped in: standard input is closed\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.command.back());
    TmuxSession session(dir_.path(), c.command);
    EXPECT_EQ(session.WaitForExit(), 1);
    ExpectTerminalRestored(session, c.error_output);
  }
}

TEST_F(TmuxTest, CtrlCEndsAtOnceAndRestoresTheTerminal) {
  TmuxSession session(dir_.path(), {VelmoraxBinary(), "NOSUCH"});
  ASSERT_TRUE(session.WaitForText("Could not find text file!"));
  session.SendKeys({"C-c"});
  EXPECT_EQ(session.WaitForExit(), 130);
  ExpectTerminalRestored(session);
}

TEST_F(TmuxTest, MissingDocumentShowsTheErrorBoxAndEndsWithOne) {
  TmuxSession session(dir_.path(), {VelmoraxBinary(), "NOSUCH"});
  ASSERT_TRUE(session.WaitForText("Could not find text file!"));
  std::vector<std::string> rows = session.Rows();
  ASSERT_GE(rows.size(), 14u);
  // 25 columns free on the left; the 30 columns of the box; text from column 28.
  std::string blank(25, ' ');
  std::string line;
  for (int i = 0; i < 28; ++i) {
    line += "═";
  }
  EXPECT_EQ(rows[11], blank + "╒" + line + "╕");
  EXPECT_EQ(rows[12], blank + "│ Could not find text file!  │");
  EXPECT_EQ(rows[13], blank + "╘" + line + "╛");
  std::vector<std::vector<PaneCell>> cells = session.Cells();
  ASSERT_GE(cells.size(), 14u);
  for (int row = 12; row <= 14; ++row) {
    ASSERT_GE(cells[row - 1].size(), 56u);
    for (int column = 26; column <= 55; ++column) {
      const PaneCell& cell = cells[row - 1][column - 1];
      EXPECT_EQ(cell.fg, 7) << "column " << column << ", row " << row;  // light grey
      EXPECT_EQ(cell.bg, 1) << "column " << column << ", row " << row;  // on red
    }
    EXPECT_NE(cells[row - 1][24].bg, 1) << "row " << row;
    EXPECT_NE(cells[row - 1][55].bg, 1) << "row " << row;
  }
  EXPECT_EQ(session.Format("#{window_bell_flag}"), "1");
  EXPECT_EQ(session.Format("#{cursor_flag}"), "0");
  session.SendKeys({"x"});
  EXPECT_EQ(session.WaitForExit(), 1);
  ExpectTerminalRestored(session, "velmorax: could not find text file NOSUCH\n");
}

TEST_F(TmuxTest, EndSignalsAndCrashesRestoreTheTerminal) {
  struct Case {
    int signal_number;
    int status;
  };
  for (Case c : {Case{SIGTERM, 128 + SIGTERM}, Case{SIGHUP, 128 + SIGHUP}, Case{SIGINT, 130},
                 Case{SIGABRT, 128 + SIGABRT}}) {
    SCOPED_TRACE(strsignal(c.signal_number));
    TmuxSession session(dir_.path(), {VelmoraxBinary(), "NOSUCH"});
    ASSERT_TRUE(session.WaitForText("Could not find text file!"));
    session.SignalProgram(c.signal_number);
    EXPECT_EQ(session.WaitForExit(), c.status);
    ExpectTerminalRestored(session);
  }
}

// A document of numbered lines scrolled in the viewer, shown in colour and on a terminal without
// colours, then quit through the caution box.
TEST_F(TmuxTest, ViewerScrollsWithAndWithoutColours) {
  std::string text;
  for (int n = 1; n <= 100; ++n) {
    text += "Line " + std::to_string(n) + " of the test document\r\n";
  }
  dir_.Write("guide.txt", text);
  for (const char* term : {"xterm-256color", "vt100"}) {
    SCOPED_TRACE(term);
    TmuxSession session(dir_.path(), {VelmoraxBinary(), "guide.txt", "-Q"}, {.term = term});
    ASSERT_TRUE(session.WaitForText("Line 1 of the test document"));
    session.SendKeys({"Down", "Down", "Down"});
    ASSERT_TRUE(session.WaitForText("LINE = 4 "));
    std::vector<std::string> rows = session.Rows();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_THAT(rows[1], ::testing::StartsWith("Line 4 of the test document "));
    EXPECT_THAT(rows[1], ::testing::EndsWith(" ◄"));
    EXPECT_THAT(rows[23], ::testing::StartsWith("Line 26 of the test document"));
    std::vector<std::vector<PaneCell>> cells = session.Cells();
    ASSERT_GE(cells.size(), 25u);
    const PaneCell& text_cell = cells[1][0];
    const PaneCell& status_cell = cells[24][3];
    if (std::string(term) == "vt100") {
      // White text shows bold, the status line (blue on light grey) in reverse video.
      EXPECT_TRUE(text_cell.bold);
      EXPECT_FALSE(text_cell.reverse);
      EXPECT_TRUE(status_cell.reverse);
    } else {
      EXPECT_EQ(text_cell.fg, 15);  // white on blue
      EXPECT_EQ(text_cell.bg, 4);
      EXPECT_EQ(status_cell.fg, 4);  // blue on light grey
      EXPECT_EQ(status_cell.bg, 7);
      EXPECT_EQ(cells[1][79].fg, 11);  // the marker in yellow
    }
    session.SendKeys({"M-x"});
    ASSERT_TRUE(
        session.WaitUntil([&] { return session.ExitStatus() || session.Shows("PRESS ANY KEY"); }));
    if (!session.ExitStatus()) {
      session.SendKeys({"Enter"});  // closes the caution box
    }
    EXPECT_EQ(session.WaitForExit(), 0);
    ExpectTerminalRestored(session);
  }
}

// The lines of a CR LF document, cut at 79 characters as the viewer shows them.
std::vector<std::string> DocumentLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find("\r\n", start);
    lines.push_back(bytes.substr(start, std::min<std::size_t>(end - start, 79)));
    start = end + 2;
  }
  return lines;
}

TEST_F(TmuxTest, SampleDocumentPagesAndEndsWithZero) {
  std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "../../samples/HEALTH.TXT",
                   std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  dir_.Write("HEALTH.TXT", bytes);
  const std::vector<std::string> lines = DocumentLines(bytes);
  const int count = static_cast<int>(lines.size());
  TmuxSession session(dir_.path(), {VelmoraxBinary(), "HEALTH.TXT"});
  ASSERT_TRUE(session.WaitForText("ESC for Menu"));
  // The text row r (1..23) shows line top + r - 1; the marker stands on row 1.
  auto expect_page = [&](int top) {
    const std::string status = "  LINE = " + std::to_string(top) + " ";
    ASSERT_TRUE(session.WaitForText(status)) << status;
    std::vector<std::string> rows = session.Rows();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_THAT(rows[0], ::testing::StartsWith(" VELMORAX         ESC for Menu"));
    EXPECT_THAT(rows[24], ::testing::StartsWith(status + "    SEARCH = DOWN       FILE = "));
    EXPECT_THAT(rows[24], HasSubstr("/HEALTH.TXT"));
    EXPECT_THAT(rows[1], ::testing::EndsWith("◄"));
    for (int r = 1; r <= 23; ++r) {
      const int n = top + r - 1;
      const std::string want = n <= count ? lines[static_cast<std::size_t>(n - 1)] : "";
      EXPECT_THAT(rows[static_cast<std::size_t>(r)], ::testing::StartsWith(want)) << "row " << r;
    }
  };
  expect_page(1);
  session.SendKeys({"PageDown"});
  expect_page(24);
  session.SendKeys({"End"});
  expect_page(count - 23);  // the bottom row shows the line before the last
  session.SendKeys({"Up"});
  expect_page(count - 24);
  session.SendKeys({"Down", "Down"});
  expect_page(count - 22);  // the last line in the bottom row
  session.SendKeys({"Down", "Home"});
  expect_page(1);
  session.SendKeys({"M-x"});
  ASSERT_TRUE(session.WaitForText("PRESS ANY KEY"));
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0);
  ExpectTerminalRestored(session);
  EXPECT_THAT(dir_.Read("HEALTH.ARD"), ::testing::StartsWith("0/0/1/15/1/14\r\n"));
}

// Ended from outside while it shows a document: SIGTERM and SIGHUP save what a quit saves, Ctrl-C
// ends at once without saving; the terminal comes back each time.
TEST_F(TmuxTest, EndSignalsInTheViewerSaveAndCtrlCDoesNot) {
  std::string text;
  for (int n = 1; n <= 100; ++n) {
    text += "Line " + std::to_string(n) + "\r\n";
  }
  dir_.Write("GUIDE.TXT", text);
  const std::string old_file = "0/0/1/15/1/14\r\n/-1\r\n/-1\r\n";
  struct Case {
    const char* how;
    int signal_number;  // 0: Ctrl-C typed
    int status;
    bool saves;
  } cases[] = {{"SIGTERM", SIGTERM, 128 + SIGTERM, true},
               {"SIGHUP", SIGHUP, 128 + SIGHUP, true},
               {"Ctrl-C", 0, 130, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    dir_.Write("GUIDE.ARD", old_file);
    TmuxSession session(dir_.path(), {VelmoraxBinary(), "GUIDE.TXT"});
    ASSERT_TRUE(session.WaitForText("LINE = 1 "));
    session.SendKeys({"Down", "Down"});
    ASSERT_TRUE(session.WaitForText("LINE = 3 "));
    if (c.signal_number != 0) {
      session.SignalProgram(c.signal_number);
    } else {
      session.SendKeys({"C-c"});
    }
    EXPECT_EQ(session.WaitForExit(), c.status);
    ExpectTerminalRestored(session);
    EXPECT_EQ(dir_.Read("GUIDE.ARD"), c.saves ? "0/0/3/15/1/14\r\n/-1\r\n/-1\r\n" : old_file);
  }
}

}  // namespace
}  // namespace velmorax::testing
