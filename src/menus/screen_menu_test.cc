/*
 * Plays whole key sequences through the Screen pull-down and compares settings, tones and drawn
 * frames with what is expected. Frames are numbered by the keys read: frame 0 is the screen before
 * the first key, frame n the screen after n keys. The frame constants in the tests are therefore
 * counts of keys, and adding a key to a sequence shifts those after it. Most sequences end with
 * Esc, which closes the pull-down and lets Run return.
 */
#include "menus/screen_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/menu_fixture.h"
#include "testing/screen_text.h"

namespace velmorax {
namespace {

using ::testing::ElementsAre;
using testing::TrimmedRow;

TEST(ColorNameTest, SixteenNamesAndUnknown) {
  const std::vector<std::string> names = {"BLACK",     "BLUE",          "GREEN",       "CYAN",
                                          "RED",       "MAGENTA",       "BROWN",       "LIGHT GRAY",
                                          "DARK GRAY", "LIGHT BLUE",    "LIGHT GREEN", "LIGHT CYAN",
                                          "LIGHT RED", "LIGHT MAGENTA", "YELLOW",      "WHITE"};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(ColorName(c).str(), names[static_cast<std::size_t>(c)]);
  }
  EXPECT_EQ(ColorName(16).str(), "UNKNOWN COLOR");
  EXPECT_EQ(ColorName(-1).str(), "UNKNOWN COLOR");
}

// The Screen pull-down hangs from the bar entry at column 52.
constexpr int kScreenEntryColumn = 52;

class ScreenMenuTest : public testing::MenuTest {
 protected:
  ScreenMenuTest() : MenuTest("", kScreenEntryColumn) { OpenBarOverAPage(); }

  void Run() {
    // Cleared first, so that a true seen later can only come from this call.
    close_menu_bar_ = false;
    close_menu_bar_ = ScreenMenu(ui_, view_, choices_.colors, bar_);
  }
  const Screen& Frame(std::size_t n) const { return terminal_.frames().at(n).screen; }
  std::string Text(std::size_t n, int column, int row, int length) const {
    return Frame(n).RowUtf8(row, column, column + length - 1);
  }
  // The interior rows of the Screen pull-down as shown at frame n.
  std::vector<std::string> Items(std::size_t n, int width = 22) const {
    std::vector<std::string> rows;
    for (int row = 3; row <= 7; ++row) {
      rows.push_back(Frame(n).RowUtf8(row, kScreenEntryColumn + 2, kScreenEntryColumn + 1 + width));
    }
    return rows;
  }

