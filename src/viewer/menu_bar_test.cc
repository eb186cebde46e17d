/*
 * Tests the menu bar twice over: RunMenuBar by itself on a painted screen, and the bar inside
 * whole runs of the program. The first kind checks which keys and clicks close the bar, where the
 * view ends up and that the screen underneath comes back cell for cell. The second kind scripts a
 * session from the first page to the quit and reads its frames by number. Such a session ends with
 * 0x2D, which is Alt-X, and a key for the caution shown at the end, so its last frame is the
 * caution.
 */
#include "viewer/menu_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "shell/program.h"
#include "testing/fixture_document.h"
#include "testing/screen_text.h"
#include "testing/scripted_run.h"

namespace velmorax {
namespace {

using testing::TrimmedRow;

// Paints a status line and a page by hand and keeps a copy in page_, so that a test can tell
// whether closing the bar restored the screen. The copy must be taken after the last write. The
// view starts with a find marked, to show that opening the bar drops it.
class MenuBarTest : public ::testing::Test {
 protected:
  MenuBarTest() : fixture_(testing::NumberedLines(100)) {
    InitDefaults(state_.choices);
    state_.open.line_count = fixture_.document().line_count();
    console_.SetAttr(0x1F);
    console_.ClearWindow();
    console_.Write(" the top status line");
    console_.GotoXY(1, 2);
    console_.Write("the page");
    page_ = console_.screen();
    state_.view.current_line = 42_line;
    state_.view.hit = SearchHit{42_line, ShortString<80>("page"), 0, 0};
  }

  void Run() {
    RunMenuBar(ui_, state_.view, state_.choices, notes_, fixture_.document(), state_.open.files);
  }

