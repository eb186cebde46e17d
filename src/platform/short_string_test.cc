/*
 * Checks that ShortString cuts at its capacity, both when converting between sizes and when
 * editing.
 */
#include "platform/short_string.h"

#include <gtest/gtest.h>

#include <string>

namespace velmorax {
namespace {

TEST(ShortStringTest, LongerTextsAreCutToTheCapacity) {
  ShortString<40> title(std::string(50, 'x'));
  EXPECT_EQ(title.size(), 40u);
  ShortString<80> line = title;
  EXPECT_EQ(line.size(), 40u);
  ShortString<12> name = line;
  EXPECT_EQ(name.view(), std::string(12, 'x'));
}

TEST(ShortStringTest, EditsStayWithinTheCapacity) {
  ShortString<4> s("ab");
  s.append("cdef");
  EXPECT_EQ(s, "abcd");
  // s is full at 4 bytes, so both calls change nothing; insert drops the new character rather than
  // the last.
  s.push_back('z');
  s.insert(0, 'z');
  EXPECT_EQ(s, "abcd");
  s.erase(1);
  s.insert(0, '>');
  EXPECT_EQ(s, ">acd");
  s.erase(9);
  s.resize(2);
  EXPECT_EQ(s, ">a");
  s.resize(9, '.');
  EXPECT_EQ(s, ">a..");
}

}  // namespace
}  // namespace velmorax
