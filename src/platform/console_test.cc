#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/program_exit.h"
#include "platform/scripted_terminal.h"

namespace velmorax {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  std::string Row(int row, int from, int to) const {
    return console_.screen().RowUtf8(row, from, to);
  }
  ScriptedTerminal terminal_;
  Console console_{terminal_};
};

TEST_F(ConsoleTest, InvalidWindowsAreIgnored) {
  console_.SetWindow(10, 5, 20, 7);
  const TextWindow kept = console_.window();
  for (TextWindow bad : {TextWindow{0, 1, 5, 5}, TextWindow{5, 1, 4, 5}, TextWindow{1, 6, 5, 5},
                         TextWindow{1, 1, 81, 5}, TextWindow{1, 1, 5, 26}}) {
    console_.SetWindow(bad);
    EXPECT_EQ(console_.window(), kept);
  }
  console_.GotoXY(3, 2);
  console_.GotoXY(12, 1);  // outside: ignored
  EXPECT_EQ(console_.WhereX(), 3);
  EXPECT_EQ(console_.WhereY(), 2);
}

TEST_F(ConsoleTest, WriteWrapsAndScrollsInsideTheWindow) {
  console_.SetWindow(10, 5, 14, 6);
  console_.SetAttr(0x1E);
  console_.Write("abcdefghij");  // fills both rows; the last cell scrolls the window
  EXPECT_EQ(Row(5, 10, 14), "fghij");
  EXPECT_EQ(Row(6, 10, 14), "     ");
  EXPECT_EQ(console_.WhereX(), 1);
  EXPECT_EQ(console_.WhereY(), 2);
  EXPECT_EQ(Row(5, 9, 9), " ");  // outside the window nothing changed
  EXPECT_EQ(console_.screen().at(10, 6).attr, 0x1E);
}

TEST_F(ConsoleTest, ControlCharacters) {
  console_.SetWindow(1, 1, 10, 3);
  console_.Write("ab\bX\rY\n\aZ");
  EXPECT_EQ(Row(1, 1, 3), "YX ");
  EXPECT_EQ(Row(2, 1, 3), " Z ");
  EXPECT_EQ(terminal_.bells(), 1);
}

TEST_F(ConsoleTest, InsertAndDeleteRowStayInTheWindow) {
  console_.SetWindow(1, 1, 3, 3);
  console_.Write("aaabbbcc");
  console_.GotoXY(1, 2);
  console_.InsertRow();
  EXPECT_EQ(Row(1, 1, 3), "aaa");
  EXPECT_EQ(Row(2, 1, 3), "   ");
  EXPECT_EQ(Row(3, 1, 3), "bbb");
  console_.GotoXY(1, 1);
  console_.DeleteRow();
  EXPECT_EQ(Row(1, 1, 3), "   ");
  EXPECT_EQ(Row(2, 1, 3), "bbb");
  EXPECT_EQ(Row(3, 1, 4), "    ");
}

TEST_F(ConsoleTest, ClearWindowAndToEndOfRow) {
  console_.Write(std::string(80, 'x'));
  console_.SetWindow(5, 1, 8, 1);
  console_.GotoXY(3, 1);
  console_.ClearToEndOfRow();
  EXPECT_EQ(Row(1, 4, 9), "xxx  x");
  console_.ClearWindow();
  EXPECT_EQ(Row(1, 4, 9), "x    x");
  EXPECT_EQ(console_.WhereX(), 1);
}

TEST_F(ConsoleTest, ColourSetters) {
  console_.SetAttr(0x17);
  console_.SetForeground(20);  // 20 mod 16 with blink
  EXPECT_EQ(console_.attr(), 0x94);
  console_.SetBackground(9);
  EXPECT_EQ(console_.attr(), 0x94);
  console_.SetBackground(2);
  EXPECT_EQ(console_.attr(), 0xA4);
  console_.RestoreStartupAttr();
  EXPECT_EQ(console_.attr(), 0x07);
}

TEST_F(ConsoleTest, KeysAreReadWholeAndOtherEventsPassByAKeyReader) {
  terminal_.Press(0x3B).Send(Event::Mouse({MouseEvent::Action::kWheelDown, 3, 4})).Type("x");
  terminal_.Send(Event::Resize());
  EXPECT_EQ(console_.ReadKey(), Extended(0x3B));
  EXPECT_EQ(console_.ReadKey(), Plain('x'));  // the mouse report was no key
  EXPECT_EQ(console_.ReadEvent(), Event::Resize());
}

