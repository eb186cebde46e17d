/*
 * Tests the viewer's keys in two layers: ClassifyViewerKey against tables for both key sets, then
 * ViewerKeyLoop played on a scripted terminal over a document of numbered lines. A loop test
 * queues its keys first, calls the fixture's Run, and then checks the line reached, the exit, the
 * recorded frames and the terminal's clock. Frame 0 is the page at entry, and the key that ends
 * the loop adds no frame, so without steady scrolling frame n shows the screen after the n-th key.
 * The expected lines rest on 25 rows, of which rows 2 to 24 hold text: 23 lines a page.
 */
#include "viewer/key_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/scripted_terminal.h"
#include "shell/program_state.h"
#include "testing/fixture_document.h"
#include "testing/screen_text.h"
#include "viewer/viewer_screen.h"

namespace velmorax {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;
using testing::FixtureDocument;
using testing::NumberedLines;
using testing::TrimmedRow;

// A plain character acts as the extended key whose scan code has the same number: 'I' is 0x49, the
// code of PgUp. Digits, the blank and the slash tell the two forms apart, so plain 0x32 scrolls at
// rate 2 while extended 0x32 is Alt-M.
TEST(ClassifyViewerKeyTest, TheKeyTableWithItsSharedCodes) {
  using enum KeyAction;
  using enum ViewerCommand;
  struct Case {
    std::uint8_t code;
    bool extended;
    // Compared with a defaulted ==, so {Quit} also demands the default command Help and number 0.
    // The Scroll rows spell out Help only to reach the number behind it.
    ViewerKey key;
  };
  // A bookmark's number is its code's distance from the first code of its group, plus one.
  // Shift-F1 is 0x54, so 'X' (0x58) sets bookmark 5 and ']' (0x5D) sets 10; Alt-F1 is 0x68, the
  // code of 'h', so 0x71 jumps to 10.
  const Case cases[] = {
      {'0', false, {Scroll, Help, 0}},
      {'9', false, {Scroll, Help, 9}},
      {'2', false, {Scroll, Help, 2}},
      {0x32, true, {Command, BookmarkFind}},  // Alt-M
      {0x30, true, {}},                       // Alt-B: an extended key among the digits
      {0x49, true, {PageUp}},
      {'I', false, {PageUp}},
      {'Q', false, {PageDown}},
      {'H', false, {LineUp}},
      {'P', false, {LineDown}},
      {0x77, true, {Home}},
      {'G', false, {Home}},
      {'w', false, {Home}},
      {'O', false, {End}},
      {'u', false, {End}},
      {0x75, true, {End}},
      {0x1B, false, {Menu}},
      {0x2D, true, {Quit}},  // Alt-X
      {'-', false, {Quit}},
      {0x11, false, {Quit}},             // Ctrl-Q
      {0x11, true, {Quit}},              // Alt-W
      {0x10, false, {ExitWithoutSave}},  // Ctrl-P
      {0x10, true, {ExitWithoutSave}},   // Alt-Q
      {0x3B, true, {Command, Help}},
      {';', false, {Command, Help}},
      {'.', false, {Command, ChapterFind}},
      {'<', false, {Command, ChapterFind}},
      {'%', false, {Command, KeywordFind}},
      {'=', false, {Command, KeywordFind}},
      {'>', false, {Command, BookmarkFind}},
      {'!', false, {Command, FindNewText}},
      {0x3F, true, {Command, FindNewText}},
      {'&', false, {Command, RepeatFind}},
      {0x0C, false, {Command, RepeatFind}},  // Ctrl-L
      {'@', false, {Command, RepeatFind}},
      {'$', false, {Command, NextChapter}},
      {'B', false, {Command, NextChapter}},
      {0x1E, false, {Command, AddChapter}},  // Ctrl-^
      {'A', false, {Command, AddChapter}},
      {0x54, true, {Command, SetBookmark, 1}},  // Shift-F1
      {'X', false, {Command, SetBookmark, 5}},
      {']', false, {Command, SetBookmark, 10}},
      {'h', false, {Command, JumpToBookmark, 1}},
      {0x71, true, {Command, JumpToBookmark, 10}},  // Alt-F10
      {'a', false, {}},
      {'z', false, {}},
      {0x85, true, {}},  // F11
      {' ', false, {PageDown}},
      {'/', false, {Command, FindNewText}},
      {0x20, true, {}},  // Alt-D shares the code of the blank
      {0x2F, true, {}},  // Alt-V that of the slash
      {0x44, true, {}},  // F10
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyViewerKey(c.extended ? Extended(c.code) : Plain(c.code), KeySet::kParts),
              c.key)
        << "code " << int{c.code} << (c.extended ? " extended" : " plain");
  }
}

