#include "shell/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/screen_text.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kAltX = 0x2D;

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() { document_ = dir_.Write("GUIDE.TXT", testing::NumberedLines(500)).string(); }

  int Run(std::vector<std::string> args) {
    return RunProgram(terminal_, std::move(args)).exit_code;
  }
  bool Exists(const char* name) const { return fs::exists(dir_.path() / name); }
  // The row of a frame as text, columns from..to.
  static std::string Cells(const Screen& screen, int row, int from, int to) {
    return screen.RowUtf8(row, from, to);
  }

  testing::TempDir dir_;
  std::string document_;
  ScriptedTerminal terminal_;
};

TEST_F(ProgramTest, MissingDocumentEndsWithTheErrorBox) {
  terminal_.Type("x");
  EXPECT_EQ(Run({(dir_.path() / "NOSUCH").string()}), 1);
  const Screen& shown = terminal_.frames().back().screen;
  EXPECT_EQ(Cells(shown, 13, 26, 55), "│ Could not find text file!  │");
  EXPECT_EQ(shown.at(30, 13).attr, 0x47);
  EXPECT_EQ(terminal_.bells(), 1);
  EXPECT_TRUE(terminal_.last_cursor().visible);
  EXPECT_FALSE(Exists("NOSUCH.ARD"));
}

TEST_F(ProgramTest, NormalQuitWritesTheAnnotationsAndKeepsTheIndex) {
  terminal_.Press(kAltX).Type("k");
  EXPECT_EQ(Run({document_}), 0);
  EXPECT_EQ(dir_.Read("GUIDE.ARD"), "0/0/1/15/1/14\r\n/-1\r\n/-1\r\n");
  EXPECT_TRUE(Exists("GUIDE.ARI"));
  // The screen is left clear in light grey on black, the cursor shown.
  const Screen& last = terminal_.last_screen();
  for (int row = 1; row <= last.rows(); ++row) {
    EXPECT_EQ(last.RowUtf8(row), std::string(80, ' ')) << row;
  }
  EXPECT_EQ(last.at(1, 1).attr, 0x07);
  EXPECT_TRUE(terminal_.last_cursor().visible);
}

TEST_F(ProgramTest, SavedLineAndOptions) {
  dir_.Write("GUIDE.ARD", "0/0/120/15/1/14\r\n/-1\r\n/-1\r\n");
  terminal_.Press(kAltX).Type("k");
  EXPECT_EQ(Run({document_, "-L100", "-B"}), 0);
  EXPECT_EQ(dir_.Read("GUIDE.ARD"), "0/0/100/7/0/15\r\n/-1\r\n/-1\r\n");

  terminal_.Press(kAltX).Type("k");
  EXPECT_EQ(Run({document_, "-L0"}), 0);  // ignored: the saved line stays
  EXPECT_EQ(dir_.Read("GUIDE.ARD").substr(0, 8), "0/0/100/");
}

TEST_F(ProgramTest, SavedLineBeyondTheDocumentIsBroughtBack) {
  dir_.Write("GUIDE.ARD", "0/0/90000/15/1/14\r\n/-1\r\n/-1\r\n");
  terminal_.Press(kAltX).Type("k");
  EXPECT_EQ(Run({document_}), 0);
  EXPECT_EQ(dir_.Read("GUIDE.ARD").substr(0, 8), "0/0/500/");
}

TEST_F(ProgramTest, NoSaveOptionDeletesOnlyAnIndexBuiltInThisRun) {
  terminal_.Press(kAltX).Type("k");
  EXPECT_EQ(Run({document_, "-Q"}), 0);
  EXPECT_FALSE(Exists("GUIDE.ARD"));
  EXPECT_FALSE(Exists("GUIDE.ARI"));

  terminal_.Press(kAltX).Type("k").Press(kAltX).Type("k");
  EXPECT_EQ(Run({document_}), 0);
  fs::remove(dir_.path() / "GUIDE.ARD");
  EXPECT_EQ(Run({document_, "-q"}), 0);
  EXPECT_TRUE(Exists("GUIDE.ARI"));
  EXPECT_FALSE(Exists("GUIDE.ARD"));
}

TEST_F(ProgramTest, ExitWithoutSaveKeepsTheNewIndex) {
  terminal_.Type("\x10n").Type("\x10Y").Type("k");
  EXPECT_EQ(Run({document_}), 0);
  EXPECT_FALSE(Exists("GUIDE.ARD"));
  EXPECT_TRUE(Exists("GUIDE.ARI"));
}

TEST_F(ProgramTest, HangupSavesLikeAQuitAndCtrlCDoesNot) {
  terminal_.Press(0x50).Hangup(SIGTERM);
  EXPECT_EQ(Run({document_}), 128 + SIGTERM);
  EXPECT_EQ(dir_.Read("GUIDE.ARD").substr(0, 6), "0/0/2/");

  terminal_.Press(0x50).Press(0x50).Type("\x03");
  EXPECT_EQ(Run({document_}), 130);
  EXPECT_EQ(dir_.Read("GUIDE.ARD").substr(0, 6), "0/0/2/");
}

