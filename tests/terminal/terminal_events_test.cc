// The built program in tmux meeting what a terminal does besides keys: resizes, the mouse, job
// control and signals. Each time the terminal must come back as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "terminal_checks.h"
#include "testing/temp_dir.h"
#include "tmux_session.h"

namespace velmorax::testing {
namespace {

using ::testing::StartsWith;

std::string Status(int line) { return "  LINE = " + std::to_string(line) + " "; }

class TerminalEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (VelmoraxBinary().empty() || !TmuxSession::Available()) {
      GTEST_SKIP() << "needs VELMORAX_BINARY and tmux";
    }
    std::string text;
    for (int n = 1; n <= 100; ++n) {
      text += "Line " + std::to_string(n) + " of the test document\r\n";
    }
    dir_.Write("GUIDE.TXT", text);
  }

  std::vector<std::string> Viewer() const { return {VelmoraxBinary(), "GUIDE.TXT", "-Q"}; }
  // A click on Dump in the bar, with Go's pull-down open or not.
  void ClickOnDump(bool go_open);

  // Alt-X, and Enter for the caution box if the program shows it.
  static void Quit(TmuxSession& session) {
    session.SendKeys({"M-x"});
    ASSERT_TRUE(
        session.WaitUntil([&] { return session.ExitStatus() || session.Shows("PRESS ANY KEY"); }));
    if (!session.ExitStatus()) {
      session.SendKeys({"Enter"});
    }
  }

  TempDir dir_;
};