// Here a plain letter no longer reaches a binding through a scan code of the same number: 'T' is
// 0x54 like Shift-F1, but only the extended key sets bookmark 1. A letter bound in both sets may
// differ, as 'G' does: Home for the Parts, LastLine here.
TEST(ClassifyViewerKeyTest, TheLessKeysAloneOfThePlainOnesBesideTheDigitsSpaceAndEsc) {
  using enum KeyAction;
  using enum ViewerCommand;
  struct Case {
    DosKey dos_key;
    ViewerKey key;
  };
  const Case cases[] = {
      {Plain('q'), {Quit}},
      {Plain('j'), {LineDown}},
      {Plain('k'), {LineUp}},
      {Plain('f'), {PageDown}},
      {Plain('b'), {PageUp}},
      {Plain('g'), {Home}},
      {Plain('G'), {LastLine}},
      {Plain('/'), {Command, FindTextDown}},
      {Plain('?'), {Command, FindTextUp}},
      {Plain('n'), {Command, RepeatFind}},
      {Plain('N'), {Command, RepeatFindOtherWay}},
      {Plain(' '), {PageDown}},
      {Plain(0x1B), {Menu}},
      {Plain('7'), {Scroll, Help, 7}},
      // Plain keys that the Parts' codes bind act no more.
      {Plain('h'), {}},  // Alt-F1
      {Plain('T'), {}},  // Shift-F1
      {Plain('H'), {}},
      {Plain('-'), {}},
      {Plain(';'), {}},
      {Plain(0x0C), {}},  // Ctrl-L
      {Plain(0x11), {}},  // Ctrl-Q
      // Extended keys act as ever.
      {Extended(scan::F(5)), {Command, FindNewText}},
      {Extended(scan::AltF(1)), {Command, JumpToBookmark, 1}},
      {Extended(scan::ShiftF(1)), {Command, SetBookmark, 1}},
      {Extended(scan::kHome), {Home}},
      {Extended(scan::AltLetter('X')), {Quit}},
      {Extended(scan::AltLetter('V')), {}},  // the code of the slash
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyViewerKey(c.dos_key, KeySet::kLess), c.key)
        << "ch " << int{c.dos_key.ch} << " scan " << int{c.dos_key.scan};
  }
}

// Records when each line number first showed in the bottom status line.
class TimedTerminal : public ScriptedTerminal {
 public:
  // The base class records the frame first, so shown_at describes the same frames that frames()
  // returns.
  void Present(const Screen& screen, const CursorState& cursor) override {
    ScriptedTerminal::Present(screen, cursor);
    // Taken from the frame's own last row, so the status line is still found after a resize to 30
    // rows.
    const std::string status = TrimmedRow(screen, screen.rows());
    if (status.starts_with(kLinePrefix)) {
      // stoul stops at the first character that is not a digit, so the text after the number in
      // the status line does not matter.
      const LineNumber line{
          static_cast<std::uint32_t>(std::stoul(status.substr(kLinePrefix.size())))};
      // try_emplace leaves an existing entry alone: a line drawn again later keeps the time of its
      // first frame.
      shown_at.try_emplace(line, NowMs());
    }
  }
  // Sorted by line, so rbegin() is the furthest line shown. Times are in ms of the terminal's
  // clock, and entries stay from one Run to the next within a test.
  std::map<LineNumber, std::int64_t> shown_at;

 private:
  static constexpr std::string_view kLinePrefix = "  LINE = ";
};

// The commands the loop handed over; JumpToBookmark moves to 42 * bookmark.
class RecordingCommandKeys : public CommandKeys {
 public:
  CommandResult Run(ViewerCommand command, int number, ReaderView& view) const override {
    runs.emplace_back(command, number);
    if (command != ViewerCommand::JumpToBookmark) {
      return {};
    }
    view.current_line = static_cast<LineNumber>(42 * number);
    // Asks for a redraw because the line moved; the other commands return redraw false and no next
    // key.
    return {true, std::nullopt};
  }
  // Mutable because Run is const in the interface and the loop takes the commands by const
  // reference.
  mutable std::vector<std::pair<ViewerCommand, int>> runs;
};

