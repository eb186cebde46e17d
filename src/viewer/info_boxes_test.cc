/*
 * Checks where the caution and help boxes stand, what they show, and that closing them leaves no
 * trace. The fixture draws a page and copies it to page_; a test queues a key, shows a box, and
 * then compares the frame recorded during the wait with the expected text, or the console with
 * page_. The key must be queued before the call, because the box reads it before returning.
 */
#include "viewer/info_boxes.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/screen_text.h"

namespace velmorax {
namespace {

class InfoBoxesTest : public ::testing::Test {
 protected:
  // The page is drawn in 0x1E, but 0x2C is current at the end. Both differ from the 0x70 of the
  // boxes, so an attribute that was not put back shows up.
  InfoBoxesTest() {
    console_.SetAttr(0x1E);
    console_.ClearWindow();
    console_.Write("the page under the box");
    console_.SetAttr(0x2C);
    page_ = console_.screen();
  }
  // The screen while the box waited for its key.
  const Screen& Shown() const { return terminal_.frames().at(0).screen; }
  std::string Text(int row, int from, int to) const { return Shown().RowUtf8(row, from, to); }

  ScriptedTerminal terminal_;
  Console console_{terminal_};
  UiKit ui_{console_};
  Screen page_{25};
};

TEST_F(InfoBoxesTest, CautionBoxCoversColumns20To62AndRows3To23) {
  terminal_.Type("x");
  ShowCaution(ui_);
  // The longest line has 39 characters; a blank and a border on each side make 43 columns, 20 to
  // 62.
  EXPECT_EQ(Text(3, 20, 62), "┌" + testing::Repeated("─", 41) + "┐");
  EXPECT_EQ(Text(23, 20, 62), "└" + testing::Repeated("─", 41) + "┘");
  EXPECT_EQ(Text(4, 20, 62), "│    *** IMPORTANT CAUTION ***" + std::string(12, ' ') + "│");
  EXPECT_EQ(Text(8, 22, 60), "education and enrichment. It should    ");
  EXPECT_EQ(Shown().at(20, 3).attr, 0x70);
  EXPECT_EQ(Shown().at(40, 12).attr, 0x70);
  // The two notice lines: 32 characters, then 19 before the last words.
  const std::string notice = Text(20, 22, 60);
  // Counted from 0, so the last letter is the 31st character and a blank follows it.
  EXPECT_EQ(notice.find_last_not_of(' '), 30u);
  EXPECT_EQ(Text(21, 41, 60), "PRESS ANY KEY.......");
  EXPECT_EQ(Text(21, 61, 62), " │");
  EXPECT_EQ(Shown().RowUtf8(24), page_.RowUtf8(24));
}

TEST_F(InfoBoxesTest, HelpBoxCoversColumns20To63AndRows2To25) {
  terminal_.Type("x");
  ShowHelp(ui_);
  // The longest line here has 40 characters, one more than in the caution, so the box reaches
  // column 63.
  EXPECT_EQ(Text(2, 20, 63), "┌" + testing::Repeated("─", 42) + "┐");
  EXPECT_EQ(Text(25, 20, 63), "└" + testing::Repeated("─", 42) + "┘");
  EXPECT_EQ(Text(3, 20, 63), "│          VELMORAX HELP" + std::string(19, ' ') + "│");
  EXPECT_EQ(Text(14, 22, 61), " F8:  Jump to Next Chapter Heading      ");
  EXPECT_EQ(Text(23, 22, 61), " thru   : Jump to Corresponding Bookmark");
  EXPECT_EQ(Text(24, 22, 61), " Alt-F10" + std::string(32, ' '));
  EXPECT_EQ(Shown().RowUtf8(1), page_.RowUtf8(1));
}

TEST_F(InfoBoxesTest, OneCharacterClosesTheBoxAndPutsBackScreenAndAttribute) {
  const std::function<void()> boxes[] = {[this] { ShowCaution(ui_); }, [this] { ShowHelp(ui_); }};
  for (const std::function<void()>& show : boxes) {
    terminal_.Type("q");
    show();
    EXPECT_EQ(console_.screen(), page_);
    EXPECT_EQ(console_.attr(), 0x2C);
    EXPECT_TRUE(console_.cursor_visible());
    EXPECT_EQ(console_.window(), TextWindow{});
    // The last frame was taken while the box waited: the cursor is hidden then and visible again
    // after closing.
    EXPECT_FALSE(terminal_.frames().back().cursor.visible);
  }
}

TEST_F(InfoBoxesTest, TheHelpBoxHandsOnAnExtendedKeyThatClosedIt) {
  // One key for each of the two calls below, in this order.
  terminal_.Press(scan::kDown).Type("n");
  EXPECT_EQ(ShowHelp(ui_), Extended(scan::kDown));
  EXPECT_EQ(console_.screen(), page_);
  EXPECT_EQ(ShowHelp(ui_), std::nullopt);  // a character closes it and is done
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

}  // namespace
}  // namespace velmorax