// Larger, smaller, lower than the help box, narrower, and back: each time the viewer is drawn
// again on the new rows without a key, both status lines in place.
TEST_F(TerminalEventsTest, AResizeDrawsTheViewerAgainWithoutAKey) {
  TmuxSession session(dir_.path(), Viewer());
  ASSERT_TRUE(session.WaitForText(Status(1)));
  session.SendKeys({"Down", "Down"});
  ASSERT_TRUE(session.WaitForText(Status(3)));
  struct Size {
    int columns;
    int rows;
  };
  for (Size size : {Size{80, 30}, Size{80, 20}, Size{80, 12}, Size{60, 25}, Size{80, 25}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    session.Resize(size.columns, size.rows);
    const auto rows = static_cast<std::size_t>(size.rows);
    // tmux itself keeps the bottom rows of a window it makes lower: the status line alone does not
    // tell that the program drew again.
    ASSERT_TRUE(session.WaitUntil([&] {
      const std::vector<std::string> shown = session.Rows();
      return shown.size() == rows && shown.front().starts_with(" VELMORAX ") &&
             shown[1].starts_with("Line 3 of the test document") &&
             (size.columns < 80 || shown[1].ends_with("◄")) && shown.back().starts_with(Status(3));
    }));
    const std::vector<std::string> shown = session.Rows();
    // The last text row shows as many lines on as the screen has text rows.
    EXPECT_THAT(shown[rows - 2], StartsWith("Line " + std::to_string(size.rows) + " of"));
  }
  Quit(session);
  EXPECT_EQ(session.WaitForExit(), 0);
  ExpectTerminalRestored(session);
}

// Whatever is open when the terminal is resized is drawn again at once over the page of the new
// size, whole; back at 35 rows after 12, and closed, it leaves the page as 35 rows show it.
TEST_F(TerminalEventsTest, ABoxOpenThroughAResizeIsDrawnWholeAndClosesOntoThePage) {
  struct Case {
    const char* what;
    std::vector<std::string> open;
    const char* shown;  // what the box says
    std::vector<std::string> close;
  } cases[] = {
      {"help", {"F1"}, "VELMORAX HELP", {"x"}},
      // A file without a name cannot be opened: the error box, then back out of the menus.
      {"F/P question",
       {"Escape", "d", "s"},
       "Output to file or printer? F/P",
       {"f", "Enter", "x", "Escape", "Escape"}},
      {"pull-down", {"Escape", "g"}, "Top    ^Home", {"Escape", "Escape"}},
      {"pick list", {"F7", "F2"}, "LINE 1 OF THE TEST DOCUMENT", {"Escape"}},
      {"line editor",
       {"Escape", "c", "a", "y"},
       "Text for chapter stop:",
       {"Escape", "Escape", "Escape"}},
  };
  const auto box_whole_at = [](TmuxSession& session, std::size_t rows, const char* shown) {
    return session.WaitUntil([&] {
      const std::vector<std::string> now = session.Rows();
      bool text = false;
      bool bottom = false;  // the box's lower edge
      for (const std::string& row : now) {
        text = text || row.find(shown) != std::string::npos;
        bottom = bottom || row.find("└") != std::string::npos || row.find("╘") != std::string::npos;
      }
      return now.size() == rows && now.back().starts_with(Status(1)) && text && bottom;
    });
  };
  // An Esc stands alone only when the next key comes later than the decoder waits for it.
  const auto send = [](TmuxSession& session, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      session.SendKeys({key});
      if (key == "Escape") {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
      }
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmuxSession session(dir_.path(), Viewer());
    ASSERT_TRUE(session.WaitForText(Status(1)));
    send(session, c.open);
    ASSERT_TRUE(session.WaitForText(c.shown));
    session.Resize(80, 35);
    EXPECT_TRUE(box_whole_at(session, 35, c.shown));
    session.Resize(80, 12);
    ASSERT_TRUE(session.WaitUntil([&] {
      const std::vector<std::string> now = session.Rows();
      return now.size() == 12 && now.back().starts_with(Status(1));
    }));
    session.Resize(80, 35);
    EXPECT_TRUE(box_whole_at(session, 35, c.shown));
    send(session, c.close);
    ASSERT_TRUE(session.WaitUntil([&] {
      const std::vector<std::string> now = session.Rows();
      if (now.size() != 35 || !now.front().starts_with(" VELMORAX ") ||
          !now.back().starts_with(Status(1))) {
        return false;
      }
      for (int line = 1; line <= 33; ++line) {
        const std::string text = "Line " + std::to_string(line) + " of the test document";
        const std::string& row = now[static_cast<std::size_t>(line)];
        if (!row.starts_with(text) || (row.size() > text.size() && row[text.size()] != ' ')) {
          return false;
        }
      }
      return true;
    }));
    Quit(session);
    EXPECT_EQ(session.WaitForExit(), 0);
  }
}

// A click on a bar entry opens its pull-down under that entry, the entry highlighted: from the bar,
// and with another entry's pull-down open, which closes.
TEST_F(TerminalEventsTest, AClickOnABarEntryOpensItsPullDownUnderIt) {
  for (const bool go_open : {false, true}) {
    SCOPED_TRACE(go_open ? "Go open" : "the bar");
    ClickOnDump(go_open);
  }
}

void TerminalEventsTest::ClickOnDump(bool go_open) {
  TmuxSession session(dir_.path(), Viewer());
  ASSERT_TRUE(session.WaitForText(Status(1)));
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText(" VELMORAX:"));
  if (go_open) {
    session.SendKeys({"g"});
    ASSERT_TRUE(session.WaitForText("Top    ^Home"));
  }
  session.SendBytes("\x1b[<0;63;1M\x1b[<0;63;1m");
  // The bar itself names Screen: wait for the pull-down's first item row.
  ASSERT_TRUE(session.WaitUntil([&] {
    const std::vector<std::string> now = session.Rows();
    return now.size() > 2 && now[2].find("│ Screen") != std::string::npos;
  }));
  const std::vector<std::string> rows = session.Rows();
  const std::size_t dump = rows[0].find("Dump");
  ASSERT_NE(dump, std::string::npos);
  // The bar is ASCII up to Dump; the item rows start with the frame's two cells.
  EXPECT_THAT(rows[2], ::testing::HasSubstr("│ Screen"));
  const std::vector<std::vector<PaneCell>> cells = session.Cells();
  EXPECT_EQ(cells[2][dump].text, "S");
  EXPECT_EQ(cells[0][dump].bg, cells[2][dump].bg);  // Dump in the colour of the chosen item
  EXPECT_NE(cells[0][dump].bg, cells[0][1].bg);
  EXPECT_THAT(rows[2], ::testing::Not(::testing::HasSubstr("Top")));
  session.SendKeys({"Escape", "Escape"});
  ASSERT_TRUE(session.WaitForText(" VELMORAX "));
  Quit(session);
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(TerminalEventsTest, TheWheelScrollsAndMouseReportsEndWithTheProgram) {
  TmuxSession session(dir_.path(), Viewer());
  ASSERT_TRUE(session.WaitForText(Status(1)));
  EXPECT_EQ(session.Format("#{mouse_any_flag}#{mouse_sgr_flag}"), "11");
  session.SendBytes("\x1b[<65;10;10M");  // a notch down
  ASSERT_TRUE(session.WaitForText(Status(4)));
  session.SendBytes("\x1b[<64;10;10M");
  ASSERT_TRUE(session.WaitForText(Status(1)));
  session.SendBytes("\x1b[Ma**");  // down, as terminals without the SGR form report it
  ASSERT_TRUE(session.WaitForText(Status(4)));
  // A release and a right button mean nothing; the next key is read as ever.
  session.SendBytes("\x1b[<0;10;10m\x1b[<2;10;10M");
  session.SendKeys({"Down"});
  ASSERT_TRUE(session.WaitForText(Status(5)));
  Quit(session);
  EXPECT_EQ(session.WaitForExit(), 0);
  ExpectTerminalRestored(session);
}

TEST_F(TerminalEventsTest, WithMouseOffTheMouseStaysTheTerminals) {
  std::vector<std::string> command = Viewer();
  command.insert(command.begin(), {"env", "VELMORAX_MOUSE=0"});
  TmuxSession session(dir_.path(), command);
  ASSERT_TRUE(session.WaitForText(Status(1)));
  EXPECT_EQ(session.Format("#{mouse_any_flag}#{mouse_sgr_flag}"), "00");
  Quit(session);
  EXPECT_EQ(session.WaitForExit(), 0);
  ExpectTerminalRestored(session);
}

// A job-control shell around the program, as an interactive one would be: when the job stops it
// records the terminal's settings and waits for Enter to bring the job back with fg.
std::vector<std::string> InAJobControlShell(const std::vector<std::string>& command) {
  std::vector<std::string> shell = {"/bin/sh", "-c",
                                    "set -m; \"$@\"; stty -a > stopped-tty; read answer; fg", "sh"};
  shell.insert(shell.end(), command.begin(), command.end());
  return shell;
}

// Ctrl-Z or SIGTSTP, in the viewer or with the menu bar open: the terminal is given back while
// the job is stopped, and the screen is drawn again when it goes on.
TEST_F(TerminalEventsTest, ASuspendGivesTheTerminalBackAndAResumeDrawsTheScreenAgain) {
  struct Case {
    const char* how;
    bool by_signal;
    bool in_menu_bar;
  } cases[] = {
      {"Ctrl-Z", false, false}, {"SIGTSTP", true, false}, {"Ctrl-Z in the menu bar", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    std::filesystem::remove(dir_.path() / "stopped-tty");
    TmuxSession session(dir_.path(), InAJobControlShell(Viewer()));
    ASSERT_TRUE(session.WaitForText(Status(1)));
    session.SendKeys({"Down", "Down"});
    ASSERT_TRUE(session.WaitForText(Status(3)));
    const std::string top_row = c.in_menu_bar ? " VELMORAX:" : " VELMORAX ";
    if (c.in_menu_bar) {
      session.SendKeys({"Escape"});
      ASSERT_TRUE(session.WaitForText(top_row));
    }
    if (c.by_signal) {
      session.SignalProgram(SIGTSTP);
    } else {
      session.SendKeys({"C-z"});
    }
    ASSERT_TRUE(session.WaitUntil([&] { return !dir_.Read("stopped-tty").empty(); }));
    EXPECT_EQ(session.Format("#{alternate_on}#{cursor_flag}"), "01");
    EXPECT_EQ(session.Format("#{mouse_any_flag}#{mouse_sgr_flag}"), "00");
    std::vector<std::string> settings;
    std::istringstream words(dir_.Read("stopped-tty"));
    for (std::string word; words >> word;) {
      settings.push_back(word);
    }
    EXPECT_THAT(settings, ::testing::IsSupersetOf({"echo", "icanon", "isig", "ixon"}));
    session.SendKeys({"Enter"});  // fg
    ASSERT_TRUE(session.WaitUntil([&] {
      const std::vector<std::string> rows = session.Rows();
      return rows.size() == 25 && rows[0].starts_with(top_row) && rows[24].starts_with(Status(3));
    }));
    EXPECT_EQ(session.Format("#{alternate_on}#{mouse_any_flag}"), "11");
    EXPECT_THAT(session.Rows()[1], StartsWith("Line 3 of the test document"));
    if (c.in_menu_bar) {
      session.SendKeys({"Escape"});
      ASSERT_TRUE(session.WaitForText(" VELMORAX "));
    }
    Quit(session);
    EXPECT_EQ(session.WaitForExit(), 0);
    ExpectTerminalRestored(session);
  }
}

// Ctrl-Z during long work, steady scrolling or the copy of standard input: the job stops with the
// terminal given back, and after fg the work goes on where it was, without a key.
TEST_F(TerminalEventsTest, CtrlZDuringLongWorkSuspendsAndTheWorkGoesOnAfterFg) {
  struct Case {
    const char* what;
    std::vector<std::string> command;
    std::function<void(TmuxSession&)> start;  // until the work runs
    const char* done;  // what shows once the work went on after fg
  } cases[] = {
      {"steady scrolling", Viewer(),
       [](TmuxSession& s) {
         ASSERT_TRUE(s.WaitForText(Status(1)));
         s.SendKeys({"9"});  // a line every 450 ms
         ASSERT_TRUE(s.WaitForText(Status(2)));
       },
       "  LINE = 5 "},
      {"standard input",
       {"/bin/sh", "-c",
        "(printf 'First line\\r\\n'; sleep 1; printf 'Second line\\r\\n') | \"$0\"",
        VelmoraxBinary()},
       [](TmuxSession& s) { ASSERT_TRUE(s.WaitForText("Please wait... reading standard input")); },
       "Second line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir_.path() / "stopped-tty");
    TmuxSession session(dir_.path(), InAJobControlShell(c.command));
    c.start(session);
    session.SendKeys({"C-z"});
    ASSERT_TRUE(session.WaitUntil([&] { return !dir_.Read("stopped-tty").empty(); }));
    EXPECT_EQ(session.Format("#{alternate_on}"), "0");
    session.SendKeys({"Enter"});  // fg
    ASSERT_TRUE(session.WaitForText(c.done));
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForText(" VELMORAX:"));
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForText(" VELMORAX "));
    Quit(session);
    EXPECT_EQ(session.WaitForExit(), 0);
    ExpectTerminalRestored(session);
  }
}

// Indexing a sparse document of 2 GiB less a byte takes a few tenths of a second. The program is
// held (SIGSTOP) as soon as its box shows, the stop is sent, and it goes on (SIGCONT), so that the
// stop lands inside the build. Each stop ends the program at once and leaves no index and no
// temporary file.
TEST_F(TerminalEventsTest, EscCtrlCOrSigtermStopAnIndexBuildAtOnce) {
  struct Case {
    const char* what;
    std::function<void(TmuxSession&)> stop;
    int status;
  } cases[] = {
      {"SIGTERM", [](TmuxSession& s) { s.SignalProgram(SIGTERM); }, 128 + SIGTERM},
      {"Esc", [](TmuxSession& s) { s.SendKeys({"Escape"}); }, 1},
      {"Ctrl-C", [](TmuxSession& s) { s.SendKeys({"C-c"}); }, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string big = (dir.path() / "BIG.TXT").string();
    ASSERT_EQ(truncate(dir.Write("BIG.TXT", "").c_str(), (off_t{1} << 31) - 1), 0);
    TmuxSession session(dir.path(), {VelmoraxBinary(), "BIG.TXT"});
    ASSERT_TRUE(session.WaitForText("Please wait... indexing"));
    const pid_t program = session.ProgramPid();
    ASSERT_EQ(kill(program, SIGSTOP), 0);
    c.stop(session);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the key reaches the tty
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(program, SIGCONT), 0);
    EXPECT_EQ(session.WaitForExit(), c.status);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    // Generous for a loaded machine: the point is that the build did not run to its end.
    EXPECT_LT(took.count(), 2000) << "ended " << took.count() << " ms after going on";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    ExpectTerminalRestored(session, c.status == 1
                                        ? "velmorax: indexing of " +
                                              std::filesystem::absolute(big).string() + " stopped\n"
                                        : "");
  }
}

// Signals whose default action ends a program: the terminal comes back first, and the program
// then ends by the signal as it would have.
TEST_F(TerminalEventsTest, EverySignalThatEndsTheProgramGivesTheTerminalBackFirst) {
  for (int s : {SIGUSR1, SIGUSR2, SIGALRM, SIGPWR, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGSYS,
                SIGTRAP, SIGSTKFLT, SIGQUIT, SIGSEGV, SIGRTMIN + 1}) {
    SCOPED_TRACE(strsignal(s));
    TmuxSession session(dir_.path(), Viewer());
    ASSERT_TRUE(session.WaitForText(Status(1)));
    session.SignalProgram(s);
    EXPECT_EQ(session.WaitForExit(), 128 + s);
    ExpectTerminalRestored(session);
  }
}

// A write to a pipe without a reader, or beyond the file size limit, fails and says so; the
// signals that come with it do not end the program.
TEST_F(TerminalEventsTest, SigpipeAndSigxfszLeaveTheProgramRunning) {
  TmuxSession session(dir_.path(), Viewer());
  ASSERT_TRUE(session.WaitForText(Status(1)));
  session.SignalProgram(SIGPIPE);
  session.SignalProgram(SIGXFSZ);
  session.SendKeys({"Down"});
  ASSERT_TRUE(session.WaitForText(Status(2)));
  Quit(session);
  EXPECT_EQ(session.WaitForExit(), 0);
  ExpectTerminalRestored(session);
}

// Esc typed in the pause after a line of steady scrolling stops it at that line: the menu bar
// opens with the line it came in.
TEST_F(TerminalEventsTest, SteadyScrollingStopsAtEscWithinOnePause) {
  TmuxSession session(dir_.path(), Viewer());
  ASSERT_TRUE(session.WaitForText(Status(1)));
  session.SendKeys({"5"});  // a line, then a pause of 2.25 s
  ASSERT_TRUE(session.WaitForText(Status(2)));
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText(" VELMORAX:"));
  EXPECT_TRUE(session.Shows(Status(2)));
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText(" VELMORAX "));
  Quit(session);
  EXPECT_EQ(session.WaitForExit(), 0);
  ExpectTerminalRestored(session);
}

// Without colours the found text cannot show in its colour: it shows in reverse video, the text
// around it in bold (white), as does the marker.
TEST_F(TerminalEventsTest, WithoutColoursFoundTextShowsInReverse) {
  TmuxSession session(dir_.path(), Viewer(), {.term = "vt100"});
  ASSERT_TRUE(session.WaitForText(Status(1)));
  session.SendKeys({"F5"});
  ASSERT_TRUE(session.WaitForText("Enter text to search for:"));
  session.SendBytes("Line 40");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText(Status(40)));
  const std::vector<std::vector<PaneCell>> cells = session.Cells();
  ASSERT_GE(cells.size(), 3u);
  for (int column = 1; column <= 80; ++column) {
    const PaneCell& cell = cells[1][static_cast<std::size_t>(column - 1)];
    const bool found = column <= 7 || column == 80;
    EXPECT_EQ(cell.reverse, found) << "column " << column;
    if (cell.text != " ") {
      EXPECT_TRUE(cell.bold) << "column " << column;
    }
  }
  EXPECT_FALSE(cells[2][0].reverse);
  Quit(session);
  EXPECT_EQ(session.WaitForExit(), 0);
  ExpectTerminalRestored(session);
}

}  // namespace
}  // namespace velmorax::testing
