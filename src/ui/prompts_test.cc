/*
 * Checks the dialogue boxes by typing their keys in advance and looking at the screens they
 * showed. The fixture joins a scripted terminal, a console and a UI kit: a test queues keys, runs
 * a dialogue that reads them until it closes, then compares the answer, the console's state and
 * the frames recorded as keys were read. Keys have to be queued before the call, because a
 * dialogue runs to its end inside it. What one dialogue leaves unread goes to the next, and
 * several tests use that to see how much was taken.
 */
#include "ui/prompts.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/screen_text.h"
#include "ui/cursor.h"

namespace velmorax {
namespace {

class PromptsTest : public ::testing::Test {
 protected:
  // The page is drawn in 0x1E, but 0x2C is current when a test starts, and the window and cursor
  // are set away from the screen's corner. A dialogue that put back only the cells, or fell back
  // to the full screen, would therefore be noticed.
  PromptsTest() {
    console_.SetAttr(0x1E);
    console_.ClearWindow();
    console_.Write("page text under the boxes");
    console_.SetWindow(2, 3, 79, 24);
    console_.GotoXY(7, 5);
    console_.SetAttr(0x2C);
  }
  // What a frame of the script showed on a row, columns from..to.
  std::string Shown(std::size_t frame, int row, int from, int to) const {
    return terminal_.frames().at(frame).screen.RowUtf8(row, from, to);
  }

