/*
 * Drives the viewer's commands through the real key loop, with a scripted terminal and a document
 * of 100 lines. A test fills the tables, queues its keys and calls Run, then checks the line
 * reached, the tables, the tones and the frames the terminal recorded. State, tables and frames
 * last through all runs of one test, so later runs often count their frames from the end. The last
 * test runs the whole program instead and reads the file it saves.
 */
#include "viewer/command_keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "shell/program.h"
#include "testing/fixture_document.h"
#include "testing/screen_text.h"
#include "testing/scripted_run.h"
#include "viewer/viewer_screen.h"

namespace velmorax {
namespace {

using testing::TrimmedRow;

constexpr std::uint8_t kAltM = scan::AltLetter('m'), kAltX = scan::AltLetter('x');
using Tone = struct ScriptedTerminal::Tone;

// The three-tone signal, times times over.
std::vector<Tone> ConfirmSignals(int times) {
  // One signal is three tones, so two signals make a list of six.
  std::vector<Tone> tones;
  for (int i = 0; i < times; ++i) {
    tones.insert(tones.end(), {{200, 200}, {400, 200}, {200, 200}});
  }
  return tones;
}

// "Line n" for 100 lines; line 20 is blanks, line 30 a padded heading, and lines 60 and 62
// hold a word twice.
std::string Lines() {
  std::string text;
  for (int n = 1; n <= 100; ++n) {
    const std::string line = n == 20              ? "        "
                             : n == 30            ? "   Heart disease   "
                             : n == 60 || n == 62 ? "the heart of the heart"
                                                  : "Line " + std::to_string(n);
    text += line + "\r\n";
  }
  return text;
}

using Stops = std::vector<std::pair<std::string, LineNumber>>;

// Holds the key loop's surroundings without starting the program. The members are built in the
// order they are declared, and that order matters: the console needs the terminal, the kit needs
// the console, and the commands keep references to the kit, choices, notes and document above
// them.
class CommandKeysTest : public ::testing::Test {
 protected:
  CommandKeysTest() : fixture_(Lines()) {
    // The key loop reads defaults, layout, line count and document name from the state, so they
    // are set here before any run.
    InitDefaults(state_.choices);
    state_.view.layout = MeasureScreenLayout(1, console_.rows());
    state_.open.line_count = fixture_.document().line_count();
    state_.open.files.document_name = fixture_.name();
  }

  void AddStops(const Stops& stops) {
    for (const auto& [title, line] : stops) {
      // The count is raised first, so the first stop lands in slot 1; the tables are read from 1
      // as well.
      notes_.chapters[++notes_.chapter_count] = {title, line};
    }
  }
  Stops Table() const {
    Stops stops;
    for (int k = 1; k <= notes_.chapter_count; ++k) {
      stops.emplace_back(notes_.chapters[k].title.str(), notes_.chapters[k].line);
    }
    return stops;
  }
  // Runs the key loop from line start to the Esc that ends every script; the line it left at.
  LineNumber Run(LineNumber start) {
    // The Esc joins the end of the queue, so a test must queue its own keys before it calls Run.
    terminal_.Type("\x1b");
    state_.view.current_line = start;
    ViewerKeyLoop(ui_, state_.view, state_.choices, state_.open, fixture_.document(), commands_);
    return state_.view.current_line;
  }
  // Frames are numbered from 0 over all runs of the test; at() throws when a test asks for one
  // that was not shown.
  const Screen& Frame(std::size_t n) const { return terminal_.frames().at(n).screen; }
  std::string StatusLine(std::size_t frame) const {
    // Row 25 is the status line on a screen of 25 rows. Only the part before the search mode is
    // kept, or the whole row when that text is missing.
    const std::string status = TrimmedRow(Frame(frame), 25);
    return status.substr(0, status.find("     SEARCH"));
  }

