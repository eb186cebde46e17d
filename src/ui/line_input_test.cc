#include "ui/line_input.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"

namespace velmorax {
namespace {

class LineInputTest : public ::testing::Test {
 protected:
  // One line taken through the loop from where the cursor is.
  std::string ReadLine() {
    LineInput input(ui_);
    RunEvents(ui_, input);
    return input.line();
  }
  std::string Row(int row, int from, int to) const {
    return console_.screen().RowUtf8(row, from, to);
  }

  ScriptedTerminal terminal_;
  Console console_{terminal_};
  UiKit ui_{console_};
};

TEST_F(LineInputTest, TakesTypedUtf8WholeWhileTypingIsUtf8) {
  console_.set_typing_utf8(true);
  // é and 中 come whole; Backspace takes 中 (two columns) at once; Ctrl-D brings back "é".
  terminal_.TypeUtf8("Café\r").TypeUtf8("中\b").Type("a\r").TypeUtf8("x\x04\r");
  EXPECT_EQ(ReadLine(), "Caf\xC3\xA9");
  EXPECT_EQ(ReadLine(), "a");
  EXPECT_EQ(ReadLine(), "x");
  console_.GotoXY(1, 20);
  terminal_.TypeUtf8("Café\r").Type("Caf\x04\r");
  EXPECT_EQ(ReadLine(), "Caf\xC3\xA9");
  EXPECT_EQ(ReadLine(), "Caf\xC3\xA9");
  EXPECT_EQ(console_.screen().RowUtf8(20).substr(0, 5), "Café");
}

// A typed C1 control (CSI, c2 9b) never reaches the terminal: in UTF-8 it shows as U+FFFD and is
// kept as typed, recalled too; code page 437 has no glyph for it and ignores it.
TEST_F(LineInputTest, ATypedC1ControlShowsAsTheReplacementCharacter) {
  const std::string typed = std::string("a") + "\xc2\x9b" + "b";  // CSI between a and b
  const std::string shown = std::string("a") + "\xef\xbf\xbd" + "b";
  console_.set_typing_utf8(true);
  terminal_.TypeUtf8(typed + "\r").Type("\x04\x04\x04\r");
  for (const int row : {1, 2}) {  // typed, then recalled
    console_.GotoXY(1, row);
    EXPECT_EQ(ReadLine(), typed);
    EXPECT_EQ(Row(row, 1, 3), shown);
  }
  console_.set_typing_utf8(false);
  terminal_.TypeUtf8(typed + "\r");
  console_.GotoXY(1, 3);
  EXPECT_EQ(ReadLine(), "ab");
  EXPECT_EQ(Row(3, 1, 3), "ab ");
}

TEST_F(LineInputTest, EditsAndRecalls) {
  // Backspace and Ctrl-S erase, Esc and Ctrl-A clear, function keys and the mouse are ignored.
  terminal_.Type("abc\b\x13xy\x1bq\x01hello").Press(0x3B);
  terminal_.Send(Event::Mouse({MouseEvent::Action::kPress, 3, 1})).Type("\r");
  EXPECT_EQ(ReadLine(), "hello");
  // Ctrl-D brings back one character of the previous line, Ctrl-F the rest.
  terminal_.Type("\x04\x04\x06!\r");
  EXPECT_EQ(ReadLine(), "hello!");
  terminal_.Type("ab\x06\r");
  EXPECT_EQ(ReadLine(), "abllo!");
}

TEST_F(LineInputTest, StopsAt126Characters) {
  terminal_.Type(std::string(130, 'k') + "\r");
  EXPECT_EQ(ReadLine().size(), 126u);
}

TEST_F(LineInputTest, EnterScrollsAOneRowWindow) {
  console_.SetWindow(5, 10, 30, 10);
  terminal_.Type("12\r");
  ReadLine();
  EXPECT_EQ(Row(10, 5, 8), "    ");
}

// What it shows comes from the line it holds: drawn again from where it began.
TEST_F(LineInputTest, DrawsTheLineFromWhereItBegan) {
  console_.GotoXY(4, 6);
  LineInput input(ui_);
  terminal_.Type("ab\bcd\r");
  RunEvents(ui_, input);
  console_.GotoXY(4, 6);
  console_.Write("......");
  input.Draw(ui_);
  EXPECT_EQ(Row(6, 4, 9), "acd...");
}

}  // namespace
}  // namespace velmorax
