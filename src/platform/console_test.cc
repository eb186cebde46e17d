/*
 * Drives a Console over a scripted terminal and checks the cells, attribute, cursor and number of
 * presents that result. Row takes absolute screen positions, while GotoXY, WhereX and WhereY count
 * from the window's corner.
 */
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
  // Declared before the console, which keeps a reference to it and reads its size when
  // constructed.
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
  // X replaces b after the backspace, and Y replaces a after the return. The line feed keeps
  // column 2, so Z lands there.
  console_.Write("ab\bX\rY\n\aZ");
  EXPECT_EQ(Row(1, 1, 3), "YX ");
  EXPECT_EQ(Row(2, 1, 3), " Z ");
  EXPECT_EQ(terminal_.bells(), 1);
}

TEST_F(ConsoleTest, InsertAndDeleteRowStayInTheWindow) {
  console_.SetWindow(1, 1, 3, 3);
  // Eight characters leave the ninth cell empty; filling it would scroll the window.
  console_.Write("aaabbbcc");
  console_.GotoXY(1, 2);
  // Pushes "bbb" down to row 3, and "cc" drops out of the window.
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
  // Window column 3 is screen column 7, so only columns 7 and 8 are cleared.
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
  // 9 mod 8 is 1, the background already set, so nothing changes.
  EXPECT_EQ(console_.attr(), 0x94);
  console_.SetBackground(2);
  EXPECT_EQ(console_.attr(), 0xA4);
  console_.RestoreStartupAttr();
  EXPECT_EQ(console_.attr(), 0x07);
}

TEST_F(ConsoleTest, CtrlBreakEndsTheProgram) {
  terminal_.Type("\x03");
  try {
    console_.ReadEvent();
    FAIL();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, kInterruptedExitCode);
  }
}

TEST_F(ConsoleTest, KeyWaitingSeesOnlyKeysTypedWhileBusy) {
  terminal_.Type("a").TypeWhileBusy("b");
  // The "a" does not count as waiting; "b" does once "a" has been read.
  EXPECT_FALSE(console_.KeyWaiting());
  console_.ReadEvent();
  EXPECT_TRUE(console_.KeyWaiting());
}

TEST_F(ConsoleTest, KeyWaitingPresentsOnlyEveryInterval) {
  int before = terminal_.presents();
  for (int i = 0; i < 100; ++i) {
    console_.KeyWaiting();
  }
  EXPECT_EQ(terminal_.presents(), before);
  // Goes to the terminal directly, because the console's own Delay would present and restart the
  // interval.
  terminal_.Delay(Console::kPresentIntervalMs);
  EXPECT_TRUE(console_.PresentDue());
  console_.KeyWaiting();
  EXPECT_EQ(terminal_.presents(), before + 1);
}

}  // namespace
}  // namespace velmorax
