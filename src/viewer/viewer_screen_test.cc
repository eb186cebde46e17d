/*
 * Draws pages of small documents onto a console backed by a scripted terminal and compares the
 * cells, text and attributes, with literal expectations. The base fixture joins document, console
 * and program state; a test changes the state, draws or scrolls through the helpers, then reads
 * the screen back. Derived fixtures swap in another document, and one of them must force the
 * encoding before that document is opened. On the 80 x 25 screen the text takes rows 2 to 24 and
 * columns 1 to 79, and column 80 is left to the marker.
 */
#include "viewer/viewer_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripted_terminal.h"
#include "platform/string_utils.h"
#include "shell/program_state.h"
#include "testing/fixture_document.h"
#include "testing/scoped_env.h"
#include "testing/screen_text.h"

namespace velmorax {
namespace {

using ::testing::ElementsAre;
using testing::FixtureDocument;
using testing::NumberedLines;
using testing::TrimmedRow;
using testing::TrimmedRows;

// The screen persists between calls within a test, so a scroll works on the cells the previous
// Draw left behind.
class ViewerScreenTest : public ::testing::Test {
 protected:
  explicit ViewerScreenTest(std::string_view text = NumberedLines(100)) : fixture_(text) {
    InitDefaults(state_.choices);
    state_.view.layout = MeasureScreenLayout(1, console_.rows());
    state_.open.line_count = fixture_.document().line_count();
    state_.open.files.document_name = fixture_.name();
    // Text rows are written in the console's current attribute, so it has to be set before the
    // first Draw. The defaults give 0x1F.
    console_.SetAttr(TextAttr(state_.choices.colors));
  }

  void Draw(LineNumber current) {
    state_.view.current_line = current;
    DrawPage(console_, state_.view, state_.choices, state_.open.files.document_name,
             fixture_.document());
  }
  // The text moves by one line to current.
  void Scroll(LineNumber current) {
    // The direction is taken from the old current line, so it is read before the view changes;
    // both scroll functions expect the view to hold the new line already. They move the text by
    // exactly one row, so current must be a neighbour of the old line.
    const bool forward = current > state_.view.current_line;
    state_.view.current_line = current;
    forward ? ScrollForward(console_, state_.view, state_.choices, state_.open.files.document_name,
                            fixture_.document())
            : ScrollBack(console_, state_.view, state_.choices, state_.open.files.document_name,
                         fixture_.document());
  }
  const Screen& screen() const { return console_.screen(); }
  std::string Row(int row) const { return TrimmedRow(screen(), row); }
  // The attributes of columns from..to of a row.
  std::vector<Attr> Attrs(int row, int from, int to) const {
    std::vector<Attr> attrs;
    // Both ends are included: from 1 to 6 gives six attributes.
    for (int column = from; column <= to; ++column) {
      attrs.push_back(screen().at(column, row).attr);
    }
    return attrs;
  }