// A viewer with default choices over a generated document. The terminal, console and UI kit must
// stay declared in this order, since each is built from the one before. State carries over between
// several Runs of one test, except for the line, which Run sets anew.
class KeyLoopTest : public ::testing::Test {
 protected:
  explicit KeyLoopTest(int line_count = 100) : fixture_(NumberedLines(line_count)) {
    InitDefaults(state_.choices);
    state_.view.layout = MeasureScreenLayout(1, console_.rows());
    state_.open.line_count = fixture_.document().line_count();
    state_.open.files.document_name = fixture_.name();
  }

  // Runs the loop from line start until it returns; the line it left at.
  LineNumber Run(LineNumber start, const CommandKeys& commands = CommandKeys()) {
    state_.view.current_line = start;
    exit_ =
        ViewerKeyLoop(ui_, state_.view, state_.choices, state_.open, fixture_.document(), commands);
    // The loop gets the choices and the open document as const and can only report this exit. The
    // flags change here, which is what lets a test read no_save and index_rebuilt after Run.
    if (exit_ == ViewerExit::kQuitWithoutSave) {
      ForgoSave(state_);
    }
    return state_.view.current_line;
  }
  // The bottom status line of a frame up to its line number.
  static std::string StatusLine(const ScriptedTerminal::Frame& frame) {
    // Row 25 is fixed, so this suits frames of the default height; the resize test reads row 30
    // itself.
    const std::string status = TrimmedRow(frame.screen, 25);
    // Without the SEARCH part find gives npos, and substr then returns the whole line.
    return status.substr(0, status.find("     SEARCH"));
  }

  FixtureDocument fixture_;
  TimedTerminal terminal_;
  Console console_{terminal_};
  UiKit ui_{console_};
  ProgramState state_;
  ViewerExit exit_ = ViewerExit::kMenu;
};

TEST_F(KeyLoopTest, PageUpBelowOnePageGoesToLineZero) {
  terminal_.Press(scan::kPgUp).Press(scan::kUp).Press(scan::kDown).Type("\x1b");
  EXPECT_EQ(Run(10_line), 1_line);
  const auto& frames = terminal_.frames();
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(TrimmedRow(frames[1].screen, 2), std::string(79, ' ') + "◄");
  EXPECT_EQ(TrimmedRow(frames[1].screen, 3), "Line 1");
  EXPECT_EQ(StatusLine(frames[1]), "  LINE = 0");
  EXPECT_EQ(StatusLine(frames[2]), "  LINE = 0");  // Up did nothing
  EXPECT_EQ(StatusLine(frames[3]), "  LINE = 1");
  EXPECT_EQ(exit_, ViewerExit::kMenu);
}

TEST_F(KeyLoopTest, MovesStopWhereTheLastLineReachesTheBottomRow) {
  struct Case {
    int offset;
    LineNumber start;
    std::vector<std::uint8_t> scans;
    LineNumber expected;
  };
  // End leaves one line out: from 77, the 23 rows show 77 to 99, and one Down more reaches 78, the
  // furthest place. Page down stops at the End position, so 54 + 23 = 77 fits, 55 is held at 77
  // and 90 even moves back to it. An offset of 5 takes five rows from the text, leaving 18, so End
  // is 100 - 18 = 82.
  const Case cases[] = {
      {0, 50_line, {scan::kEnd}, 77_line},
      {0, 50_line, {scan::kEnd, scan::kDown}, 78_line},
      {0, 50_line, {scan::kEnd, scan::kDown, scan::kDown}, 78_line},
      {0, 10_line, {scan::kPgDn}, 33_line},
      {0, 50_line, {scan::kPgDn}, 73_line},
      {0, 54_line, {scan::kPgDn}, 77_line},
      {0, 55_line, {scan::kPgDn}, 77_line},
      {0, 90_line, {scan::kPgDn}, 77_line},
      {0, 50_line, {scan::kCtrlEnd}, 77_line},
      {0, 50_line, {scan::kHome}, 1_line},
      {0, 50_line, {scan::kCtrlHome}, 1_line},
      {0, 30_line, {scan::kPgUp}, 7_line},
      {0, 23_line, {scan::kPgUp}, 0_line},
      {5, 50_line, {scan::kEnd}, 82_line},
      {5, 50_line, {scan::kEnd, scan::kDown}, 83_line},
      {5, 50_line, {scan::kEnd, scan::kDown, scan::kDown}, 83_line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset) + ", from " +
                 std::to_string(c.start.value()));
    state_.view.screen_offset = c.offset;
    for (std::uint8_t s : c.scans) {
      terminal_.Press(s);
    }
    terminal_.Type("\x1b");
    EXPECT_EQ(Run(c.start), c.expected);
  }
}

