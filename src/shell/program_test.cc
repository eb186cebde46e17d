/*
 * Runs the whole program against a scripted terminal and checks exit codes, screens and the files
 * left on disk. A test queues its keys and events first, then starts the run, which reads them in
 * turn. A frame is recorded whenever the program reads one, so frame n is the screen that event n,
 * counted from 0, was given to. Files stay between runs of the same test, and several tests use
 * this to see what a second run makes of the first one's results.
 */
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
#include "testing/scripted_run.h"

namespace velmorax {
namespace {

namespace fs = std::filesystem;

// Ends the viewer; the k that usually follows answers the screen shown during shut-down.
constexpr std::uint8_t kAltX = scan::AltLetter('x');

// Gives each test a fresh document of 500 numbered lines, whose companion files are GUIDE.ARD for
// the annotations and GUIDE.ARI for the index.
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() { run_.WriteDocument(testing::NumberedLines(500)); }

  testing::ScriptedRun run_;
};

TEST_F(ProgramTest, MissingDocumentEndsWithTheErrorBox) {
  // One key is enough: it answers the error box, and the run ends without reaching the viewer.
  run_.keys().Type("x");
  EXPECT_EQ(run_.Run({run_.Path("NOSUCH")}).exit_code, 1);
  const Screen& shown = run_.terminal().frames().back().screen;
  EXPECT_EQ(shown.RowUtf8(13, 26, 55), "│ Could not find text file!  │");
  EXPECT_EQ(shown.at(30, 13).attr, 0x47);
  EXPECT_EQ(run_.terminal().bells(), 1);
  EXPECT_TRUE(run_.terminal().last_cursor().visible);
  EXPECT_FALSE(run_.Exists("NOSUCH.ARD"));
}

// A help box or an error box shows the cursor as it closes; back in the viewer it is hidden again,
// before the menu bar has ever been opened too.
TEST_F(ProgramTest, TheCursorIsHiddenInTheViewerAfterAHelpOrAnErrorBox) {
  run_.keys().Press(scan::F(1)).Type("q").Press(scan::F(6)).Type(" ").Press(kAltX).Type("k");
  EXPECT_EQ(run_.RunDocument({"-Q"}).exit_code, 0);
  const auto& frames = run_.terminal().frames();
  ASSERT_GE(frames.size(), 5u);
  // The keys give frame 0 to the viewer, 1 to the help box, 2 to the viewer, 3 to the error box
  // for repeating a search never made, and 4 to the viewer again.
  for (const std::size_t viewer : {std::size_t{2}, std::size_t{4}}) {
    EXPECT_FALSE(frames[viewer].cursor.visible) << "frame " << viewer;
    EXPECT_EQ(frames[viewer].screen.RowUtf8(25).substr(0, 10), "  LINE = 1") << viewer;
  }
}

TEST_F(ProgramTest, NormalQuitWritesTheAnnotationsAndKeepsTheIndex) {
  run_.keys().Press(kAltX).Type("k");
  EXPECT_EQ(run_.RunDocument().exit_code, 0);
  // The header holds the number of chapter stops, the number of keywords, the current line and the
  // three viewer colours.
  EXPECT_EQ(run_.Read("GUIDE.ARD"), "0/0/1/15/1/14\r\n/-1\r\n/-1\r\n");
  EXPECT_TRUE(run_.Exists("GUIDE.ARI"));
  // The screen is left clear in light grey on black, the cursor shown.
  const Screen& last = run_.terminal().last_screen();
  for (int row = 1; row <= last.rows(); ++row) {
    EXPECT_EQ(last.RowUtf8(row), std::string(80, ' ')) << row;
  }
  EXPECT_EQ(last.at(1, 1).attr, 0x07);
  EXPECT_TRUE(run_.terminal().last_cursor().visible);
}

TEST_F(ProgramTest, SavedLineAndOptions) {
  // The saved 120 differs from the 100 asked for, which shows that the option wins over the file.
  // The colours 15/1/14 likewise give way to the 7/0/15 of -B.
  run_.dir().Write("GUIDE.ARD", "0/0/120/15/1/14\r\n/-1\r\n/-1\r\n");
  run_.keys().Press(kAltX).Type("k");
  EXPECT_EQ(run_.RunDocument({"-L100", "-B"}).exit_code, 0);
  EXPECT_EQ(run_.Read("GUIDE.ARD"), "0/0/100/7/0/15\r\n/-1\r\n/-1\r\n");

  run_.keys().Press(kAltX).Type("k");
  EXPECT_EQ(run_.RunDocument({"-L0"}).exit_code, 0);  // ignored: the saved line stays
  EXPECT_EQ(run_.Read("GUIDE.ARD").substr(0, 8), "0/0/100/");
}

TEST_F(ProgramTest, SavedLineBeyondTheDocumentIsBroughtBack) {
  // Far past the 500 lines of the document, so start-up has to pull the line back to the last one.
  run_.dir().Write("GUIDE.ARD", "0/0/90000/15/1/14\r\n/-1\r\n/-1\r\n");
  run_.keys().Press(kAltX).Type("k");
  EXPECT_EQ(run_.RunDocument().exit_code, 0);
  EXPECT_EQ(run_.Read("GUIDE.ARD").substr(0, 8), "0/0/500/");
}

TEST_F(ProgramTest, NoSaveOptionDeletesOnlyAnIndexBuiltInThisRun) {
  run_.keys().Press(kAltX).Type("k");
  EXPECT_EQ(run_.RunDocument({"-Q"}).exit_code, 0);
  EXPECT_FALSE(run_.Exists("GUIDE.ARD"));
  EXPECT_FALSE(run_.Exists("GUIDE.ARI"));

  run_.keys().Press(kAltX).Type("k");
  EXPECT_EQ(run_.RunDocument().exit_code, 0);
  // The normal run left both files. With the annotations removed, their absence after the next run
  // proves that -q wrote none, while the index, found and not built by that run, has to survive.
  fs::remove(run_.Path("GUIDE.ARD"));
  run_.keys().Press(kAltX).Type("k");
  EXPECT_EQ(run_.RunDocument({"-q"}).exit_code, 0);
  EXPECT_TRUE(run_.Exists("GUIDE.ARI"));
  EXPECT_FALSE(run_.Exists("GUIDE.ARD"));
}

TEST_F(ProgramTest, ExitWithoutSaveKeepsTheNewIndex) {
  // \x10 is Ctrl+P. The n declines and viewing goes on; the second time Y confirms, and k answers
  // the closing screen.
  run_.keys().Type("\x10n").Type("\x10Y").Type("k");
  EXPECT_EQ(run_.RunDocument().exit_code, 0);
  EXPECT_FALSE(run_.Exists("GUIDE.ARD"));
  EXPECT_TRUE(run_.Exists("GUIDE.ARI"));
}

TEST_F(ProgramTest, HangupSavesLikeAQuitAndCtrlCDoesNot) {
  run_.keys().Press(0x50).Hangup(SIGTERM);
  EXPECT_EQ(run_.RunDocument().exit_code, 128 + SIGTERM);
  EXPECT_EQ(run_.Read("GUIDE.ARD").substr(0, 6), "0/0/2/");

  run_.keys().Press(0x50).Press(0x50).Type("\x03");
  EXPECT_EQ(run_.RunDocument().exit_code, 130);
  EXPECT_EQ(run_.Read("GUIDE.ARD").substr(0, 6), "0/0/2/");
}

TEST_F(ProgramTest, AnnotationFileThatCannotBeWrittenKeepsTheOldOne) {
  const std::string old_file = "0/0/3/15/1/14\r\n/-1\r\n/-1\r\n";
  run_.dir().Write("GUIDE.ARD", old_file);
  run_.keys().Press(kAltX).Type("k");
  // The index has to exist before the faults are set; otherwise they would strike its creation and
  // end the run before anything is saved.
  ASSERT_EQ(run_.RunDocument().exit_code, 0);  // builds the index
  run_.dir().Write("GUIDE.ARD", old_file);
  for (FileFaults faults :
       {FileFaults{FileFaults::Point::kCreate, -1}, FileFaults{FileFaults::Point::kWrite, -1},
        FileFaults{FileFaults::Point::kNone, 7}}) {
    run_.keys().Press(0x50).Press(kAltX).Type("k");
    run_.set_faults(faults);
    const RunResult result = run_.RunDocument();
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(
        result.message.rfind("could not save annotations to " + run_.dir().path().string(), 0), 0u);
    EXPECT_EQ(run_.Read("GUIDE.ARD"), old_file);
    // The three files are the document, its index and the old annotations.
    EXPECT_EQ(run_.Files().size(), 3u);  // no temporary left
  }
}

TEST_F(ProgramTest, WhatTheReaderAddsIsInTheAnnotationFileAtExit) {
  run_.keys().Press(0x50).Press(0x50).Press(0x41);  // Down, Down, F7 adds a stop at line 3
  // Esc opens the menu bar and the letters choose from it; the closing Esc returns to the page.
  run_.keys().Type("\x1b").Type("K").Type("A").Type("heart\r").Type("\x1b");  // a keyword
  run_.keys().Type("G").Type("O").Type("3\r").Type("\x1b").Type("\x1b");      // odd page setting
  run_.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument().exit_code, 0);
  // With no key left over, the menus took the whole script and the run did not end early.
  EXPECT_EQ(run_.terminal().keys_left(), 0u);
  const std::string saved = run_.Read("GUIDE.ARD");
  EXPECT_EQ(saved.substr(0, saved.find("\r\n")), "1/1/3/15/1/14");
  EXPECT_NE(saved.find("\r\nLINE 3/3\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\nheart\r\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("/-1\r\n"), std::string::npos) << saved;  // both page settings made
}

TEST_F(ProgramTest, LineNumbersCountPast65535) {
  run_.WriteDocument(testing::NumberedLines(100000), "BIG.TXT");
  run_.keys().Press(0x4F).Press(0x50).Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument().exit_code, 0);
  const auto& frames = run_.terminal().frames();
  ASSERT_GE(frames.size(), 3u);
  const Screen& at_end = frames[1].screen;  // shown when the program read the key after End
  EXPECT_EQ(at_end.RowUtf8(25, 1, 16), "  LINE = 99977  ");
  EXPECT_EQ(at_end.RowUtf8(24, 1, 11), "Line 99999 ");
  const Screen& after_down = frames[2].screen;
  EXPECT_EQ(after_down.RowUtf8(24, 1, 11), "Line 100000");
  EXPECT_EQ(run_.Read("BIG.ARD").substr(0, 10), "0/0/99978/");
}

TEST_F(ProgramTest, IndexThatCannotBeCreatedEndsTheRun) {
  // Two boxes come up, one for the index and then the general one from StartUp, and each waits for
  // a key.
  run_.keys().Type("a").Type("b").Type("c");
  run_.set_faults({FileFaults::Point::kCreate, -1});
  EXPECT_EQ(run_.RunDocument().exit_code, 1);
  const auto& frames = run_.terminal().frames();
  ASSERT_GE(frames.size(), 2u);
  // The frame before the last is the first of the two boxes.
  EXPECT_NE(frames[frames.size() - 2].screen.RowUtf8(13).find("Could not create index!"),
            std::string::npos);
  EXPECT_NE(frames.back().screen.RowUtf8(13).find("Could not open text file or index file!"),
            std::string::npos);
}

TEST_F(ProgramTest, RelativeNamesWorkBelowAWorkingDirectoryDeeperThanPathMax) {
  const fs::path old_cwd = fs::current_path();
  ASSERT_EQ(chdir(run_.dir().path().c_str()), 0);
  // With its slash a level adds 201 bytes, so 25 levels exceed the 4,096 bytes of PATH_MAX on
  // Linux. Directories are made and entered one at a time because a full name would be refused.
  const std::string part(200, 'd');
  constexpr int kDepth = 25;  // 5,000 bytes of path
  for (int depth = 0; depth < kDepth; ++depth) {
    ASSERT_EQ(mkdir(part.c_str(), 0700), 0);
    ASSERT_EQ(chdir(part.c_str()), 0);
  }
  { std::ofstream("guide.txt", std::ios::binary) << testing::NumberedLines(30); }
  run_.keys().Press(0x50).Press(kAltX).Type("k");
  const RunResult result = run_.Run({"guide"});
  // The results are read by relative name and kept in variables, since the files are gone by the
  // time they are checked.
  std::ifstream saved("guide.ARD", std::ios::binary);
  const std::string annotations{std::istreambuf_iterator<char>(saved), {}};
  const bool indexed = fs::is_regular_file("guide.ARI");
  // Removed level by level: the full names are too long for the system to take.
  for (const char* name : {"guide.txt", "guide.ARD", "guide.ARI"}) {
    unlink(name);
  }
  for (int depth = 0; depth < kDepth; ++depth) {
    // A directory can be removed only from its parent, so each step goes up first.
    EXPECT_EQ(chdir(".."), 0);
    EXPECT_EQ(rmdir(part.c_str()), 0);
  }
  // The working directory belongs to the whole process; later tests would otherwise start from a
  // different place.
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

// The status line is looked up on the last row of the frame itself, so this works at any screen
// height. Text starts on row 2, below the upper status line.
FrameView ViewOf(const testing::ScriptedRun& run, std::size_t frame) {
  const Screen& screen = run.Frame(frame);
  return {screen.rows(), run.TextRow(frame, 2), screen.RowUtf8(screen.rows(), 1, 13)};
}

TEST_F(ProgramTest, TheViewerFollowsTheTerminalsRowsWithoutAKey) {
  // A resize counts as an event and gets a frame like a key does, so the six events before Alt+X
  // give seven frames, matching the seven rows of the table.
  run_.keys().ResizeTo(20).Press(scan::kPgDn).ResizeTo(40).ResizeTo(3).Press(scan::kPgDn);
  run_.keys().ResizeTo(25).Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument().exit_code, 0);
  const std::vector<ScriptedTerminal::Frame>& frames = run_.terminal().frames();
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
    // The page steps follow from the height: 20 rows leave 18 for text, so PgDn goes from 1 to 19;
    // 3 rows leave one, so it goes from 19 to 20.
    const FrameView view = ViewOf(run_, i);
    EXPECT_EQ(view.rows, expected[i].rows) << i;
    EXPECT_EQ(view.first_text, expected[i].first_text) << i;
    EXPECT_EQ(view.status, expected[i].status) << i;
  }
}

