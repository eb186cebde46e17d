#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace velmorax {
namespace {

// Code-page-437 text goes into the cells as characters and comes back byte for byte; characters
// that have no code-page-437 glyph read back as '?'.
TEST(ScreenTest, Cp437TextComesBackAsItsBytes) {
  Screen screen(2, 8);
  WriteCells(screen, 1, 1, std::string("\xda\xc4\xbf\x11\x82 a", 7), 0x07, 8);
  EXPECT_EQ(screen.at(1, 1).ch, U'┌');
  EXPECT_EQ(screen.at(4, 1).ch, U'◄');
  EXPECT_EQ(screen.RowText(1), "\xda\xc4\xbf\x11\x82 a ");
  EXPECT_EQ(screen.RowUtf8(1), "┌─┐◄é a ");
  screen.Put(1, 2, {U'中'});
  screen.Put(2, 2, {kWideRightHalf});
  screen.Put(3, 2, {U'\u0416'});
  EXPECT_EQ(screen.RowText(2), "???     ");
  EXPECT_EQ(screen.RowUtf8(2), "中Ж     ");
  EXPECT_EQ(screen.RowUtf8(1, 2, 5), "─┐◄é");
  EXPECT_EQ(screen.RowUtf8(2, 2, 3), "Ж");  // the second half alone shows nothing
}

// Writing over either half of a wide character blanks the other, with its attribute.
TEST(ScreenTest, AWideCharacterNeverStaysCut) {
  for (int over : {1, 2}) {
    Screen screen(1, 4);
    screen.Put(1, 1, {U'中', 0x1F});
    screen.Put(2, 1, {kWideRightHalf, 0x1F});
    WriteCells(screen, over, 1, "x", 0x07, 4);
    EXPECT_EQ(screen.RowUtf8(1), over == 1 ? "x   " : " x  ") << over;
    EXPECT_EQ(screen.at(3 - over, 1), (Cell{U' ', 0x1F})) << over;
  }
}

}  // namespace
}  // namespace velmorax