  // Members are built in the order declared, and the console needs the terminal as the kit needs
  // the console, so this order has to stay.
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  UiKit ui_{console_};
};

TEST_F(PromptsTest, ErrorBoxGeometryColoursBellAndCursor) {
  terminal_.Type("x");
  ReportError(ui_, "No matching files!");
  const Screen& shown = terminal_.frames().at(0).screen;
  // The text is 18 columns and the box asks for one more, 19: (76 - 19) / 2 = 28 columns stay free
  // on either side, which puts the frame at columns 29 and 52. The odd column left by the division
  // goes to the interior, 20 wide.
  EXPECT_EQ(Shown(0, 11, 29, 52), std::string(24, ' '));
  EXPECT_EQ(Shown(0, 12, 28, 53), " ╒" + testing::Repeated("═", 22) + "╕ ");
  EXPECT_EQ(Shown(0, 13, 28, 53), " │ No matching files!   │ ");
  EXPECT_EQ(Shown(0, 14, 28, 53), " ╘" + testing::Repeated("═", 22) + "╛ ");
  for (int row = 12; row <= 14; ++row) {
    EXPECT_EQ(shown.at(29, row).attr, 0x47);
    EXPECT_EQ(shown.at(52, row).attr, 0x47);
    EXPECT_EQ(shown.at(53, row).attr, 0x1E);  // the page beside the box
  }
  EXPECT_EQ(shown.at(31, 13).attr, 0x47);
  EXPECT_FALSE(terminal_.frames().at(0).cursor.visible);
  EXPECT_EQ(terminal_.bells(), 1);
  EXPECT_TRUE(console_.cursor_visible());
}

TEST_F(PromptsTest, BoxGeometry) {
  struct Case {
    int rows, width, height;
    TextWindow box;
  };
  // Widths are capped at 76 and heights at rows - 2, so 90 gives the same box as 76. Halves round
  // down: at 40 rows, height 1 leaves (38 - 1) / 2 = 18 rows above and below, so the box runs from
  // 19 to 22 with two rows inside.
  const Case cases[] = {
      {25, 19, 1, {29, 12, 52, 14}}, {25, 20, 1, {29, 12, 52, 14}}, {25, 1, 1, {38, 12, 43, 14}},
      {25, 76, 1, {1, 12, 80, 14}},  {25, 90, 1, {1, 12, 80, 14}},  {25, 10, 2, {34, 11, 47, 15}},
      {25, 10, 30, {34, 1, 47, 25}}, {40, 19, 1, {29, 19, 52, 22}}, {40, 19, 50, {29, 1, 52, 40}},
  };
  for (const Case& c : cases) {
    ScriptedTerminal terminal(c.rows);
    Console console(terminal);
    UiKit ui(console);
    console.SetAttr(0x05);
    SavedWindow box;
    OpenPromptBox(ui, c.width, c.height, box);
    EXPECT_EQ((TextWindow{box.x1, box.y1, box.x2, box.y2}), c.box) << c.width << "x" << c.height;
    EXPECT_EQ(console.window(),
              (TextWindow{c.box.left + 2, c.box.top + 1, c.box.right - 2, c.box.bottom - 1}));
    EXPECT_EQ(console.screen().at(c.box.left, c.box.top).ch, U'╒');
    EXPECT_EQ(console.screen().at(c.box.right, c.box.bottom).attr, 0x70);
    EXPECT_EQ(console.attr(), 0x70);
    ClosePromptBox(ui, box);
    EXPECT_EQ(console.attr(), 0x05);
  }
}

TEST_F(PromptsTest, EveryDialogueLeavesScreenWindowCursorAndAttributeAsTheyWere) {
  enum Cursor { kHidden, kShown, kUnchanged };
  struct Case {
    const char* name;
    std::function<void()> run;
    // The cursor state the dialogue must leave behind; kUnchanged means whatever it was before, so
    // each case runs once from hidden and once from shown.
    Cursor after;
  };
  ShortString<80> text("abc");
  std::int16_t integer = 0;
  std::uint32_t word = 0;
  const Case cases[] = {
      {"AskInteger", [&] { AskInteger(ui_, "Number", integer); }, kHidden},
      {"AskWord", [&] { AskWord(ui_, "Line", word); }, kHidden},
      {"AskText", [&] { AskText(ui_, "Text", text, 20); }, kHidden},
      {"EditText", [&] { EditText(ui_, "Title", text, 39); }, kHidden},
      {"AskKey", [&] { AskKey(ui_, "Sure"); }, kUnchanged},
      {"ShowNotice", [&] { ShowNotice(ui_, "Done"); }, kUnchanged},
      {"ReportError", [&] { ReportError(ui_, "Bad"); }, kShown},
  };
  // Taken once, before the loop, so that a small change left by one dialogue also fails the rounds
  // after it.
  const Screen screen = console_.screen();
  const TextWindow window = console_.window();
  const CursorState cursor = console_.cursor();
  for (const Case& c : cases) {
    for (bool visible_before : {false, true}) {
      SCOPED_TRACE(c.name);
      if (visible_before) {
        ShowCursor(console_);
      } else {
        HideCursor(console_);
      }
      // The 7 answers a one-key dialogue, while a line question takes it as text and needs the
      // Enter to end.
      terminal_.Type("7\r");
      c.run();
      if (terminal_.keys_left() > 0) {  // the one-key dialogues left the Enter
        AskKey(ui_, "Next");
      }
      EXPECT_EQ(console_.screen(), screen);
      EXPECT_EQ(console_.window(), window);
      EXPECT_EQ(console_.cursor().column, cursor.column);
      EXPECT_EQ(console_.cursor().row, cursor.row);
      EXPECT_EQ(console_.attr(), 0x2C);
      EXPECT_EQ(console_.cursor_visible(),
                c.after == kUnchanged ? visible_before : c.after == kShown);
    }
  }
}

TEST_F(PromptsTest, LineQuestionsShowTheCursorDuringInput) {
  terminal_.Type("5\r");
  std::int16_t value = 0;
  ShowCursor(console_);
  EXPECT_TRUE(AskInteger(ui_, "Line number", value));
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(terminal_.frames().at(0).cursor.visible);
  // The prompt's 11 columns and the ": " fill 31..43, so typing starts at column 44.
  EXPECT_EQ(Shown(0, 13, 31, 43), "Line number: ");
  EXPECT_EQ(terminal_.frames().at(0).cursor.column, 44);
  EXPECT_FALSE(console_.cursor_visible());
}

TEST_F(PromptsTest, AskIntegerAnswersTheLow16BitsOfA32BitNumber) {
  struct Case {
    std::string typed;
    bool ok;
    std::int16_t value;
  };
  // 40000 fits 32 bits and wraps to 40000 - 65536 = -25536; 3000000000 exceeds the 32-bit maximum
  // and does not convert. Esc empties the line without ending the question, so 12, Esc, -7 reads
  // as -7.
  const Case cases[] = {
      {"+5", true, 5},      {"40000", true, -25536},  {"-3", true, -3},
      {"65535", true, -1},  {"2147483647", true, -1}, {"3000000000", false, 0},
      {"12\x1b", false, 0}, {"12\x1b-7", true, -7},   {"$7fff", true, 32767},
  };
  for (const Case& c : cases) {
    terminal_.Type(c.typed + "\r");
    // Starts at a value no case expects, so a failed conversion has to write the 0 itself.
    std::int16_t value = 99;
    EXPECT_EQ(AskInteger(ui_, "Number", value), c.ok) << c.typed;
    EXPECT_EQ(value, c.value) << c.typed;
  }
}

TEST_F(PromptsTest, AskWordAnswersTheLow32BitsAsUnsigned) {
  struct Case {
    std::string typed;
    bool ok;
    std::uint32_t value;
  };
  // Leading blanks are accepted, trailing ones are not. 4294967296 is 2^32, whose low 32 bits are
  // 0: the value is the same as for a failure, and only the result tells them apart.
  const Case cases[] = {
      {" 12", true, 12},
      {"12 ", false, 0},
      {"abc", false, 0},
      {"", false, 0},
      {"$1F", true, 31},
      {"-1", true, 4294967295u},
      {"4294967296", true, 0},
      {"4294967295", true, 4294967295u},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    terminal_.Type(c.typed + "\r");
    std::uint32_t value = 99;
    EXPECT_EQ(AskWord(ui_, "Line", value), c.ok) << c.typed;
    EXPECT_EQ(value, c.value) << c.typed;
  }
}

TEST_F(PromptsTest, AskTextTakesMoreThanItsLengthButKeeps80) {
  const std::string typed(89, 'w');
  terminal_.Type(typed + "\r");
  ShortString<80> text;
  AskText(ui_, "Find", text, 10);  // text width 16: columns 31..50
  EXPECT_EQ(text, typed.substr(0, 80));
  EXPECT_EQ(Shown(0, 12, 30, 31), " ╒");
  // Before Enter the row has wrapped and scrolled: it shows the end of the typed text.
  const std::size_t last = terminal_.frames().size() - 1;
  // "Find: " and 89 letters make 95 characters, in rows of 16 five full ones and 15 letters on the
  // last.
  EXPECT_EQ(Shown(last, 13, 33, 48), std::string(15, 'w') + " ");
}

TEST_F(PromptsTest, EditTextEditsInPlaceAndReturnsTheTextOnAnyEndingKey) {
  for (std::uint8_t ending : {scan::F(5), scan::kUp}) {
    terminal_.Type("X").Press(ending);
    ShortString<80> text("abc");
    EditText(ui_, "Title", text, 39);  // text width 47: columns 15..66, field at column 24
    EXPECT_EQ(text, "Xabc");
    // Counted from the end because frames pile up over both rounds: the last one belongs to the
    // ending key, the one before it to the X, when the text was still unedited.
    const std::size_t frame = terminal_.frames().size() - 2;
    // The field begins at window column 5 + 3 = 8, which is screen column 24, and editing starts
    // at its first character, so the X lands before abc.
    EXPECT_EQ(Shown(frame, 13, 17, 27), "Title: abc ");
    EXPECT_EQ(terminal_.frames().at(frame).cursor.column, 24);
    EXPECT_TRUE(terminal_.frames().at(frame).cursor.visible);
    EXPECT_FALSE(console_.cursor_visible());
  }
}

TEST_F(PromptsTest, AskKeyReadsTheWholeKey) {
  terminal_.Press(scan::kF1).Type("y");
  HideCursor(console_);
  EXPECT_EQ(AskKey(ui_, "Exit without save? Y/N"), Extended(scan::kF1));
  EXPECT_FALSE(terminal_.frames().at(0).cursor.visible);
  EXPECT_EQ(AskKey(ui_, "Exit without save? Y/N"), Plain('y'));  // F1's scan code is not left
}

TEST_F(PromptsTest, OnlyYAnswersYes) {
  terminal_.Type("YynN\x1b\r");
  EXPECT_TRUE(AskYes(ui_, "Sure? Y/N"));
  EXPECT_TRUE(AskYes(ui_, "Sure? Y/N"));
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(AskYes(ui_, "Sure? Y/N"));
  }
}

TEST_F(PromptsTest, NoticeAndErrorDropTheWholeExtendedKey) {
  terminal_.Press(scan::kDown).Press(scan::kF1).Type("z");
  ShowNotice(ui_, "Saved");
  ReportError(ui_, "Text not found");
  EXPECT_EQ(AskKey(ui_, "Next"), Plain('z'));
}

TEST_F(PromptsTest, KeysAreReadWholeAndOtherEventsPassByAQuestion) {
  // The wheel event reaches the second question, which stays open until the x.
  terminal_.Press(0x3B).Send(Event::Mouse({MouseEvent::Action::kWheelDown, 3, 4})).Type("x");
  terminal_.Send(Event::Resize());
  EXPECT_EQ(AskKey(ui_, "Sure"), Extended(0x3B));
  EXPECT_EQ(AskKey(ui_, "Sure"), Plain('x'));  // the mouse report was no key
  // The resize is still queued: a question stops reading as soon as its key has closed it.
  EXPECT_EQ(console_.ReadEvent(), Event::Resize());
}

// For a UTF-8 document the prompts show their texts as characters, boxes measured in columns,
// and an answer is cut at 80 bytes on a character boundary.
TEST_F(PromptsTest, Utf8TextsShowAsCharactersAndAnswersKeepWholeCharacters) {
  console_.set_typing_utf8(true);
  terminal_.Type("n");
  EXPECT_FALSE(AskYes(ui_, "Delete keyword 中文 café?"));
  // Text width 24 + 3: the frame at columns 25 and 56.
  const Screen& asked = terminal_.frames().at(0).screen;
  EXPECT_EQ(asked.at(25, 13).ch, U'│');
  EXPECT_EQ(asked.at(56, 13).ch, U'│');
  // Each Chinese character takes two columns but three bytes. Measured in bytes the prompt would
  // count 28, and the frame would start at column 23.
  EXPECT_NE(asked.RowUtf8(13).find("│ Delete keyword 中文 café?:   │"), std::string::npos)
      << asked.RowUtf8(13);

  std::string typed;
  for (int i = 0; i < 41; ++i) {
    typed += "é";
  }
  terminal_.TypeUtf8(typed + "\r");
  ShortString<80> text;
  AskText(ui_, "Find", text, 20);
  // Each é is two bytes, so 41 of them are 82 and the answer keeps 40 whole letters.
  EXPECT_EQ(text, typed.substr(0, 80));

  terminal_.TypeUtf8("Ж\r");
  text = "中";
  EditText(ui_, "Title", text, 39);
  EXPECT_EQ(text, "Ж中");
}

}  // namespace
}  // namespace velmorax