TEST_F(ProgramTest, AMenuOpenDuringAResizeStaysClippedAndTheViewerFollowsAfterwards) {
  // The resize to 8 rows arrives while the pull-down is open, in frame 2. The two Escs then close
  // the menu in frames 3 and 4, and the viewer is back in frame 5.
  run_.keys().Type("\x1bg").ResizeTo(8).Type("\x1b\x1b").ResizeTo(30).Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument().exit_code, 0);
  const std::vector<ScriptedTerminal::Frame>& frames = run_.terminal().frames();
  ASSERT_GE(frames.size(), 6u);
  // The Go pull-down, cut at the eighth row, still shows its first items.
  const Screen& clipped = frames[3].screen;
  EXPECT_EQ(clipped.rows(), 8);
  EXPECT_NE(clipped.RowUtf8(3).find("Top    ^Home"), std::string::npos) << clipped.RowUtf8(3);
  // Back in the viewer, laid out on eight rows, then on thirty.
  EXPECT_EQ(ViewOf(run_, 5).rows, 8);
  EXPECT_EQ(ViewOf(run_, 5).status, "  LINE = 1   ");
  EXPECT_EQ(ViewOf(run_, 6).rows, 30);
  EXPECT_EQ(run_.Row(6, 29), "Line 28");
}

