/*
 * Scripted keys drive the Chapter pull-down over a 40-line document, and the checks compare the
 * chapter table, the current line, the recorded screens and the returned flag. A test sets up
 * notes_ and queues its keys on terminal_ before it calls Run, because the menu reads keys until
 * the script ends it. Frame numbers follow the keys: frame 0 is the screen that met the first key,
 * frame 1 the one that met the second. The tests at the end call the title and item helpers
 * directly, without a menu.
 */
#include "menus/chapter_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "annotations/annotation_tables.h"
#include "annotations/title_text.h"
#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/menu_fixture.h"
#include "testing/scoped_env.h"
#include "testing/screen_text.h"

namespace velmorax {
namespace {

using ::testing::ElementsAre;
using testing::FixtureDocument;
using testing::TrimmedRow;

constexpr char kCtrlY = 0x19;  // clears the edit field

// "Line n" for 40 lines, with a padded heading on line 5, a 60-character text on line 6 and a
// line of blanks on line 7.
std::string Lines() {
  std::string text;
  for (int n = 1; n <= 40; ++n) {
    const std::string line = n == 5   ? "  Heart disease  "
                             : n == 6 ? "   " + std::string(30, 'x') + std::string(30, 'y')
                             : n == 7 ? "     "
                                      : "Line " + std::to_string(n);
    text += line + "\r\n";
  }
  return text;
}

using Stops = std::vector<std::pair<std::string, LineNumber>>;

// The Chapter menu hangs from a bar entry at column 13: its box spans columns 13..27 and rows
// 2..12, its items on rows 3..11 from column 15.
class ChapterMenuTest : public testing::MenuTest {
 protected:
  ChapterMenuTest() : MenuTest(Lines(), 13) { console_.Write("the page under the menu"); }
  void Add(const Stops& stops) {
    for (const auto& [title, line] : stops) {
      AddChapter(notes_, line, title);
    }
  }
  // Gives the stops in use, in table order. The chapters array counts from 1, so the loop runs
  // 1..chapter_count; slots past the count may still hold old stops and are left out.
  Stops Table() const {
    Stops stops;
    for (int k = 1; k <= notes_.chapter_count; ++k) {
      stops.emplace_back(notes_.chapters[k].title.str(), notes_.chapters[k].line);
    }
    return stops;
  }
  void Run() { close_ = ChapterMenu(ui_, view_, choices_, notes_, fixture_.document(), bar_); }
  // Frames count from 0, rows and columns from 1. at() throws for a frame that was not recorded,
  // so a script that ended early fails the test instead of reading past the end.
  std::string Row(std::size_t frame, int row, int first_column = 1) const {
    return TrimmedRow(terminal_.frames().at(frame).screen, row, first_column);
  }
  // The one-row text of the prompt box on row 13 of a frame, frame and margins cut off.
  std::string Prompt(std::size_t frame) const {
    return testing::BoxText(terminal_.frames().at(frame).screen, 13);
  }