TEST_F(ProgramTest, AnnotationFileThatCannotBeWrittenKeepsTheOldOne) {
  const std::string old_file = "0/0/3/15/1/14\r\n/-1\r\n/-1\r\n";
  dir_.Write("GUIDE.ARD", old_file);
  terminal_.Press(kAltX).Type("k");
  ASSERT_EQ(Run({document_}), 0);  // builds the index
  dir_.Write("GUIDE.ARD", old_file);
  for (FileFaults faults :
       {FileFaults{FileFaults::Point::kCreate, -1}, FileFaults{FileFaults::Point::kWrite, -1},
        FileFaults{FileFaults::Point::kNone, 7}}) {
    terminal_.Press(0x50).Press(kAltX).Type("k");
    const RunResult result = RunProgram(terminal_, {document_}, faults);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.message.rfind("could not save annotations to " + dir_.path().string(), 0), 0u);
    EXPECT_EQ(dir_.Read("GUIDE.ARD"), old_file);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), {}), 3);  // no temporary left
  }
}

TEST_F(ProgramTest, WhatTheReaderAddsIsInTheAnnotationFileAtExit) {
  terminal_.Press(0x50).Press(0x50).Press(0x41);  // Down, Down, F7 adds a stop at line 3
  terminal_.Type("\x1b").Type("K").Type("A").Type("heart\r").Type("\x1b");  // a keyword
  terminal_.Type("G").Type("O").Type("3\r").Type("\x1b").Type("\x1b");      // odd page setting
  terminal_.Press(kAltX).Type("k");
  ASSERT_EQ(Run({document_}), 0);
  EXPECT_EQ(terminal_.keys_left(), 0u);
  const std::string saved = dir_.Read("GUIDE.ARD");
  EXPECT_EQ(saved.substr(0, saved.find("\r\n")), "1/1/3/15/1/14");
  EXPECT_NE(saved.find("\r\nLINE 3/3\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\nheart\r\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("/-1\r\n"), std::string::npos) << saved;  // both page settings made
}

TEST_F(ProgramTest, LineNumbersCountPast65535) {
  document_ = dir_.Write("BIG.TXT", testing::NumberedLines(100000)).string();
  terminal_.Press(0x4F).Press(0x50).Press(kAltX).Type("k");
  ASSERT_EQ(Run({document_}), 0);
  const auto& frames = terminal_.frames();
  ASSERT_GE(frames.size(), 3u);
  const Screen& at_end = frames[1].screen;  // shown when the program read the key after End
  EXPECT_EQ(at_end.RowUtf8(25, 1, 16), "  LINE = 99977  ");
  EXPECT_EQ(at_end.RowUtf8(24, 1, 11), "Line 99999 ");
  const Screen& after_down = frames[2].screen;
  EXPECT_EQ(after_down.RowUtf8(24, 1, 11), "Line 100000");
  EXPECT_EQ(dir_.Read("BIG.ARD").substr(0, 10), "0/0/99978/");
}

TEST_F(ProgramTest, IndexThatCannotBeCreatedEndsTheRun) {
  terminal_.Type("a").Type("b").Type("c");
  EXPECT_EQ(RunProgram(terminal_, {document_}, {FileFaults::Point::kCreate, -1}).exit_code, 1);
  const auto& frames = terminal_.frames();
  ASSERT_GE(frames.size(), 2u);
  EXPECT_NE(frames[frames.size() - 2].screen.RowUtf8(13).find("Could not create index!"),
            std::string::npos);
  EXPECT_NE(frames.back().screen.RowUtf8(13).find("Could not open text file or index file!"),
            std::string::npos);
}

TEST_F(ProgramTest, RelativeNamesWorkBelowAWorkingDirectoryDeeperThanPathMax) {
  const fs::path old_cwd = fs::current_path();
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  const std::string part(200, 'd');
  constexpr int kDepth = 25;  // 5,000 bytes of path
  for (int depth = 0; depth < kDepth; ++depth) {
    ASSERT_EQ(mkdir(part.c_str(), 0700), 0);
    ASSERT_EQ(chdir(part.c_str()), 0);
  }
  { std::ofstream("guide.txt", std::ios::binary) << testing::NumberedLines(30); }
  terminal_.Press(0x50).Press(kAltX).Type("k");
  const RunResult result = RunProgram(terminal_, {"guide"});
  std::ifstream saved("guide.ARD", std::ios::binary);
  const std::string annotations{std::istreambuf_iterator<char>(saved), {}};
  const bool indexed = fs::is_regular_file("guide.ARI");
  // Removed level by level: the full names are too long for the system to take.
  for (const char* name : {"guide.txt", "guide.ARD", "guide.ARI"}) {
    unlink(name);
  }
  for (int depth = 0; depth < kDepth; ++depth) {
    EXPECT_EQ(chdir(".."), 0);
    EXPECT_EQ(rmdir(part.c_str()), 0);
  }
  fs::current_path(old_cwd);
  EXPECT_EQ(result.exit_code, 0) << result.message;
  EXPECT_EQ(annotations, "0/0/2/15/1/14\r\n/-1\r\n/-1\r\n");
  EXPECT_TRUE(indexed);
}

// The first text row and the bottom status line of a frame, as the reader sees them.
struct FrameView {
  int rows;
  std::string first_text;
  std::string status;
};

FrameView ViewOf(const ScriptedTerminal::Frame& frame) {
  const Screen& screen = frame.screen;
  std::string text = screen.RowUtf8(2, 1, 79);  // the marker stands in column 80
  text.erase(text.find_last_not_of(' ') + 1);
  return {screen.rows(), text, screen.RowUtf8(screen.rows(), 1, 13)};
}

TEST_F(ProgramTest, TheViewerFollowsTheTerminalsRowsWithoutAKey) {
  terminal_.ResizeTo(20).Press(scan::kPgDn).ResizeTo(40).ResizeTo(3).Press(scan::kPgDn);
  terminal_.ResizeTo(25).Press(kAltX).Type("k");
  ASSERT_EQ(Run({document_}), 0);
  const std::vector<ScriptedTerminal::Frame>& frames = terminal_.frames();
  ASSERT_GE(frames.size(), 7u);
  struct Expected {
    int rows;
    const char* first_text;
    const char* status;
  } expected[] = {
      {25, "Line 1", "  LINE = 1   "},   // before the first resize
      {20, "Line 1", "  LINE = 1   "},   // 18 text rows, both status lines in view
      {20, "Line 19", "  LINE = 19  "},  // PgDn moved by the 18 rows shown
      {40, "Line 19", "  LINE = 19  "}, {3, "Line 19", "  LINE = 19  "},  // one text row
      {3, "Line 20", "  LINE = 20  "},  {25, "Line 20", "  LINE = 20  "},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const FrameView view = ViewOf(frames[i]);
    EXPECT_EQ(view.rows, expected[i].rows) << i;
    EXPECT_EQ(view.first_text, expected[i].first_text) << i;
    EXPECT_EQ(view.status, expected[i].status) << i;
  }
}

TEST_F(ProgramTest, AMenuOpenDuringAResizeStaysClippedAndTheViewerFollowsAfterwards) {
  terminal_.Type("\x1bg").ResizeTo(8).Type("\x1b\x1b").ResizeTo(30).Press(kAltX).Type("k");
  ASSERT_EQ(Run({document_}), 0);
  const std::vector<ScriptedTerminal::Frame>& frames = terminal_.frames();
  ASSERT_GE(frames.size(), 6u);
  // The Go pull-down, cut at the eighth row, still shows its first items.
  const Screen& clipped = frames[3].screen;
  EXPECT_EQ(clipped.rows(), 8);
  EXPECT_NE(clipped.RowUtf8(3).find("Top    ^Home"), std::string::npos) << clipped.RowUtf8(3);
  // Back in the viewer, laid out on eight rows, then on thirty.
  EXPECT_EQ(ViewOf(frames[5]).rows, 8);
  EXPECT_EQ(ViewOf(frames[5]).status, "  LINE = 1   ");
  EXPECT_EQ(ViewOf(frames[6]).rows, 30);
  EXPECT_EQ(testing::TrimmedRow(frames[6].screen, 29), "Line 28");
}

TEST_F(ProgramTest, TheWheelScrollsThreeLinesANotch) {
  const MouseEvent down{MouseEvent::Action::kWheelDown, 10, 10};
  const MouseEvent up{MouseEvent::Action::kWheelUp, 10, 10};
  terminal_.Send(Event::Mouse(down)).Send(Event::Mouse(down)).Send(Event::Mouse(up));
  terminal_.Press(kAltX).Type("k");
  ASSERT_EQ(Run({document_}), 0);
  EXPECT_EQ(ViewOf(terminal_.frames()[1]).first_text, "Line 4");
  EXPECT_EQ(ViewOf(terminal_.frames()[2]).first_text, "Line 7");
  EXPECT_EQ(ViewOf(terminal_.frames()[3]).first_text, "Line 4");
}

TEST_F(ProgramTest, TextTypedForAUtf8DocumentIsUtf8) {
  const std::string utf8 =
      dir_.Write("CAFE.TXT", "Menu\r\nThé et café\r\nCafé noir\r\nfin\r\n").string();
  terminal_.Press(scan::F(5)).TypeUtf8("hé et\r").Press(kAltX).Type("k");
  ASSERT_EQ(Run({utf8}), 0);
  // Found on line 2, where "h et" (é dropped) is not: it becomes the current line.
  bool found = false;
  for (const ScriptedTerminal::Frame& frame : terminal_.frames()) {
    found = found || frame.screen.RowUtf8(frame.screen.rows()).starts_with("  LINE = 2 ");
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(testing::ShownText(terminal_).find("Text not found"), std::string::npos);
}

}  // namespace
}  // namespace velmorax