TEST_F(ProgramTest, TheWheelScrollsThreeLinesANotch) {
  const MouseEvent down{MouseEvent::Action::kWheelDown, 10, 10};
  const MouseEvent up{MouseEvent::Action::kWheelUp, 10, 10};
  run_.keys().Send(Event::Mouse(down)).Send(Event::Mouse(down)).Send(Event::Mouse(up));
  run_.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument().exit_code, 0);
  EXPECT_EQ(ViewOf(run_, 1).first_text, "Line 4");
  EXPECT_EQ(ViewOf(run_, 2).first_text, "Line 7");
  EXPECT_EQ(ViewOf(run_, 3).first_text, "Line 4");
}

TEST_F(ProgramTest, TextTypedForAUtf8DocumentIsUtf8) {
  run_.WriteDocument("Menu\r\nThé et café\r\nCafé noir\r\nfin\r\n", "CAFE.TXT");
  // The search text includes the accented letter as its UTF-8 bytes, which match the document only
  // if the console passes them on whole.
  run_.keys().Press(scan::F(5)).TypeUtf8("hé et\r").Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument().exit_code, 0);
  // Found on line 2, where "h et" (é dropped) is not: it becomes the current line.
  bool found = false;
  // Looks through all frames, as the hit shows only in those between the search and the end of
  // viewing.
  for (const ScriptedTerminal::Frame& frame : run_.terminal().frames()) {
    found = found || frame.screen.RowUtf8(frame.screen.rows()).starts_with("  LINE = 2 ");
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(run_.Shown().find("Text not found"), std::string::npos);
}

}  // namespace
}  // namespace velmorax