TEST_F(KeyLoopTest, EndShowsAllButTheLastLineAndDownShowsIt) {
  terminal_.Press(scan::kEnd).Press(scan::kDown).Type("\x1b");
  Run(1_line);
  EXPECT_EQ(TrimmedRow(terminal_.frames()[1].screen, 24), "Line 99");
  EXPECT_EQ(TrimmedRow(terminal_.frames()[2].screen, 24), "Line 100");
}

// 'H' is 0x48, the scan code of Up, and '-' is 0x2D, that of Alt-X. No key left over shows that
// the loop read both and quit on the second.
TEST_F(KeyLoopTest, PlainCharactersWithATestedCode) {
  terminal_.Type("H");
  terminal_.Type("-");
  EXPECT_EQ(Run(10_line), 9_line);
  EXPECT_EQ(exit_, ViewerExit::kQuit);
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(KeyLoopTest, EntryHidesTheCursorAndDrawsInTheViewerColours) {
  // An attribute holds the text colour in its low four bits and the background above them. So 7 on
  // 0 gives 0x07 for the page, swapped to 0x70 in the bottom status line, and the third colour
  // gives 0x0F for the mark in column 80.
  state_.choices.colors = {7, 0, 15};
  terminal_.Type("\x1b");
  Run(1_line);
  const ScriptedTerminal::Frame& frame = terminal_.frames()[0];
  EXPECT_FALSE(frame.cursor.visible);
  EXPECT_EQ(frame.screen.at(1, 2).attr, 0x07);
  EXPECT_EQ(frame.screen.at(1, 25).attr, 0x70);
  EXPECT_EQ(frame.screen.at(80, 2).attr, 0x0F);
}

TEST_F(KeyLoopTest, SteadyScrollingPausesByTheRateAndStopsAtTheEnd) {
  terminal_.Type("5").Type("\x1b");
  EXPECT_EQ(Run(1_line), 77_line);
  ASSERT_EQ(terminal_.shown_at.rbegin()->first, 77_line);
  for (LineNumber line{2}; line <= 77_line; ++line) {
    EXPECT_EQ(terminal_.shown_at[line], (line - 2_line) * 2250) << "line " << line;
  }
}

TEST_F(KeyLoopTest, ADigitTypedWhileScrollingChangesTheRate) {
  terminal_.Type("5").TypeWhileBusy("9").Type("\x1b");
  EXPECT_EQ(Run(1_line), 77_line);
  EXPECT_EQ(terminal_.shown_at[3_line], 2250);
  for (LineNumber line{4}; line <= 77_line; ++line) {
    EXPECT_EQ(terminal_.shown_at[line] - terminal_.shown_at[line - 1], 450) << "line " << line;
  }
}

TEST_F(KeyLoopTest, AResizeOrTheMouseWhileScrollingLaysThePageOutAnewAndScrollsOn) {
  terminal_.Type("5")
      .ResizeTo(30, true)
      .Send(Event::Mouse({MouseEvent::Action::kWheelUp, 1, 5}), true)
      .Type("\x1b");
  EXPECT_EQ(Run(1_line), 72_line);  // the last line in the bottom text row of 30
  EXPECT_EQ(terminal_.keys_left(), 0u);
  const Screen& last = terminal_.frames().back().screen;
  EXPECT_THAT(TrimmedRow(last, 30), StartsWith("  LINE = 72"));
  EXPECT_EQ(TrimmedRow(last, 29), "Line 99");
}

TEST_F(KeyLoopTest, DigitTwoScrollsWhileAltMFindsABookmark) {
  RecordingCommandKeys commands;
  terminal_.Type("2").TypeWhileBusy("\x1b");
  EXPECT_EQ(Run(10_line, commands), 11_line);
  EXPECT_EQ(terminal_.NowMs(), 3600);

  terminal_.Press(0x32).Type("\x1b");
  EXPECT_EQ(Run(10_line, commands), 10_line);
  EXPECT_THAT(commands.runs, ElementsAre(std::pair(ViewerCommand::BookmarkFind, 0)));
}

TEST_F(KeyLoopTest, ScrollingFromTheEndDoesNothing) {
  terminal_.Type("9").Type("\x1b");
  EXPECT_EQ(Run(77_line), 77_line);
  EXPECT_EQ(terminal_.NowMs(), 0);
}

TEST_F(KeyLoopTest, CommandKeysRedrawThePageWhenTheirCommandAsks) {
  RecordingCommandKeys commands;
  terminal_.Type("X").Type("h").Press(scan::AltF(10)).Type("\x1b");
  EXPECT_EQ(Run(10_line, commands), 420_line);
  EXPECT_THAT(commands.runs, ElementsAre(std::pair(ViewerCommand::SetBookmark, 5),
                                         std::pair(ViewerCommand::JumpToBookmark, 1),
                                         std::pair(ViewerCommand::JumpToBookmark, 10)));
  EXPECT_EQ(StatusLine(terminal_.frames()[2]), "  LINE = 42");
}

TEST_F(KeyLoopTest, IgnoredKeysChangeNothing) {
  // Three ways to do nothing: an unbound letter, Alt-B whose code 0x30 is the digit 0 only as a
  // plain key, and F1, which is bound but goes to the default CommandKeys.
  terminal_.Type("a").Press(0x30).Press(scan::F(1)).Type("\x1b");
  EXPECT_EQ(Run(10_line), 10_line);
  EXPECT_EQ(terminal_.frames()[3].screen, terminal_.frames()[0].screen);
  EXPECT_EQ(terminal_.bells(), 0);
}

TEST_F(KeyLoopTest, ExitWithoutSaveAsksFirst) {
  state_.open.index_rebuilt = true;
  // Extended 0x10 is Alt-Q. Frame 1 is the question, frame 2 the page after 'n', and the loop goes
  // on until Esc.
  terminal_.Press(0x10).Type("n").Type("\x1b");
  Run(10_line);
  EXPECT_EQ(exit_, ViewerExit::kMenu);
  EXPECT_FALSE(state_.choices.no_save);
  const auto& frames = terminal_.frames();
  EXPECT_THAT(testing::TrimmedRows(frames[1].screen, 1, 25),
              ::testing::Contains(::testing::HasSubstr("Exit without save? Y/N: ")));
  EXPECT_EQ(frames[2].screen, frames[0].screen);  // the box gave the page back

  terminal_.Type("\x10").Type("Y");
  Run(10_line);
  EXPECT_EQ(exit_, ViewerExit::kQuitWithoutSave);
  EXPECT_TRUE(state_.choices.no_save);
  EXPECT_FALSE(state_.open.index_rebuilt);  // the index built in this run stays on disk

  // Under -Q the index built in this run is still deleted at the end.
  state_.open.index_rebuilt = true;
  // no_save is still set from the run before, which stands for starting under -Q. This time
  // index_rebuilt has to stay true.
  terminal_.Type("\x10").Type("y");
  Run(10_line);
  EXPECT_EQ(exit_, ViewerExit::kQuitWithoutSave);
  EXPECT_TRUE(state_.open.index_rebuilt);
}

// The exception leaves the loop and Run before either returns, so the position survives only
// because the loop writes it to the caller's view at each move: 10 + 2 = 12.
TEST_F(KeyLoopTest, AHangupKeepsThePositionReached) {
  terminal_.Press(scan::kDown).Press(scan::kDown).Hangup(1);
  EXPECT_THROW(Run(10_line), TerminalHangup);
  EXPECT_EQ(state_.view.current_line, 12_line);
}

// Ten lines are fewer than the 23 text rows, so the end position would fall at or below 0.
class ShortDocumentTest : public KeyLoopTest {
 protected:
  ShortDocumentTest() : KeyLoopTest(10) {}
};

TEST_F(ShortDocumentTest, PageDownAndEndShowLineOne) {
  struct Case {
    int offset;
    std::uint8_t scan;
    LineNumber expected;
  };
  const Case cases[] = {
      {0, scan::kPgDn, 1_line}, {0, scan::kEnd, 1_line},  {5, scan::kPgDn, 1_line},
      {5, scan::kEnd, 1_line},  {13, scan::kEnd, 1_line},  // the end position is 0 here
      {21, scan::kEnd, 8_line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset) + ", scan " + std::to_string(c.scan));
    state_.view.screen_offset = c.offset;
    terminal_.Press(scan::kPgUp).Press(c.scan).Type("\x1b");
    EXPECT_EQ(Run(5_line), c.expected);
  }
  terminal_.Press(scan::kDown).Type("5").Type("\x1b");
  state_.view.screen_offset = 0;
  EXPECT_EQ(Run(1_line), 1_line);
  EXPECT_EQ(terminal_.NowMs(), 0);
}

}  // namespace
}  // namespace velmorax
