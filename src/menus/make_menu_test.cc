/*
 * Checks the chapter makers from the keyboard down to the table of stops. A test builds a
 * document, queues keys on a scripted terminal, runs the real Chapter menu and compares the
 * resulting titles and line numbers. The notes live as long as the test, so a second run adds to
 * the first one's stops unless chapter_count is set back to 0. Screens are checked through the
 * terminal's recorded frames, one for each key read.
 */
#include "menus/make_menu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "annotations/chapter_making.h"
#include "menus/chapter_menu.h"
#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/menu_fixture.h"
#include "testing/screen_text.h"

namespace velmorax {
namespace {

using testing::FixtureDocument;
using testing::NumberedLines;
using testing::TrimmedRow;

using Stops = std::vector<std::pair<std::string, LineNumber>>;

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

// Reads entries 1 to chapter_count, as the table is 1-based; entries beyond the count are ignored,
// which is why setting the count to 0 is enough to empty it.
Stops Table(const Annotations& notes) {
  Stops stops;
  for (int k = 1; k <= notes.chapter_count; ++k) {
    stops.emplace_back(notes.chapters[k].title.str(), notes.chapters[k].line);
  }
  return stops;
}

// Whole runs through the Chapter menu's hot keys: M opens the Make menu from a Chapter menu
// hanging at column 13.
class ChapterMakingTest : public testing::MenuTest {
 protected:
  ChapterMakingTest() : MenuTest("", 13) {}
  // Runs the Chapter menu with keys on the document, leaving it with Esc at the end.
  Stops Run(const FixtureDocument& fixture, const std::string& keys) {
    // A maker returns to the Chapter menu, so keys may hold several M sequences in a row, and the
    // one Esc added here leaves that menu.
    terminal_.Type(keys).Type("\x1b");
    close_ = ChapterMenu(ui_, view_, choices_, notes_, fixture.document(), bar_);
    // A key left over would mean that a menu closed early or a question was not asked.
    EXPECT_EQ(terminal_.keys_left(), 0u);
    return Table(notes_);
  }