  bool close_menu_bar_ = false;
};

TEST_F(ScreenMenuTest, ShowsTheSettingsInTwentyTwoColumns) {
  view_.screen_offset = 3;
  terminal_.Type("\x1b");
  Run();
  EXPECT_THAT(Items(0), ElementsAre("Foreground WHITE      ", "Background BLUE       ",
                                    "Highlights YELLOW     ", "-------------         ",
                                    "Screen Offset: 3      "));
  EXPECT_EQ(Frame(0).at(kScreenEntryColumn, 2).ch, U'┌');       // top left corner
  // The box is 22 + 4 = 26 columns wide and so spans columns 52 to 77.
  EXPECT_EQ(Frame(0).at(kScreenEntryColumn + 25, 2).ch, U'┐');  // 22 columns and 4
  EXPECT_TRUE(close_menu_bar_);                                 // also when left at once
  EXPECT_EQ(console_.screen(), page_);
}

TEST_F(ScreenMenuTest, EachColourItemThroughItsHotKey) {
  // Foreground: the 13th name, LIGHT RED; background: LIGHT GRAY, the last of eight; highlight:
  // WHITE by its first letter.
  terminal_.Type("F");
  // The list opens on BLACK, colour 0, so 12 steps down reach colour 12; the 7 steps below reach
  // colour 7 in the same way.
  for (int i = 0; i < 12; ++i) {
    terminal_.Press(scan::kDown);
  }
  terminal_.Type("\rB");
  for (int i = 0; i < 7; ++i) {
    terminal_.Press(scan::kDown);
  }
  // W chooses WHITE at once, without Enter. The "-" is aimed at the separator, which does nothing
  // and leaves the pull-down open for the final Esc.
  terminal_.Type("\rHW-\x1b");
  Run();
  EXPECT_EQ(choices_.colors.viewer_foreground, 12);
  EXPECT_EQ(choices_.colors.viewer_background, 7);
  EXPECT_EQ(choices_.colors.viewer_highlight, 15);
  EXPECT_TRUE(close_menu_bar_);
  EXPECT_EQ(console_.screen(), page_);

  // The foreground list: all sixteen names, cascaded below the highlighted item.
  const std::size_t foreground_list = 1;
  // The sixteen names fill rows 5 to 20, starting two rows below the Foreground item in row 3.
  EXPECT_EQ(Text(foreground_list, 66, 5, 13), "BLACK        ");
  EXPECT_EQ(Text(foreground_list, 66, 20, 13), "WHITE        ");
  EXPECT_EQ(Frame(foreground_list).at(80, 21).ch, U'┘');  // moved left to the screen's edge
  // The background list stops at LIGHT GRAY.
  const std::size_t background_list = foreground_list + 13 + 1;
  EXPECT_EQ(Text(background_list, 68, 13, 11), "LIGHT GRAY ");
  EXPECT_EQ(Frame(background_list).at(66, 14).ch, U'└');
  const std::size_t last = terminal_.frames().size() - 1;
  EXPECT_THAT(Items(last), ElementsAre("Foreground LIGHT RED  ", "Background LIGHT GRAY ",
                                       "Highlights WHITE      ", "-------------         ",
                                       "Screen Offset: 0      "));
}

TEST_F(ScreenMenuTest, EscInAColourListChangesNothing) {
  terminal_.Type("F");
  terminal_.Press(scan::kDown).Press(scan::kDown);
  // The literal is split because B is a hexadecimal digit: written together, it would become part
  // of the \x escape instead of a key of its own.
  terminal_.Type(
      "\x1b"
      "B\x1b"
      "H\x1b\x1b");
  Run();
  EXPECT_EQ(choices_.colors.viewer_foreground, 15);
  EXPECT_EQ(choices_.colors.viewer_background, 1);
  EXPECT_EQ(choices_.colors.viewer_highlight, 14);
  EXPECT_EQ(Items(terminal_.frames().size() - 1)[0], "Foreground WHITE      ");
}

TEST_F(ScreenMenuTest, ALongerTextWidensThePullDownAndAShorterOneNarrowsItAgain) {
  terminal_.Type("F");
  for (int i = 0; i < 13; ++i) {
    terminal_.Press(scan::kDown);  // LIGHT MAGENTA
  }
  terminal_.Type("\rFB\x1b");       // then BLACK
  // F, 13 steps and Enter are 15 keys, so frame 15 is the first with the new text. The next F and
  // B make 17; B takes BLACK, the first of the names with that letter.
  const std::size_t widened = 15;   // the key after Enter
  const std::size_t narrowed = 17;  // the key after B
  Run();
  EXPECT_EQ(choices_.colors.viewer_foreground, 0);
  // "Foreground " has 11 characters and "LIGHT MAGENTA" 13, so the text needs 24 columns and the
  // right edge moves from column 77 to 79.
  EXPECT_EQ(Items(widened, 24)[0], "Foreground LIGHT MAGENTA");
  EXPECT_EQ(Items(widened, 24)[1], "Background BLUE         ");
  EXPECT_EQ(Frame(widened).at(kScreenEntryColumn + 27, 2).ch, U'┐');
  EXPECT_EQ(Items(narrowed)[0], "Foreground BLACK      ");
  EXPECT_EQ(Frame(narrowed).at(kScreenEntryColumn + 25, 2).ch, U'┐');
  // Columns 78 to 80 must show the page again, or the edge of the wider box was left behind.
  EXPECT_EQ(Frame(narrowed).RowUtf8(2, kScreenEntryColumn + 26, Screen::kColumns),
            "   ");  // page again
  EXPECT_EQ(console_.screen(), page_);
}

TEST_F(ScreenMenuTest, TheOffsetTakesOneToTextRowsLessTwoAndRefusesTheRestWithALowTone) {
  struct Case {
    const char* typed;
    int offset;  // afterwards, from 5
    bool refused;
  } cases[] = {
      {"1", 1, false}, {"21", 21, false}, {"0", 5, true},
      {"22", 5, true}, {"-1", 5, true},   {"abc", 5, true},
  };
  for (const Case& c : cases) {
    // Each case has its own terminal and settings, so tones and frames of one cannot count for the
    // next.
    ScriptedTerminal terminal;
    Console console(terminal);
    UiKit ui(console);
    ReaderView view;
    view.screen_offset = 5;
    ColorSettings colors;
    MenuBox bar;
    InitMenu(bar);
    OpenMenuBar(ui, bar);
    terminal.Type("S").Type(c.typed).Type("\r\x1b");
    ScreenMenu(ui, view, colors, bar);
    EXPECT_EQ(view.screen_offset, c.offset) << c.typed;
    using Tones = std::vector<struct ScriptedTerminal::Tone>;
    const Tones expected = c.refused ? Tones{{200, 200}} : Tones{};
    EXPECT_EQ(terminal.tones(), expected) << c.typed;
    const std::string item = "Screen Offset: " + std::to_string(c.offset);
    // This bar has its entry at the left, so the item text starts at column 3. The blanks up to 19
    // characters prove that nothing of a longer text remains.
    EXPECT_EQ(terminal.frames().back().screen.RowUtf8(7, 3, 21),
              item + std::string(19 - item.size(), ' '))
        << c.typed;
  }
}

TEST_F(ScreenMenuTest, TheOffsetFollowsTheTextRowsOfATallerScreen) {
  view_.layout = MeasureScreenLayout(1, 40);  // 38 text rows
  // With 38 text rows the limit is 36. The refused 37 gives the single tone and leaves the 36 in
  // place.
  terminal_.Type("S36\rS37\r\x1b");
  Run();
  EXPECT_EQ(view_.screen_offset, 36);
  EXPECT_EQ(terminal_.tones().size(), 1u);
}

}  // namespace
}  // namespace velmorax