TEST_F(ConsoleTest, LineInputTakesTypedUtf8WholeWhileTypingIsUtf8) {
  console_.set_typing_utf8(true);
  // é and 中 come whole; Backspace takes 中 (two columns) at once; Ctrl-D brings back "é".
  terminal_.TypeUtf8("Café\r").TypeUtf8("中\b").Type("a\r").TypeUtf8("x\x04\r");
  EXPECT_EQ(console_.ReadLine(), "Caf\xC3\xA9");
  EXPECT_EQ(console_.ReadLine(), "a");
  EXPECT_EQ(console_.ReadLine(), "x");
  console_.GotoXY(1, 20);
  terminal_.TypeUtf8("Café\r").Type("Caf\x04\r");
  EXPECT_EQ(console_.ReadLine(), "Caf\xC3\xA9");
  EXPECT_EQ(console_.ReadLine(), "Caf\xC3\xA9");
  EXPECT_EQ(console_.screen().RowUtf8(20).substr(0, 5), "Café");
}

// A typed C1 control (CSI, c2 9b) never reaches the terminal: in UTF-8 it shows as U+FFFD and is
// kept as typed, recalled too; code page 437 has no glyph for it and ignores it.
TEST_F(ConsoleTest, ATypedC1ControlShowsAsTheReplacementCharacter) {
  const std::string typed = std::string("a") + "\xc2\x9b" + "b";  // CSI between a and b
  const std::string shown = std::string("a") + "\xef\xbf\xbd" + "b";
  console_.set_typing_utf8(true);
  terminal_.TypeUtf8(typed + "\r").Type("\x04\x04\x04\r");
  for (const int row : {1, 2}) {  // typed, then recalled
    console_.GotoXY(1, row);
    EXPECT_EQ(console_.ReadLine(), typed);
    EXPECT_EQ(Row(row, 1, 3), shown);
  }
  console_.set_typing_utf8(false);
  terminal_.TypeUtf8(typed + "\r");
  console_.GotoXY(1, 3);
  EXPECT_EQ(console_.ReadLine(), "ab");
  EXPECT_EQ(Row(3, 1, 3), "ab ");
}

TEST_F(ConsoleTest, CtrlBreakEndsTheProgram) {
  terminal_.Type("\x03");
  try {
    console_.ReadKey();
    FAIL();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, kInterruptedExitCode);
  }
}

TEST_F(ConsoleTest, KeyWaitingSeesOnlyKeysTypedWhileBusy) {
  terminal_.Type("a").TypeWhileBusy("b");
  EXPECT_FALSE(console_.KeyWaiting());
  console_.ReadKey();
  EXPECT_TRUE(console_.KeyWaiting());
}

TEST_F(ConsoleTest, KeyWaitingPresentsOnlyEveryInterval) {
  int before = terminal_.presents();
  for (int i = 0; i < 100; ++i) {
    console_.KeyWaiting();
  }
  EXPECT_EQ(terminal_.presents(), before);
  terminal_.Delay(Console::kPresentIntervalMs);
  EXPECT_TRUE(console_.PresentDue());
  console_.KeyWaiting();
  EXPECT_EQ(terminal_.presents(), before + 1);
}

TEST_F(ConsoleTest, LineInputEditsAndRecalls) {
  // Backspace and Ctrl-S erase, Esc and Ctrl-A clear, function keys are ignored.
  terminal_.Type("abc\b\x13xy\x1bq\x01hello").Press(0x3B).Type("\r");
  EXPECT_EQ(console_.ReadLine(), "hello");
  // Ctrl-D brings back one character of the previous line, Ctrl-F the rest.
  terminal_.Type("\x04\x04\x06!\r");
  EXPECT_EQ(console_.ReadLine(), "hello!");
  terminal_.Type("ab\x06\r");
  EXPECT_EQ(console_.ReadLine(), "abllo!");
}

TEST_F(ConsoleTest, LineInputStopsAt126Characters) {
  terminal_.Type(std::string(130, 'k') + "\r");
  EXPECT_EQ(console_.ReadLine().size(), 126u);
}

TEST_F(ConsoleTest, EnterScrollsAOneRowWindow) {
  console_.SetWindow(5, 10, 30, 10);
  terminal_.Type("12\r");
  console_.ReadLine();
  EXPECT_EQ(Row(10, 5, 8), "    ");
}

}  // namespace
}  // namespace velmorax