  bool close_ = false;
};

TEST_F(ChapterMakingTest, ProceduralNumbersGiveHyphensForDepth) {
  const FixtureDocument fixture(
      JoinLines({"1. Introduction", "text", "  1.1. Scope  ", "1.1.1 Terms", "2 Methods",
                 "A. Anatomy", "B.1. Heart", "a. note", "9. never examined"}));
  // The hyphen marks depth but does not repeat: 1.1. and 1.1.1 both get a single one. "2 Methods"
  // has no period after its number and makes no stop, and the last line is left out although it
  // starts with "9.".
  const Stops numeric = {
      {"1. INTRODUCTION", 1_line}, {"- 1.1. SCOPE", 3_line}, {"- 1.1.1 TERMS", 4_line}};
  EXPECT_EQ(Run(fixture, "MPN"), numeric);
  notes_.chapter_count = 0;
  EXPECT_EQ(Run(fixture, "MP\x1b"), numeric);  // Esc at the question too
  notes_.chapter_count = 0;
  // The lower-case answer a selects the alphabetic scan, yet the line "a. note" makes no stop: the
  // section letter itself must be a capital.
  EXPECT_EQ(Run(fixture, "MPa"), (Stops{{"A. ANATOMY", 6_line}, {"- B.1. HEART", 7_line}}));
  // The last frame is the Chapter menu waiting for Esc, so the one before it shows the question.
  // Counting from the end is needed because the two earlier runs recorded frames too.
  const std::string question =
      TrimmedRow(terminal_.frames().at(terminal_.frames().size() - 2).screen, 13);
  EXPECT_NE(question.find("│ Numeric or Alphabetic section numbering?  N/A: "), std::string::npos);
}

TEST_F(ChapterMakingTest, UpperCaseTakesTheFirstAndTheLast) {
  const std::string long_heading(45, 'H');
  const FixtureDocument fixture(JoinLines(
      {"INTRODUCTION", "Introduction", "SECTION 2", "  NOTES:  ", long_heading, "APPENDIX"}));
  EXPECT_EQ(Run(fixture, "MU"), (Stops{{"INTRODUCTION", 1_line},
                                       {"NOTES:", 4_line},
                                       {std::string(40, 'H'), 5_line}}));  // cut to 40, not 39
}

TEST_F(ChapterMakingTest, UpperCaseFindsAccentedHeadingsOfUtf8Documents) {
  std::string long_heading;
  for (int i = 0; i < 25; ++i) {
    long_heading += "É";  // 2 bytes: 40 bytes hold 20 of them whole
  }
  long_heading += "X";
  const FixtureDocument fixture(
      JoinLines({"x", "ÉTAT DES LIEUX", "État des lieux", "RÉSUMÉ", long_heading, "y"}));
  ASSERT_EQ(fixture.document().encoding(), TextEncoding::kUtf8);
  // The heading is 25 times 2 bytes plus X, 51 bytes in all; substr counts bytes, so 40 of them
  // end exactly after the 20th accented letter.
  EXPECT_EQ(Run(fixture, "MU"), (Stops{{"ÉTAT DES LIEUX", 2_line},
                                       {"RÉSUMÉ", 4_line},
                                       {long_heading.substr(0, 40), 5_line}}));
}

TEST_F(ChapterMakingTest, MadeTitlesAreCapitalsCutOnACharacterBoundary) {
  // "1. " and "é" 20 times is 43 bytes: a title of 39 keeps 18 of them, in capitals.
  std::string line = "1. ";
  for (int i = 0; i < 20; ++i) {
    line += "é";
  }
  const FixtureDocument fixture(JoinLines({line, "z"}));
  std::string title = "1. ";
  for (int i = 0; i < 18; ++i) {
    title += "É";
  }
  EXPECT_EQ(Run(fixture, "MPN"), (Stops{{title, 1_line}}));
}

// Line 1 and lines 10 and 50 hold the marker, 11 and 51 titles; 20 is empty; 60 lines.
std::string TextualDocument() {
  std::vector<std::string> lines;
  for (int n = 1; n <= 60; ++n) {
    lines.push_back("Line " + std::to_string(n));
  }
  lines[0] = "TITLE CHAPTER";
  lines[9] = lines[49] = "CHAPTER";
  lines[10] = "  heart  ";
  lines[51 - 1] = "Liver disease";
  lines[19] = "";
  // 41 characters, one more than the run of x that a typed marker shares with it, for the case
  // with an overlong marker and title.
  lines[39] = std::string(40, 'x') + "y";
  return JoinLines(lines);
}

TEST_F(ChapterMakingTest, TextualStopsAtAnOffsetFromTheMarker) {
  const FixtureDocument fixture(TextualDocument());
  struct Case {
    std::string answers;  // marker, offset and prefix, each ended by Enter
    Stops stops;
  };
  const Case cases[] = {
      {"CHAPTER\r1\r\r", {{"HEART", 11_line}, {"LIVER DISEASE", 51_line}}},
      {"Chapter\r1\r\r", {}},
      {"CHAPTER\r-1\r\r", {{"LINE 9", 9_line}, {"LINE 49", 49_line}}},
      {"CHAPTER\r0\r\r", {{"CHAPTER", 10_line}, {"CHAPTER", 50_line}}},
      {"CHAPTER\rone\r\r", {{"CHAPTER", 10_line}, {"CHAPTER", 50_line}}},
      {"CHAPTER\r1\rPart \r", {{"PART HEART", 11_line}, {"PART LIVER DISEASE", 51_line}}},
      {"CHAPTER\r-20\r\r", {{"LINE 30", 30_line}}},  // line -10 is no line of the document
      {"CHAPTER\r10\r\r", {{"", 20_line}, {"LINE 60", 60_line}}},  // the empty line and the last
      {"CHAPTER\r11\r\r", {{"LINE 21", 21_line}}},                 // line 61 is past the end
      {"TITLE\r0\r\r", {}},                                        // line 1 is never examined
      {std::string(40, 'x') + "zzz\r0\r\r", {{std::string(39, 'X'), 40_line}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    // The cases share one table, so the stops of the case before must go first.
    notes_.chapter_count = 0;
    EXPECT_EQ(Run(fixture, "MT" + c.answers), c.stops);
  }
}

TEST_F(ChapterMakingTest, TextualAsksItsThreeQuestions) {
  const FixtureDocument fixture(TextualDocument());
  Run(fixture, "MT\r\r\r");
  // Frame 0 is the Chapter menu and frame 1 the Make menu; each question is answered by Enter
  // alone, so the three of them are frames 2, 3 and 4.
  auto prompt = [&](std::size_t frame) {
    return TrimmedRow(terminal_.frames().at(frame).screen, 13);
  };
  EXPECT_NE(prompt(2).find("Text to indicate chapter stop: "), std::string::npos);
  EXPECT_NE(prompt(3).find("Line offset from text (+/-): "), std::string::npos);
  EXPECT_NE(prompt(4).find("Prefix for entry: "), std::string::npos);
}

TEST_F(ChapterMakingTest, AnEmptyMarkerStopsAtEveryNonEmptyLineUpTo500) {
  const FixtureDocument fixture(TextualDocument());
  const Stops stops = Run(fixture, "MT\r0\r\r");
  ASSERT_EQ(stops.size(), 57u);  // lines 2..59 but the empty line 20
  EXPECT_EQ(stops.front(), Stops::value_type("LINE 2", 2));
  EXPECT_EQ(stops.back(), Stops::value_type("LINE 59", 59));

  // Without this the 57 stops already made would count towards the limit of 500.
  notes_.chapter_count = 0;
  const FixtureDocument long_fixture(NumberedLines(800));
  const Stops capped = Run(long_fixture, "MT\r0\r\r");
  ASSERT_EQ(capped.size(), 500u);
  EXPECT_EQ(capped.back(), Stops::value_type("LINE 501", 501));
}

TEST_F(ChapterMakingTest, TheMakersAddToTheStopsAndSortInTheCurrentOrder) {
  const FixtureDocument fixture(JoinLines({"x", "ZEBRA", "APPLE", "y"}));
  choices_.chapter_sort_mode = ChapterSortMode::ByTitle;
  // MANGO stands on the line of "y", which no maker would pick, so its place in the result shows
  // that old and new stops are sorted together.
  AddChapter(notes_, 4_line, "MANGO");
  EXPECT_EQ(Run(fixture, "MU"), (Stops{{"APPLE", 3_line}, {"MANGO", 4_line}, {"ZEBRA", 2_line}}));
  // The second run adds ZEBRA and APPLE again to the three stops present: 3 + 2 = 5. The R that
  // follows leaves one of each pair, in line order.
  EXPECT_EQ(Run(fixture, "MU").size(), 5u);  // twice doubles every stop
  EXPECT_EQ(Run(fixture, "R"), (Stops{{"ZEBRA", 2_line}, {"APPLE", 3_line}, {"MANGO", 4_line}}));
}

TEST_F(ChapterMakingTest, EscInTheMakeMenuMakesNothing) {
  const FixtureDocument fixture(JoinLines({"x", "ZEBRA", "y"}));
  // The Esc typed here closes the Make menu; the one that Run adds closes the Chapter menu.
  EXPECT_EQ(Run(fixture, "M\x1b"), Stops{});
}

// A key typed while the scan examines the given line.
class KeyDuringScanTerminal : public ScriptedTerminal {
 public:
  explicit KeyDuringScanTerminal(int line) : line_(line) {}
  bool KeyWaiting() override {
    if (++polls_ == line_) {
      TypeWhileBusy("x").Type("\x1b");  // the key for the scan, then Esc for the menu
    }
    // Asked after the typing, so the new key is already seen by this same poll.
    return ScriptedTerminal::KeyWaiting();
  }

 private:
  int line_;
  int polls_ = 0;
};

TEST(ChapterMakingKeyTest, AKeyEndsTheScanAndKeepsTheStopsFoundSoFar) {
  const FixtureDocument fixture(JoinLines(std::vector<std::string>(20'000, "HEADING")));
  // The fixture brings its own terminal, so this test builds console, view, choices and notes
  // itself around the special one.
  KeyDuringScanTerminal terminal(300);
  Console console(terminal);
  UiKit ui(console);
  ReaderView view;
  ReaderChoices choices;
  InitDefaults(choices);
  Annotations notes;
  AddChapter(notes, 20'000_line, "LAST");
  MenuBox bar;
  bar.kind = MenuKind::kBar;
  // No Esc is queued here, since the terminal supplies it during the scan.
  terminal.Type("MU");
  ChapterMenu(ui, view, choices, notes, fixture.document(), bar);
  ASSERT_EQ(notes.chapter_count, 1 + 299);
  EXPECT_EQ(notes.chapters[299].line, 299_line);
  EXPECT_EQ(notes.chapters[300].title, "LAST");  // sorted after the scan
  EXPECT_EQ(terminal.keys_left(), 0u);           // x was dropped, Esc left the menu
}

std::string SampleText() {
  // Binary mode keeps the line ends as they are in the file. If the file cannot be opened the text
  // is empty, and the line count check in the test fails.
  std::ifstream file(VELMORAX_SAMPLES_DIR "/HEALTH.TXT", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(ChapterMakingTest, TheSampleDocumentGetsItsChaptersSectionsAndCapitals) {
  const FixtureDocument fixture(SampleText(), "HEALTH.TXT");
  ASSERT_EQ(fixture.document().line_count(), 1520u);
  const Stops stops = Run(fixture, "MTCHAPTER\r1\r\rMPNMPAMU");
  // The four terms are the stops of the textual, numeric, alphabetic and upper-case runs in that
  // order, 127 together.
  ASSERT_EQ(stops.size(), 14u + 89u + 5u + 19u);
  auto titles_at = [&](LineNumber line) {
    std::vector<std::string> titles;
    for (const auto& [title, at] : stops) {
      if (at == line) {
        titles.push_back(title);
      }
    }
    return titles;
  };
  using Titles = std::vector<std::string>;
  const std::string heart = "1. THE HEART AND CIRCULATION";
  // Several makers find this heading, and repeated stops stay in the table until R is used.
  EXPECT_EQ(titles_at(184_line), (Titles{heart, heart, heart}));
  EXPECT_EQ(titles_at(192_line), Titles{"- 1.1. HOW THE HEART WORKS"});
  EXPECT_EQ(titles_at(123_line), Titles{"CONTENTS"});
  EXPECT_EQ(titles_at(1343_line), Titles{"- A.1. GLOSSARY"});
  EXPECT_EQ(titles_at(1503_line), Titles{"CLOSING CAUTION"});
  EXPECT_EQ(titles_at(183_line), Titles{});  // the marker line CHAPTER 1 itself

  // R takes the 127 stops down to 98, so 29 go.
  EXPECT_EQ(Run(fixture, "R").size(), 98u);
}

}  // namespace
}  // namespace velmorax