  FixtureDocument fixture_;
  ScriptedTerminal terminal_;
  // Built on terminal_, which must stay declared above it because members are constructed in
  // declaration order.
  Console console_{terminal_};
  ProgramState state_;
};

TEST_F(ViewerScreenTest, PageShowsLinesFromTheCurrentLineWithStatusLinesAndMarker) {
  Draw(5_line);
  EXPECT_EQ(Row(1), " VELMORAX         ESC for Menu        F1 for help         Alt-X to quit");
  // Six characters and 73 blanks fill the 79 text columns, which puts the marker in column 80.
  EXPECT_EQ(Row(2), std::string("Line 5") + std::string(73, ' ') + "◄");
  EXPECT_EQ(Row(3), "Line 6");
  EXPECT_EQ(Row(24), "Line 27");
  EXPECT_EQ(Row(25), "  LINE = 5     SEARCH = DOWN       FILE = " + fixture_.name());

  // The high digit is the background and the low one the foreground: text is 15 on 1, the marker
  // 14 on 1. The status lines exchange the text colours, with 15 % 8 = 7 as their background,
  // hence 0x71.
  EXPECT_EQ(screen().at(1, 2).attr, 0x1F);
  EXPECT_EQ(screen().at(79, 24).attr, 0x1F);
  EXPECT_EQ(screen().at(80, 2).attr, 0x1E);
  EXPECT_EQ(screen().at(80, 3), (Cell{' ', 0x1F}));
  for (int row : {1, 25}) {
    EXPECT_EQ(screen().at(1, row).attr, 0x71);
    EXPECT_EQ(screen().at(80, row), (Cell{' ', 0x71}));
  }
  // Drawing narrows the window to the text rows to clear them, and must hand back the whole
  // screen.
  EXPECT_EQ(console_.window(), (TextWindow{1, 1, 80, 25}));
  EXPECT_EQ(console_.attr(), 0x1F);
}

TEST_F(ViewerScreenTest, RowsAboveLineOneAndBelowTheEndAreEmpty) {
  state_.view.screen_offset = 3;
  Draw(2_line);
  EXPECT_THAT(TrimmedRows(screen(), 2, 5),
              ElementsAre("", "", "Line 1", std::string("Line 2") + std::string(73, ' ') + "◄"));

  state_.view.screen_offset = 0;
  Draw(0_line);
  EXPECT_THAT(TrimmedRows(screen(), 2, 3), ElementsAre(std::string(79, ' ') + "◄", "Line 1"));
  EXPECT_EQ(Row(25).substr(0, 11), "  LINE = 0 ");

  Draw(90_line);
  EXPECT_EQ(Row(12), "Line 100");
  EXPECT_THAT(TrimmedRows(screen(), 13, 24), ::testing::Each(""));
}

TEST_F(ViewerScreenTest, ScrollingMovesTheTextAndReadsOnlyTheNewRow) {
  for (int offset : {0, 3}) {
    for (LineNumber from : {1_line, 2_line, 3_line, 4_line, 50_line}) {
      SCOPED_TRACE("offset " + std::to_string(offset) + ", from " + std::to_string(from.value()));
      state_.view.screen_offset = offset;
      Draw(from);
      Scroll(from + 1);
      // A copy, because screen() refers to cells that the next scroll overwrites.
      const Screen forward = screen();
      Scroll(from);
      const Screen back = screen();
      Draw(from + 1);
      EXPECT_EQ(forward, screen());
      Draw(from);
      EXPECT_EQ(back, screen());
    }
  }

  state_.view.screen_offset = 0;
  Draw(1_line);
  fixture_.Overwrite(UpperCase(NumberedLines(100)));  // same offsets, other letters
  Scroll(2_line);
  EXPECT_EQ(Row(2).substr(0, 6), "Line 2");
  EXPECT_EQ(Row(23), "Line 23");
  EXPECT_EQ(Row(24), "LINE 24");
  Scroll(1_line);
  EXPECT_EQ(Row(2).substr(0, 6), "LINE 1");
  EXPECT_EQ(Row(24), "Line 23");
}

class UnterminatedDocumentTest : public ViewerScreenTest {
 protected:
  UnterminatedDocumentTest() : ViewerScreenTest("A\r\nB\r\nthe rest") {}
};

TEST_F(UnterminatedDocumentTest, TheRowAfterTheLastLineShowsTheUnterminatedRest) {
  Draw(1_line);
  EXPECT_THAT(TrimmedRows(screen(), 3, 5), ElementsAre("B", "the rest", ""));
}

class GlyphDocumentTest : public ViewerScreenTest {
 protected:
  GlyphDocumentTest() : ViewerScreenTest("\a\b\t\x1a\xdb\r\n" + std::string(100, 'x') + "\r\n") {}
};

// In this document a tab is a single glyph, while the UTF-8 document below expands it to blanks.
TEST_F(GlyphDocumentTest, DocumentBytesAreGlyphsAndRowsStopAtColumn79) {
  Draw(1_line);
  EXPECT_EQ(screen().RowUtf8(2, 1, 6), "•◘○→█ ");
  EXPECT_EQ(terminal_.bells(), 0);
  EXPECT_EQ(Row(3), std::string(79, 'x'));
}

TEST_F(ViewerScreenTest, StatusLineKeepsTheFileNameOfAPathTooLong) {
  // This fixed part takes 42 columns and leaves 37 of the 79 for the path. A path of 37 characters
  // stays whole; one of 38 loses its first two, because the ellipsis needs a column too. The 66
  // characters of name keep their last 36.
  const std::string start = "  LINE = 1     SEARCH = DOWN       FILE = ";
  const std::string fits = "/" + std::string(79 - start.size() - 1, 'd');
  const std::string name = "/srv/" + std::string(40, 'd') + "/HEALTH-REFERENCE.TXT";
  for (const auto& [path, shown] :
       {std::pair{fits, fits}, std::pair{fits + "x", "…" + (fits + "x").substr(2)},
        std::pair{name, "…" + name.substr(name.size() - 36)}}) {
    state_.open.files.document_name = path;
    state_.view.current_line = 1_line;
    DrawStatusLines(console_, state_.view, state_.choices, state_.open.files.document_name);
    EXPECT_EQ(testing::TrimmedRow(console_.screen(), 25), start + shown) << path;
  }
}

TEST(ViewerColorsTest, AttributesFollowTheColourSettings) {
  struct Case {
    ColorSettings colors;
    Attr text, status, highlight;
  };
  // A status background keeps the foreground modulo 8: text 12 on 3 gives 3 on 12 % 8 = 4, which
  // is 0x43.
  for (const Case& c : {Case{{15, 1, 14}, 0x1F, 0x71, 0x1E}, Case{{7, 0, 15}, 0x07, 0x70, 0x0F},
                        Case{{12, 3, 0}, 0x3C, 0x43, 0x30}}) {
    EXPECT_EQ(TextAttr(c.colors), c.text);
    EXPECT_EQ(StatusAttr(c.colors), c.status);
    EXPECT_EQ(HighlightAttr(c.colors), c.highlight);
  }
}

class HighlightTest : public ViewerScreenTest {
 protected:
  HighlightTest() : ViewerScreenTest("LIVER and liver\r\nthe Liver\r\nkidney\r\n") {}
};

TEST_F(HighlightTest, FirstOccurrenceInEachRowInTheDocumentsLetters) {
  // The search text matches in either case, while the cells keep the letters of the document.
  state_.view.hit = SearchHit{1_line, ShortString<80>("liver"), 0, 0};
  Draw(1_line);
  EXPECT_TRUE(state_.view.hit);
  EXPECT_THAT(TrimmedRows(screen(), 2, 4),
              ElementsAre(std::string("LIVER and liver") + std::string(64, ' ') + "◄", "the Liver",
                          "kidney"));
  // The match fills columns 1 to 5. The second "liver", in columns 11 to 15, stays plain because
  // just the first occurrence in a line is looked up.
  EXPECT_EQ(Attrs(2, 1, 6), (std::vector<Attr>{0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1F}));
  EXPECT_EQ(Attrs(2, 11, 15), std::vector<Attr>(5, 0x1F));
  EXPECT_EQ(Attrs(3, 4, 10), (std::vector<Attr>{0x1F, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1F}));
  EXPECT_EQ(Attrs(4, 1, 6), std::vector<Attr>(6, 0x1F));

  Draw(1_line);  // drawn again (a resize): the hit is still marked
  EXPECT_EQ(Attrs(2, 1, 6), (std::vector<Attr>{0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1F}));

  Draw(2_line);  // the view moved away from the hit: "the Liver" plain
  EXPECT_EQ(Attrs(2, 4, 10), std::vector<Attr>(7, 0x1F));

  state_.view.hit = SearchHit{1_line, ShortString<80>(""), 0, 0};
  Draw(1_line);
  EXPECT_EQ(Attrs(2, 1, 5), std::vector<Attr>(5, 0x1F));
}

// Accented Latin, Greek, Cyrillic, wide CJK and an emoji, a combining accent, a tab, control
// bytes, broken sequences, and lines whose row takes more than 79 bytes.
constexpr std::string_view kUtf8Document =
    "Caf\xc3\xa9 cr\xc3\xa8me \xe2\x80\x94 na\xc3\xafve\r\n"
    "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1 \xd0\xba\xd0\xb8\xd1\x80\r\n"
    "\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80 e\xcc\x81 find me\r\n"
    "a\tb\x01\x7f|\r\n"
    "bad \xff\xc3 x\r\n";

// The broken bytes would make the document code page 437 without it.
struct ForcedUtf8 {
  testing::ScopedEnv forced{kEncodingVariable, "utf-8"};
};

// The order of the bases matters: ForcedUtf8 is constructed first, so the variable is already set
// when ViewerScreenTest opens the document.
class Utf8DocumentTest : public ForcedUtf8, public ViewerScreenTest {
 protected:
  // Static, since the constructor calls it before the ViewerScreenTest base exists.
  static std::string Text() {
    std::string text(kUtf8Document);
    for (int i = 0; i < 100; ++i) {
      text += "\xc3\xa9";  // 200 bytes, 100 columns
    }
    text += "\r\n" + std::string(78, 'x') + "\xe4\xb8\xad|\r\n";  // the wide one does not fit
    return text;
  }
  Utf8DocumentTest() : ViewerScreenTest(Text()) {}
  // A row as UTF-8, without the marker column and the blanks at its end.
  std::string Utf8Row(int row) const {
    return testing::TrimmedRow(screen(), row, 1, Screen::kColumns - 1);
  }
};

TEST_F(Utf8DocumentTest, RowsShowCharactersInTheirColumnsCutAt79) {
  ASSERT_EQ(fixture_.document().encoding(), TextEncoding::kUtf8);
  Draw(1_line);
  std::string accented;
  for (int i = 0; i < 79; ++i) {
    accented += "\xc3\xa9";
  }
  EXPECT_EQ(Utf8Row(2), "Café crème — naïve");
  EXPECT_EQ(Utf8Row(3), "Ελλάδα кир");
  EXPECT_EQ(Utf8Row(4), "中文 😀 e\u0301 find me");
  // A wide character fills two cells, the second holding the right-half mark. A combining accent
  // gets no cell of its own and is stored with its letter, here the e in column 9.
  EXPECT_EQ(screen().at(2, 4).ch, kWideRightHalf);
  EXPECT_EQ(screen().at(9, 4), (Cell{U'e', 0x1F, {U'\u0301'}}));
  // The tab after column 1 fills up to column 8, so b stands in column 9.
  EXPECT_EQ(Utf8Row(5), "a       b☺⌂|");
  EXPECT_EQ(Utf8Row(6), "bad \uFFFD\uFFFD x");
  EXPECT_EQ(Utf8Row(7), accented);
  // The wide character would need columns 79 and 80, but text ends at 79, so that column stays
  // blank instead of showing half a character.
  EXPECT_EQ(Utf8Row(8), std::string(78, 'x'));
  EXPECT_EQ(screen().at(79, 8).ch, U' ');
}

TEST_F(Utf8DocumentTest, TheHighlightCoversTheColumnsOfTheMatch) {
  state_.view.hit = SearchHit{1_line, ShortString<80>("find"), 0, 0};
  Draw(1_line);
  // 中 and 文 take two columns each, 😀 two, é one: "find" is in columns 11..14.
  EXPECT_EQ(Attrs(4, 10, 15), (std::vector<Attr>{0x1F, 0x1E, 0x1E, 0x1E, 0x1E, 0x1F}));
  state_.view.hit =
      SearchHit{1_line, ShortString<80>("\xe6\x96\x87"), 0, 0};  // 文, both its columns
  Draw(1_line);
  // 文 stands in columns 3 and 4; its right half has to count as beginning inside the match too, or
  // half the character would stay plain.
  EXPECT_EQ(Attrs(4, 2, 5), (std::vector<Attr>{0x1F, 0x1E, 0x1E, 0x1F}));
}

}  // namespace
}  // namespace velmorax