  testing::FixtureDocument fixture_;
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  UiKit ui_{console_};
  ProgramState state_;
  Annotations notes_;
  // The 25 rows here only give the member a size; the constructor replaces it with the painted
  // screen.
  Screen page_{25};
};

TEST_F(MenuBarTest, EscLeavesTheLineAndPutsTheStatusLineBack) {
  terminal_.Type("\x1b");
  Run();
  const Screen& bar = terminal_.frames().at(0).screen;
  EXPECT_EQ(TrimmedRow(bar, 1),
            " VELMORAX:    Go   Chapter   Keyword   Mark   Find   Screen   Dump   Inf");
  EXPECT_EQ(bar.at(2, 1).attr, ui_.colors.bar_title_color);
  // An entry's highlight starts two columns left of its label: Go stands in column 15 and is lit
  // from 13. In the same way Dump at 63 is probed at 61 and Inf at 70 is probed at 68.
  EXPECT_EQ(bar.at(13, 1).attr, ui_.colors.highlight_color);
  EXPECT_EQ(bar.RowUtf8(2), page_.RowUtf8(2));
  EXPECT_EQ(console_.screen(), page_);
  EXPECT_EQ(state_.view.current_line, 42_line);
  EXPECT_FALSE(state_.view.hit);
}

TEST_F(MenuBarTest, InfShowsTheCautionAndKeepsTheBarOpen) {
  // 'i' opens the caution, 'x' closes it, Left moves along the bar and Esc leaves it. The frames
  // are the bar, the caution, the bar again and the moved highlight.
  terminal_.Type("i").Type("x").Press(scan::kLeft).Type("\x1b");
  Run();
  const auto& frames = terminal_.frames();
  ASSERT_EQ(frames.size(), 4u);
  const Screen& caution = frames[1].screen;
  EXPECT_EQ(TrimmedRow(caution, 4, 20), "│    *** IMPORTANT CAUTION ***            │");
  EXPECT_EQ(caution.at(68, 1).attr, ui_.colors.highlight_color);  // the bar stays behind it
  // After the key, the bar over the page again.
  EXPECT_EQ(frames[2].screen.RowUtf8(1), caution.RowUtf8(1));
  for (int row = 2; row <= 25; ++row) {
    EXPECT_EQ(frames[2].screen.RowUtf8(row), page_.RowUtf8(row)) << row;
  }
  // Left moved the highlight from Inf to Dump, so the bar was still selecting.
  EXPECT_EQ(frames[3].screen.at(61, 1).attr, ui_.colors.highlight_color);
  EXPECT_EQ(console_.screen(), page_);
}

TEST_F(MenuBarTest, AClickOnAnEntryOpensItsPullDownUnderItHighlighted) {
  // Column 63 is the D of Dump. The first Esc leaves the pull-down and the second leaves the bar,
  // so the frames are the bar, the pull-down and the bar again.
  terminal_.Send(Event::Mouse({MouseEvent::Action::kPress, 63, 1})).Type("\x1b\x1b");
  Run();
  ASSERT_EQ(terminal_.frames().size(), 3u);
  const Screen& shown = terminal_.frames()[1].screen;
  const int dump = static_cast<int>(TrimmedRow(shown, 1).find("Dump")) + 1;
  EXPECT_EQ(shown.at(dump, 1).attr, ui_.colors.highlight_color);
  EXPECT_EQ(shown.at(13, 1).attr, ui_.colors.bar_color);  // Go, highlighted before
  // The first item starts in the label's own column, so its six letters fill the columns from dump
  // to dump + 5.
  EXPECT_EQ(shown.RowUtf8(3, dump, dump + 5), "Screen");
  EXPECT_EQ(console_.screen(), page_);
}

// After the letter, one Esc leaves the pull-down and a second leaves the bar. The Screen menu
// closes the bar along with itself, so its script has a single Esc. A bar that closed too early
// would leave a key behind.
TEST_F(MenuBarTest, APullDownLeftWithEscKeepsTheBarOpenExceptTheScreenMenu) {
  // Each script ends exactly when the bar closes.
  for (std::string_view keys :
       {"g\x1b\x1b", "c\x1b\x1b", "k\x1b\x1b", "m\x1b\x1b", "f\x1b\x1b", "s\x1b", "d\x1b\x1b"}) {
    SCOPED_TRACE(keys);
    terminal_.Type(keys);
    Run();
    EXPECT_EQ(terminal_.keys_left(), 0u);
    EXPECT_EQ(console_.screen(), page_);
  }
}

TEST_F(MenuBarTest, AMoveInAPullDownClosesTheBar) {
  // Chapters and bookmarks are filled from index 1, and chapter_count has to match the entries
  // set.
  notes_.chapters[1] = {"HEART", 30_line};
  notes_.chapter_count = 1;
  notes_.bookmarks[2] = 77_line;
  terminal_.Type("cf\r");
  Run();
  EXPECT_EQ(state_.view.current_line, 30_line);
  // One Down goes from the first bookmark to the second, the one that was set. None of these
  // scripts ends with Esc: RunMenuBar must return because the pull-down moved the line.
  terminal_.Type("mf").Press(scan::kDown).Type("\r");
  Run();
  EXPECT_EQ(state_.view.current_line, 77_line);
  terminal_.Type("gt");
  Run();
  EXPECT_EQ(state_.view.current_line, 1_line);
  EXPECT_EQ(terminal_.keys_left(), 0u);
  EXPECT_EQ(console_.screen(), page_);
}

TEST(MenuBarRunTest, EscOnTheBarGoesBackToTheSamePageAndTheEndShowsTheCaution) {
  testing::ScriptedRun run;
  run.WriteDocument(testing::NumberedLines(500));
  run.keys().Press(scan::kDown).Type("\x1b").Type("\x1b").Press(0x2D).Type("k");
  EXPECT_EQ(run.RunDocument().exit_code, 0);
  ASSERT_EQ(run.terminal().frames().size(), 5u);
  EXPECT_EQ(run.Row(2, 1).substr(0, 14), " VELMORAX:    ");
  EXPECT_EQ(run.Frame(3), run.Frame(1));
  EXPECT_EQ(run.Frame(3).RowUtf8(2, 1, 7), "Line 2 ");
  // The caution alone on a screen cleared to light grey on black.
  const Screen& caution = run.Frame(4);
  EXPECT_EQ(TrimmedRow(caution, 4),
            std::string(19, ' ') + "│    *** IMPORTANT CAUTION ***" + std::string(12, ' ') + "│");
  EXPECT_EQ(TrimmedRow(caution, 2), "");
  EXPECT_EQ(caution.at(1, 2).attr, 0x07);
  EXPECT_EQ(run.Read("GUIDE.ARD").substr(0, 6), "0/0/2/");
}

// With a pull-down open, a click on another entry of the bar closes it and opens that entry's under
// it; a click on the page beside it changes nothing.
TEST(MenuBarRunTest, AClickOnTheBarBesideAnOpenPullDownOpensThatEntrys) {
  testing::ScriptedRun run;
  run.WriteDocument(testing::NumberedLines(500));
  // Frame 2 has the Go pull-down open, frame 3 follows the click on the page at column 40, row 20,
  // and frame 4 the click on Dump. The two Esc then give the bar in frame 5 and the page in frame
  // 6.
  run.keys().Type("\x1bg").Send(Event::Mouse({MouseEvent::Action::kPress, 40, 20}));
  run.keys().Send(Event::Mouse({MouseEvent::Action::kPress, 63, 1})).Type("\x1b\x1b");
  run.keys().Press(0x2D).Type("k");
  EXPECT_EQ(run.RunDocument().exit_code, 0);
  ASSERT_EQ(run.terminal().frames().size(), 8u);
  const Screen& go = run.Frame(2);
  EXPECT_EQ(run.Frame(3), go);
  EXPECT_NE(TrimmedRow(go, 3).find("Top    ^Home"), std::string::npos);
  const Screen& dump = run.Frame(4);
  const int at = static_cast<int>(TrimmedRow(dump, 1).find("Dump")) + 1;
  // The program run keeps its UI kit to itself, so the expected colours come from a
  // default-constructed set.
  const UiColors colors;
  EXPECT_EQ(dump.at(at, 1).attr, colors.highlight_color);
  EXPECT_EQ(dump.at(13, 1).attr, colors.bar_color);  // Go, highlighted before
  EXPECT_EQ(dump.RowUtf8(3, at, at + 5), "Screen");
  // Row 3 under Go must show the page of frame 0 again, so the first pull-down was taken away and
  // not merely covered.
  EXPECT_EQ(dump.RowUtf8(3, 13, 20), run.Frame(0).RowUtf8(3, 13, 20));  // Go's is gone
  EXPECT_EQ(run.terminal().bells(), 0);
  EXPECT_EQ(run.Frame(6), run.Frame(0));
}

// The help box waits for its key: the wheel under it scrolls nothing.
TEST(MenuBarRunTest, TheWheelUnderTheHelpBoxLeavesThePage) {
  testing::ScriptedRun run;
  run.WriteDocument(testing::NumberedLines(500));
  // Frame 1 is the help box, frame 2 the same box after the wheel, and frame 3 the page once 'x'
  // has closed it.
  run.keys().Press(scan::F(1)).Send(Event::Mouse({MouseEvent::Action::kWheelDown, 40, 20}));
  run.keys().Type("x").Press(0x2D).Type("k");
  EXPECT_EQ(run.RunDocument().exit_code, 0);
  ASSERT_EQ(run.terminal().frames().size(), 5u);
  EXPECT_EQ(run.Frame(2), run.Frame(1));
  EXPECT_EQ(run.Frame(3), run.Frame(0));
}

// Columns of a row in the default highlight colour.
std::string HighlightedColumns(const Screen& screen, int row) {
  std::string columns;
  // The last column is left out: the viewer's page has its mark there in row 2, in a colour of its
  // own, and it is no part of a find.
  for (int column = 1; column < Screen::kColumns; ++column) {
    if (screen.at(column, row).attr == 0x1E) {
      columns += std::to_string(column) + " ";
    }
  }
  return columns;
}

TEST(MenuBarRunTest, AFindInTheMenusClosesTheBarAndHighlightsOnce) {
  std::string text = testing::NumberedLines(100);
  text.replace(text.find("Line 60\r"), 7, "the Heart of it");
  testing::ScriptedRun run;
  run.WriteDocument(text);
  struct Case {
    std::string_view name;
    // Lets the last-text case make a first find and then go home with G, so that the menu has a
    // text to repeat and must search for it from the top.
    std::string_view before;  // viewer keys first
    std::string_view keys;    // from the bar to the found text
  };
  const Case cases[] = {
      {"Find menu, new text", "", "ffheart\r"},
      {"Find menu, last text",
       "\x1b"
       "ffheart\rG",
       "fl"},  // G goes home
      {"Keyword menu", "", "kf\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, because the run before saved its own position on quitting. The
    // file also supplies "heart" as the keyword that the Keyword menu finds.
    run.dir().Write("GUIDE.ARD", "0/1/1/15/1/14\r\nheart\r\n/-1\r\n/-1\r\n");  // from line 1
    run.keys().Type(c.before).Type("\x1b").Type(c.keys).Press(scan::kDown).Press(0x2D).Type("k");
    ASSERT_EQ(run.RunDocument().exit_code, 0);
    const auto& frames = run.terminal().frames();
    // Counted from the end, since the cases draw different numbers of frames before the find: the
    // last is the caution, the one before it follows Down, and the third from the end is the found
    // page.
    const Screen& found = frames[frames.size() - 3].screen;
    // The status line has a blank in column 10, where the open bar has the colon after its title.
    EXPECT_EQ(found.RowUtf8(1, 1, 10), " VELMORAX ");  // the bar is closed
    EXPECT_EQ(found.RowUtf8(2, 1, 15), "the Heart of it");
    // "the " fills columns 1 to 4, so Heart stands in 5 to 9, found although it was typed in small
    // letters.
    EXPECT_EQ(HighlightedColumns(found, 2), "5 6 7 8 9 ");
    EXPECT_EQ(HighlightedColumns(frames[frames.size() - 2].screen, 2), "");  // one line down
  }
}

TEST(MenuBarRunTest, AFindInAUtf8DocumentFoldsCaseAndHighlightsTheColumnsOfTheMatch) {
  std::string text = testing::NumberedLines(100);
  text.replace(text.find("Line 60\r"), 7, "漢字 un CAFÉ noir");
  // U+212A is the Kelvin sign, which folds to a plain k. It takes three bytes but one column, so
  // the match must be measured in columns: 3 to 8.
  text.replace(text.find("Line 70\r"), 7, "0 \u212AELVIN");
  testing::ScriptedRun run;
  run.WriteDocument(text);
  struct Case {
    std::string_view typed;
    std::string_view row;
    std::string_view columns;
  };
  const Case cases[] = {
      {"café", "漢字 un CAFÉ noir", "9 10 11 12 "},  // after two wide characters
      {"kelvin", "0 \u212AELVIN", "3 4 5 6 7 8 "},   // k found as the Kelvin sign
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    run.keys().Press(scan::F(5)).TypeUtf8(c.typed).Type("\r").Press(scan::kDown);
    run.keys().Press(0x2D).Type("k");
    ASSERT_EQ(run.RunDocument().exit_code, 0);
    const Screen& found = run.Frame(run.terminal().frames().size() - 3);
    // The row is cut by the byte length of the expected text, which is right because both are
    // UTF-8.
    EXPECT_EQ(found.RowUtf8(2).substr(0, c.row.size()), c.row);
    EXPECT_EQ(HighlightedColumns(found, 2), c.columns);
  }
}

TEST(MenuBarRunTest, ACodePage437DocumentFoldsOnlyAToZ) {
  std::string text = testing::NumberedLines(100);
  text.replace(text.find("Line 60\r"), 7, "un CAF\x90 noir \xB3");  // É and a frame: not UTF-8
  testing::ScriptedRun run;
  run.WriteDocument(text);
  // In code page 437, 0x82 and 0x90 are the small and the capital form of one letter. "caf"
  // matches CAF by folding a to z, but the last byte must be equal, so only the 0x90 form is
  // found.
  for (const std::string_view typed : {"caf\x82", "caf\x90"}) {  // é, É
    SCOPED_TRACE(typed);
    run.keys().Press(scan::F(5)).Type(typed).Type("\r").Type("\r").Press(scan::kDown);
    run.keys().Press(0x2D).Type("k");
    ASSERT_EQ(run.RunDocument().exit_code, 0);
    EXPECT_EQ(run.Shown().find("Text not found") != std::string::npos, typed == "caf\x82");
  }
}

}  // namespace
}  // namespace velmorax