  LineNumber& current_ = view_.current_line;
  // Starts as true so that a false seen after Run was returned by the menu.
  bool close_ = true;
};

TEST_F(ChapterMenuTest, ShowsNineItemsUnderTheBarEntryAndRestoresThePage) {
  const Screen page = console_.screen();
  terminal_.Type("\x1b");
  Run();
  const std::string items[] = {"Find     F2", "Add      F7", "Edit", "Delete", "Sort LINE ",
                               "--------",    "Clear",       "Make", "Remove"};
  for (int i = 0; i < 9; ++i) {
    // The box is 15 columns wide: two for the frame, two blanks and 11 for the text. "Edit" thus
    // gets 7 blanks and the Find item none.
    const std::string padded = items[i] + std::string(11 - items[i].size(), ' ');
    EXPECT_EQ(Row(0, 3 + i, 13), "│ " + padded + " │") << i;
  }
  EXPECT_EQ(Row(0, 12, 13), "└" + testing::Repeated("─", 13) + "┘");
  EXPECT_FALSE(close_);
  EXPECT_EQ(console_.screen(), page);
}

TEST_F(ChapterMenuTest, FindMovesToTheChosenStopAndClosesTheBar) {
  Add({{"ALPHA", 10_line}, {"BETA", 20_line}, {"GAMMA", 30_line}});
  terminal_.Type("F").Press(scan::kDown).Type("\r");
  Run();
  EXPECT_EQ(current_, 20_line);
  EXPECT_TRUE(close_);
  // The list cascades from item 1: its frame at column 20, row 4, the titles from column 22.
  EXPECT_EQ(Row(1, 5, 20), "│ ALPHA" + std::string(37, ' ') + "│");
  EXPECT_EQ(Row(1, 7, 22).substr(0, 6), "GAMMA ");
  EXPECT_THAT(Row(1, 8, 20), ::testing::StartsWith("└─"));
}

TEST_F(ChapterMenuTest, FindWithoutAChoiceClosesTheBarWhereTheViewWas) {
  struct Case {
    const char* name;
    Stops stops;
    std::string keys;
  };
  // In the last case y confirms Clear and the menu stays open, so F is read by the same menu and
  // finds no stops.
  const Case cases[] = {
      {"Esc in the list", {{"ALPHA", 10_line}}, "F\x1b"},
      {"no stops: no list", {}, "F"},
      {"after Clear", {{"ALPHA", 10_line}, {"BETA", 20_line}}, "CyF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture. The count, the line and close_ are set anew so that a result
    // can't be left over from the case before.
    notes_.chapter_count = 0;
    Add(c.stops);
    current_ = 3_line;
    close_ = false;
    terminal_.Type(c.keys);
    Run();
    EXPECT_EQ(current_, 3_line);
    EXPECT_TRUE(close_);
    EXPECT_EQ(terminal_.keys_left(), 0u);
  }
}

TEST_F(ChapterMenuTest, ClearAnsweredWithAnotherKeyKeepsTheStops) {
  Add({{"ALPHA", 10_line}});
  // The two Esc keys differ: the first answers the second question, which keeps the stop too, and
  // the other leaves the menu.
  terminal_.Type("C").Type("n").Type("C\x1b\x1b");
  Run();
  EXPECT_EQ(Prompt(1), "Clear all chapter stops? Y/N:");
  EXPECT_EQ(notes_.chapter_count, 1);
}

TEST_F(ChapterMenuTest, AddProposesTheTrimmedLineInCapitals) {
  struct Case {
    const char* name;
    LineNumber line;
    std::string keys;  // after "A" and the answer Y
    Stops added;
  };
  const std::string long_title = std::string(30, 'X') + std::string(9, 'Y');
  const Case cases[] = {
      {"Enter keeps the proposal", 5_line, "\r", {{"HEART DISEASE", 5_line}}},
      {"Esc keeps the text shown", 5_line, "\x1b", {{"HEART DISEASE", 5_line}}},
      {"typed text in capitals", 5_line, std::string(1, kCtrlY) + "liver\r", {{"LIVER", 5_line}}},
      {"typing past 39 is ignored", 6_line, "zz\r", {{long_title, 6_line}}},
      {"the first 39 after trimming", 6_line, "\r", {{long_title, 6_line}}},
      {"a line of blanks", 7_line, "\r", {{" ", 7_line}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notes_.chapter_count = 0;
    current_ = c.line;
    terminal_.Type("AY").Type(c.keys).Type("\x1b");
    Run();
    EXPECT_EQ(Table(), c.added);
    EXPECT_FALSE(close_);
  }
}

TEST_F(ChapterMenuTest, AddAsksForTheLineAndShowsTheProposal) {
  current_ = 5_line;
  terminal_.Type("AY\r\x1b");
  Run();
  EXPECT_EQ(Prompt(1), "Add line 5 as chapter? Y/N:");
  EXPECT_EQ(Prompt(2), "Text for chapter stop: HEART DISEASE");
}

TEST_F(ChapterMenuTest, AddRefusedOrFullAddsNothing) {
  current_ = 5_line;
  terminal_.Type("An").Type("\x1b");
  Run();
  EXPECT_EQ(notes_.chapter_count, 0);
  for (int i = 0; i < kMaxChapters; ++i) {
    AddChapter(notes_, 1_line, "STOP");
  }
  EXPECT_FALSE(AddChapter(notes_, 2_line, "ONE MORE"));
  terminal_.Type("A\x1b");  // a question would take the Esc and wait for one more key
  Run();
  EXPECT_EQ(notes_.chapter_count, kMaxChapters);
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(ChapterMenuTest, AddSortsInTheCurrentOrderAndEditDoesNot) {
  choices_.chapter_sort_mode = ChapterSortMode::ByTitle;
  // These two are in title order already. HEART DISEASE, added through the menu, is sorted in
  // between them as slot 2.
  Add({{"ANATOMY", 30_line}, {"NUTRITION", 10_line}});
  current_ = 5_line;
  terminal_.Type("AY\r");                                                  // HEART DISEASE at 5
  terminal_.Type("E").Type("\r").Type(std::string(1, kCtrlY) + "zinc\r");  // retitles ANATOMY
  terminal_.Type("\x1b");
  Run();
  // ZINC stays in slot 1, where ANATOMY was; a sort by title after the edit would have put it
  // last.
  EXPECT_EQ(Table(), (Stops{{"ZINC", 30_line}, {"HEART DISEASE", 5_line}, {"NUTRITION", 10_line}}));
  EXPECT_EQ(Prompt(5), "Text for chapter stop: ANATOMY");
}

TEST_F(ChapterMenuTest, DeleteAsksAndKeepsTheOrderOfTheRest) {
  Add({{"ALPHA", 10_line}, {"BETA", 20_line}, {"GAMMA", 30_line}});
  // BETA's removal moves GAMMA from slot 3 to slot 2, so the Down of the third deletion reaches
  // GAMMA. Both y and Y confirm.
  terminal_.Type("D").Press(scan::kDown).Type("\r").Type("y");  // BETA
  terminal_.Type("D").Type("\r").Type("N");                     // ALPHA, kept
  terminal_.Type("D").Press(scan::kDown).Type("\rY");           // the last entry
  terminal_.Type("\x1b");
  Run();
  EXPECT_EQ(Prompt(3), "Delete chapter stop BETA?:");
  EXPECT_EQ(Table(), (Stops{{"ALPHA", 10_line}}));
  EXPECT_EQ(notes_.chapters[2].title, "GAMMA");  // only the count went down
}

TEST_F(ChapterMenuTest, SortTwiceRestoresTheOrderAndTheItemText) {
  Add({{"ZINC", 10_line}, {"MANGO", 20_line}, {"APPLE", 30_line}});
  terminal_.Type("S").Type("S").Type("\x1b");
  Run();
  // The item names the order in force: after the first S that is ByTitle and it reads ALPHA, after
  // the second it reads LINE again.
  EXPECT_EQ(Row(1, 7, 15).substr(0, 10), "Sort ALPHA");
  EXPECT_EQ(Row(2, 7, 15).substr(0, 10), "Sort LINE ");
  EXPECT_EQ(choices_.chapter_sort_mode, ChapterSortMode::ByLine);
  EXPECT_EQ(Table(), (Stops{{"ZINC", 10_line}, {"MANGO", 20_line}, {"APPLE", 30_line}}));

  terminal_.Type("S\x1b");
  Run();
  EXPECT_EQ(choices_.chapter_sort_mode, ChapterSortMode::ByTitle);
  EXPECT_EQ(Table(), (Stops{{"APPLE", 30_line}, {"MANGO", 20_line}, {"ZINC", 10_line}}));

  notes_.chapter_count = 0;
  terminal_.Type("S\x1b");  // no stops: only the text changes
  Run();
  EXPECT_EQ(choices_.chapter_sort_mode, ChapterSortMode::ByLine);
  EXPECT_EQ(TrimmedRow(terminal_.frames().back().screen, 7, 15).substr(0, 10), "Sort LINE ");
}

TEST_F(ChapterMenuTest, RemoveKeepsOneStopPerLineAndSortsByLine) {
  choices_.chapter_sort_mode = ChapterSortMode::ByTitle;
  Add({{"C", 10_line}, {"D", 25_line}, {"A", 10_line}, {"B", 10_line}});
  terminal_.Type("R\x1b");
  Run();
  ASSERT_EQ(notes_.chapter_count, 2);
  EXPECT_EQ(notes_.chapters[1].line, 10_line);
  EXPECT_EQ(Table()[1], Stops::value_type("D", 25));
  EXPECT_EQ(choices_.chapter_sort_mode, ChapterSortMode::ByLine);
  using Tone = struct ScriptedTerminal::Tone;
  EXPECT_THAT(terminal_.tones(), ElementsAre(Tone{200, 200}, Tone{400, 200}, Tone{200, 200}));
}

TEST_F(ChapterMenuTest, SeparatorDoesNothingAndMakeCascadesItsMenu) {
  Add({{"ALPHA", 10_line}});
  terminal_.Type("-M\x1b\x1b");  // Esc in the Make menu returns to this one
  Run();
  // Four keys were read, so there are four frames: the menu, the menu unchanged after the
  // separator, the Make menu, and the menu again.
  EXPECT_EQ(terminal_.frames().size(), 4u);
  EXPECT_EQ(Row(2, 11, 20), "┌" + testing::Repeated("─", 12) + "┐");
  EXPECT_EQ(Row(2, 12, 20), "│ Textual    │");
  EXPECT_EQ(Row(2, 13, 20), "│ Procedural │");
  EXPECT_EQ(Row(2, 14, 20), "│ UpperCase  │");
  EXPECT_EQ(Table(), (Stops{{"ALPHA", 10_line}}));
  EXPECT_FALSE(close_);
}

TEST_F(ChapterMenuTest, TheF2ListStandsAtColumn20Row2WithFifteenRows) {
  for (int n = 1; n <= 20; ++n) {
    AddChapter(notes_, static_cast<LineNumber>(n), "STOP " + std::to_string(n));
  }
  terminal_.Press(scan::kPgDn).Type("\r");
  // With 20 stops and 15 rows, entry 6 is the last that can head a full page: 6..20 fill it.
  EXPECT_EQ(PickChapter(ui_, notes_, nullptr), 6);
  EXPECT_EQ(Row(0, 2, 20), "┌" + testing::Repeated("─", 43) + "┐");
  EXPECT_EQ(Row(0, 3, 22).substr(0, 8), "STOP 1  ");
  EXPECT_EQ(Row(0, 17, 22).substr(0, 8), "STOP 15 ");
  EXPECT_THAT(Row(0, 18, 20), ::testing::StartsWith("└"));
}

// Titles come from documents and annotation files: bell, backspace, line feed and carriage return
// show as their glyphs and act on nothing.
TEST_F(ChapterMenuTest, ControlBytesInATitleShowAsGlyphs) {
  // A blank must follow the escapes: \x takes in every hex digit after it, so \x07BACK would
  // swallow B, A and C.
  const std::string title = "BELL\x07 BACK\x08 LF\x0A CR\x0D END";
  Add({{title, 3_line}, {"NEXT", 9_line}});
  terminal_.Press(scan::kDown).Type("\r");
  EXPECT_EQ(PickChapter(ui_, notes_, nullptr), 2);
  const Screen& shown = terminal_.frames().front().screen;
  // The padding counts the bytes of the raw title, 22 of 41 columns, which leaves 19 blanks. That
  // works because a control byte shows as one column; the glyphs themselves are longer in UTF-8.
  EXPECT_EQ(shown.RowUtf8(3, 20, 64),
            "│ BELL• BACK◘ LF◙ CR♪ END" + std::string(41 - title.size(), ' ') + " │");
  EXPECT_EQ(shown.RowUtf8(4, 20, 26), "│ NEXT ");
  EXPECT_EQ(shown.RowUtf8(5, 20, 20), "└");
  EXPECT_EQ(terminal_.bells(), 0);
}

TEST(ChapterStopsTest, ProposedTitlesFollowTheDocumentsEncoding) {
  // After trimming, the first word and its blank take 9 bytes and the x's 29, which makes 38; the
  // third accented letter would need bytes 39 and 40.
  const std::string line = "  r\xC3\xA9sum\xC3\xA9 " + std::string(29, 'x') + "\xC3\xA9\xC3\xA9";
  const std::string text = "first\r\n" + line + "\r\nlast\r\n";
  {
    const FixtureDocument fixture(text);
    ASSERT_EQ(fixture.document().encoding(), TextEncoding::kUtf8);
    // 39 bytes end in the middle of the third É: it is left out whole.
    EXPECT_EQ(DefaultChapterTitle(fixture.document(), 2_line),
              "R\xC3\x89SUM\xC3\x89 " + std::string(29, 'X'));
  }
  {
    // In code page 437 a byte is a character, so the cut at 39 keeps the lone \xC3, and \xC3 and
    // \xA9 are no letters there, so capitals leave them alone. The variable has to be set before
    // the document is built.
    const testing::ScopedEnv cp437(kEncodingVariable, "cp437");
    const FixtureDocument fixture(text);
    ASSERT_EQ(fixture.document().encoding(), TextEncoding::kCp437);
    EXPECT_EQ(DefaultChapterTitle(fixture.document(), 2_line),
              "R\xC3\xA9SUM\xC3\xA9 " + std::string(29, 'X') + "\xC3");
  }
}

TEST(ChapterStopsTest, ProposedTitlesAndFormattedItems) {
  const FixtureDocument fixture(Lines());
  const Document& document = fixture.document();
  EXPECT_EQ(DefaultChapterTitle(document, 5_line), "HEART DISEASE");
  EXPECT_EQ(DefaultChapterTitle(document, 1_line), "LINE 1");
  // The document has 40 lines; these numbers outside 1..40 give an empty title.
  EXPECT_EQ(DefaultChapterTitle(document, 0_line), "");
  EXPECT_EQ(DefaultChapterTitle(document, 4000_line), "");
  Annotations notes;
  AddChapter(notes, 12_line, std::string(45, 'T'));
  EXPECT_EQ(FormatChapterItem(notes, 1), std::string(40, 'T'));
  EXPECT_EQ(FormatChapterItem(notes, 0), "");
  EXPECT_EQ(FormatChapterItem(notes, 2), "");
}

}  // namespace
}  // namespace velmorax