  testing::FixtureDocument fixture_;
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  UiKit ui_{console_};
  ProgramState state_;
  Annotations notes_;
  ViewerCommandKeys commands_{ui_, state_.choices, notes_, fixture_.document()};
};

TEST_F(CommandKeysTest, NextChapterGoesToTheFirstStopBelowTheLine) {
  AddStops({{"A", 10_line}, {"B", 50_line}, {"C", 90_line}});
  terminal_.Press(scan::F(8));
  EXPECT_EQ(Run(50_line), 90_line);
  EXPECT_EQ(StatusLine(1), "  LINE = 90");
  EXPECT_EQ(TrimmedRow(Frame(1), 2).substr(0, 7), "Line 90");

  // Below the last stop nothing happens at all: the page is not even read again.
  fixture_.Overwrite(testing::NumberedLines(100) + "changed");
  terminal_.Press(scan::F(8)).Type("$");
  EXPECT_EQ(Run(90_line), 90_line);
  const auto& frames = terminal_.frames();
  // A page read again would take its rows from the overwritten document and differ from the frame
  // shown before the keys.
  EXPECT_EQ(frames[frames.size() - 1].screen, frames[frames.size() - 3].screen);
}

TEST_F(CommandKeysTest, NextChapterSortsByLineFirst) {
  AddStops({{"A", 90_line}, {"B", 40_line}, {"C", 60_line}});
  state_.choices.chapter_sort_mode = ChapterSortMode::ByTitle;
  terminal_.Press(scan::F(8));
  EXPECT_EQ(Run(50_line), 60_line);
  EXPECT_EQ(state_.choices.chapter_sort_mode, ChapterSortMode::ByLine);
  EXPECT_EQ(Table(), (Stops{{"B", 40_line}, {"C", 60_line}, {"A", 90_line}}));
}

TEST_F(CommandKeysTest, AddChapterTakesTheTrimmedLineInCapitalsWithoutRedrawing) {
  AddStops({{"ZEBRA", 5_line}});
  state_.choices.chapter_sort_mode = ChapterSortMode::ByTitle;
  // The letter A has the code 65, which is also the scan code of F7.
  terminal_.Press(scan::F(7)).Type("A");  // F7, then its plain twin on the same line
  EXPECT_EQ(Run(30_line), 30_line);
  // Title order puts both new stops ahead of ZEBRA, though their line is further down. The same
  // line may be added twice.
  EXPECT_EQ(Table(),
            (Stops{{"HEART DISEASE", 30_line}, {"HEART DISEASE", 30_line}, {"ZEBRA", 5_line}}));
  EXPECT_EQ(terminal_.tones(), ConfirmSignals(2));
  // Frame 0 is the page before the keys and frame 2 the page after both of them.
  EXPECT_EQ(Frame(2), Frame(0));

  terminal_.Press(scan::F(7));
  Run(20_line);  // a line of blanks: trimmed to one blank
  // The blank title sorts ahead of the letters, so the new stop is in slot 1.
  EXPECT_EQ(notes_.chapters[1].title.str(), " ");
  EXPECT_EQ(notes_.chapters[1].line, 20_line);
}

TEST_F(CommandKeysTest, AFullChapterTableTakesNothingSilently) {
  // Fills every slot; the lines run from 0 to 99 over and over, since equal stops are allowed.
  for (int k = 1; k <= kMaxChapters; ++k) {
    AddStops({{"S", static_cast<LineNumber>(k % 100)}});
  }
  terminal_.Press(scan::F(7));
  Run(30_line);
  EXPECT_EQ(notes_.chapter_count, kMaxChapters);
  // Neither the confirming tones nor a bell may sound for a stop that was refused.
  EXPECT_TRUE(terminal_.tones().empty());
  EXPECT_EQ(terminal_.bells(), 0);
}

TEST_F(CommandKeysTest, BookmarksAreSetWithTonesAndJumpedTo) {
  notes_.bookmarks[1] = 77_line;
  terminal_.Type("X").Type("h");
  EXPECT_EQ(Run(12_line), 77_line);
  EXPECT_EQ(notes_.bookmarks[5], 12_line);
  EXPECT_EQ(terminal_.tones(), ConfirmSignals(1));
  EXPECT_EQ(StatusLine(2), "  LINE = 77");

  terminal_.Press(scan::ShiftF(10)).Press(scan::AltF(3));
  EXPECT_EQ(Run(40_line), 0_line);  // bookmark 3 is not set
  EXPECT_EQ(notes_.bookmarks[10], 40_line);
  const std::size_t last = terminal_.frames().size() - 1;
  EXPECT_EQ(StatusLine(last), "  LINE = 0");
  EXPECT_EQ(TrimmedRow(Frame(last), 2), std::string(79, ' ') + "◄");
  EXPECT_EQ(TrimmedRow(Frame(last), 3).substr(0, 6), "Line 1");
}

TEST_F(CommandKeysTest, AltMOpensTheBookmarkListLikeF4) {
  notes_.bookmarks[2] = 64_line;
  for (std::uint8_t key : {kAltM, scan::F(4)}) {
    // Down moves from the first entry to the second, which Enter takes.
    terminal_.Press(key).Press(scan::kDown).Type("\r");
    EXPECT_EQ(Run(10_line), 64_line);
    // The last frame is the page jumped to, the one before it the list after Down, and the third
    // from the end the list as it opened.
    const Screen& list = Frame(terminal_.frames().size() - 3);
    EXPECT_EQ(TrimmedRow(list, 3, 60), "│ 1: Not Set      │");
    EXPECT_EQ(TrimmedRow(list, 4, 60), "│ 2: Line 64      │");
  }
  terminal_.Press(scan::F(4)).Type("\x1b");  // left without a choice: the same page again
  EXPECT_EQ(Run(10_line), 10_line);
  const auto& frames = terminal_.frames();
  // The list lies between these two frames, so equal screens show that it left nothing behind.
  EXPECT_EQ(frames[frames.size() - 1].screen, frames[frames.size() - 3].screen);
}

TEST_F(CommandKeysTest, ChapterListMovesToTheChosenStop) {
  AddStops({{"ONE", 10_line}, {"TWO", 70_line}});
  terminal_.Press(scan::F(2)).Press(scan::kDown).Type("\r");
  EXPECT_EQ(Run(5_line), 70_line);
  EXPECT_EQ(Frame(1).RowUtf8(3, 20, 25), "│ ONE ");

  // The character < has the code 60, the scan code of F2, so it opens the list too. This Esc
  // leaves the list and the one Run adds leaves the loop.
  terminal_.Type("<").Type("\x1b");
  EXPECT_EQ(Run(5_line), 5_line);
}

TEST_F(CommandKeysTest, KeysInTheHelpBoxActAfterClosingIt) {
  // Down closes the box and moves down; F1 closes it and opens it again.
  terminal_.Press(scan::F(1)).Press(scan::kDown).Press(scan::F(1)).Press(scan::F(1)).Type("x");
  EXPECT_EQ(Run(10_line), 11_line);
  EXPECT_EQ(TrimmedRow(Frame(1), 3, 20), "│          VELMORAX HELP" + std::string(19, ' ') + "│");
  EXPECT_EQ(StatusLine(2), "  LINE = 11");
  // The second F1 shows the box (3), its scan code shows it again (4), and x closes it.
  EXPECT_EQ(TrimmedRow(Frame(4), 3, 20), TrimmedRow(Frame(1), 3, 20));
  EXPECT_EQ(Frame(4), Frame(3));
  EXPECT_EQ(Frame(5), Frame(2));
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

// Columns of a row in the highlight colour.
std::string HighlightedColumns(const Screen& screen, int row, const ColorSettings& colors) {
  std::string columns;
  // Columns count from 1 and the last one is left out. A word highlighted in columns 5 to 9 gives
  // "5 6 7 8 9 ", with a blank after each number.
  for (int column = 1; column < Screen::kColumns; ++column) {
    if (screen.at(column, row).attr == HighlightAttr(colors)) {
      columns += std::to_string(column) + " ";
    }
  }
  return columns;
}

TEST_F(CommandKeysTest, TextFindHighlightsTheFirstOccurrenceForOneDrawing) {
  terminal_.Press(scan::F(5)).Type("HEART\r").Press(scan::kDown);
  EXPECT_EQ(Run(50_line), 61_line);
  EXPECT_EQ(state_.choices.last_search_text.str(), "HEART");
  const auto& frames = terminal_.frames();
  const Screen& found = frames[frames.size() - 2].screen;
  EXPECT_EQ(StatusLine(frames.size() - 2), "  LINE = 60");
  EXPECT_EQ(HighlightedColumns(frames[0].screen, 2, state_.choices.colors), "");
  EXPECT_EQ(HighlightedColumns(found, 2, state_.choices.colors), "5 6 7 8 9 ");
  EXPECT_EQ(HighlightedColumns(found, 4, state_.choices.colors), "5 6 7 8 9 ");
  EXPECT_EQ(found.RowUtf8(2, 1, 22), "the heart of the heart");
  // After one scroll line 62 shows again, without the highlight.
  EXPECT_EQ(HighlightedColumns(frames.back().screen, 3, state_.choices.colors), "");
  EXPECT_FALSE(state_.view.hit);

  terminal_.Press(scan::F(6)).Press(scan::kUp);  // the other way
  EXPECT_EQ(Run(59_line), 59_line);
  EXPECT_EQ(HighlightedColumns(terminal_.frames().back().screen, 3, state_.choices.colors), "");
}

TEST_F(CommandKeysTest, AHitStaysHighlightedThroughAResizeUntilTheViewMoves) {
  terminal_.Press(scan::F(5)).Type("HEART\r").ResizeTo(35).Press(scan::kDown).ResizeTo(25);
  EXPECT_EQ(Run(50_line), 61_line);
  const auto& frames = terminal_.frames();
  ASSERT_GE(frames.size(), 4u);
  // The last frames: found, resized, moved down, resized back (waiting for Esc).
  const Screen& resized = frames[frames.size() - 3].screen;
  EXPECT_EQ(resized.rows(), 35);
  EXPECT_EQ(HighlightedColumns(resized, 2, state_.choices.colors), "5 6 7 8 9 ");
  EXPECT_EQ(HighlightedColumns(resized, 4, state_.choices.colors), "5 6 7 8 9 ");
  const Screen& moved = frames.back().screen;
  EXPECT_EQ(moved.rows(), 25);
  EXPECT_EQ(HighlightedColumns(moved, 3, state_.choices.colors), "");
  EXPECT_FALSE(state_.view.hit);
}

TEST_F(CommandKeysTest, RepeatFindSearchesTheLastTextAgain) {
  state_.choices.last_search_text = "heart";
  // The character @ has the code 64, the scan code of F6. The first find from 50 stops at 60 and
  // the second goes on below it to 62.
  terminal_.Press(scan::F(6)).Type("@");
  EXPECT_EQ(Run(50_line), 62_line);
  state_.choices.search_mode = SearchMode::Global;  // from line 1 again: the same line every time
  terminal_.Press(scan::F(6)).Press(scan::F(6));
  EXPECT_EQ(Run(50_line), 30_line);
}

TEST_F(CommandKeysTest, FailedFindsReportAndKeepThePage) {
  // One failing find: the keywords in use, the key that starts it, what is typed after it and the
  // message expected.
  struct Case {
    std::string_view name;
    int keywords;
    std::uint8_t key;
    std::string_view typed;  // ends with the key that closes the error box
    std::string_view message;
  };
  // No line of the document holds this word, so a find for it fails in either case of letters.
  notes_.keywords[1] = "KIDNEY";
  const Case cases[] = {
      {"text", 1, scan::F(5), "kidney\rx", "Text not found"},
      {"keyword list left by Esc", 1, scan::F(3), "\x1bx", "Keyword not found!"},
      {"keyword not in the text", 1, scan::F(3), "\rx", "Keyword not found!"},
      {"no keywords", 0, scan::F(3), "x", "Keyword not found!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count alone makes the table empty in the last case; the word stays in slot 1.
    notes_.keyword_count = c.keywords;
    terminal_.Press(c.key).Type(c.typed);
    // Index of the first frame this run will show, the page before the find.
    const std::size_t start = terminal_.frames().size();
    EXPECT_EQ(Run(40_line), 40_line);
    const auto& frames = terminal_.frames();
    // The error box is the frame before the last, since the final x closes it and the page comes
    // back.
    const Screen& error = frames[frames.size() - 2].screen;
    EXPECT_THAT(testing::TrimmedRows(error, 1, 25),
                ::testing::Contains(::testing::HasSubstr(c.message)));
    EXPECT_EQ(frames.back().screen, frames[start].screen);
  }
  // One bell for each of the four cases.
  EXPECT_EQ(terminal_.bells(), 4);
}

TEST_F(CommandKeysTest, KeywordFindMakesTheKeywordTheLastSearchText) {
  notes_.keywords[1] = "heart";
  notes_.keyword_count = 1;
  terminal_.Press(scan::F(3)).Type("\r");
  EXPECT_EQ(Run(61_line), 62_line);
  EXPECT_EQ(state_.choices.last_search_text.str(), "heart");
  EXPECT_EQ(HighlightedColumns(terminal_.frames().back().screen, 2, state_.choices.colors),
            "5 6 7 8 9 ");
}

TEST(CommandKeysRunTest, TheWholeProgramAddsAStopAndSavesIt) {
  testing::ScriptedRun run;
  run.WriteDocument(Lines());
  run.keys().Press(scan::kDown).Press(scan::F(7)).Press(kAltX).Type("k");
  EXPECT_EQ(run.RunDocument({"-L29"}).exit_code, 0);
  EXPECT_EQ(run.terminal().tones(), ConfirmSignals(1));
  // The heading is saved trimmed and in capitals, with its line number after the slash.
  EXPECT_EQ(run.Read("GUIDE.ARD"), "1/0/30/15/1/14\r\nHEART DISEASE/30\r\n/-1\r\n/-1\r\n");
}

}  // namespace
}  // namespace velmorax
