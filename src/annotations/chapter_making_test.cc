/*
 * Holds the text rules for headings to tables of strings and expected answers, so that no document
 * or progress box is needed. Two tests cover numbered headings, the dots first and then the depth;
 * two cover headings in capitals, where the first expects one answer for both encodings and the
 * second an answer for each.
 */
#include "annotations/chapter_making.h"

#include <gtest/gtest.h>

#include <string>

namespace velmorax {
namespace {

TEST(HeadingTestsTest, CountSectionDots) {
  // "A.1" has no dots because the count ends at its first character, which is neither a digit nor
  // a dot.
  const std::pair<const char*, int> cases[] = {
      {"1. Intro", 1}, {"1.2 Heart", 1}, {"1.2.3 Liver", 2}, {"12 Intro", 0}, {"1.", 0},
      {"1..", 1},      {"", 0},          {"..x", 2},         {"1.2.3.", 2},   {"A.1", 0},
  };
  for (const auto& [text, dots] : cases) {
    EXPECT_EQ(CountSectionDots(text), dots) << text;
  }
}

TEST(HeadingTestsTest, NumberedHeadingDepth) {
  struct Case {
    const char* text;
    Numbering numbering;
    int depth;
  };
  using enum Numbering;
  // Numeric depth follows the dots, not the numbers: "1.1.1 Terms" has 2 dots and so the depth of
  // "1.1. Scope". "A." alone is a heading, "1." is not.
  const Case cases[] = {
      {"1. Introduction", kNumeric, 1},
      {"1.1. Scope", kNumeric, 2},
      {"1.1.1 Terms", kNumeric, 2},
      {"2 Methods", kNumeric, 0},
      {"1.", kNumeric, 0},
      {"A. Anatomy", kNumeric, 0},
      {"", kNumeric, 0},
      {"A. Anatomy", kAlphabetic, 1},
      {"B.1. Heart", kAlphabetic, 2},
      {"a. note", kAlphabetic, 0},
      {"A.", kAlphabetic, 1},
      {"A", kAlphabetic, 0},
      {"AB. x", kAlphabetic, 0},
      {"1. One", kAlphabetic, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberedHeadingDepth(c.text, c.numbering), c.depth) << c.text;
  }
}

TEST(HeadingTestsTest, IsUpperCaseHeading) {
  // "CHAPTER 1" fails on the blank before its 1. The literal with 8Eh is split because B to E are
  // hex digits and would join the escape.
  const std::pair<const char*, bool> cases[] = {
      {"HEART DISEASE", true},
      {"INDEX:", true},
      {"1. INTRODUCTION", true},
      {"NOTES:", true},
      {"HEARt", true},
      {"CHAPTER 1", false},
      {"ABC", false},
      {"ABCD", true},
      {"Heart", false},
      {"HEART disease", false},
      {"SECTION 2", false},
      {"1234", false},
      {"\x8E"
       "BCDE",
       true},
      {"", false},
      {" ", false},
  };
  // Text in ASCII is a heading or not alike in both encodings.
  for (const auto& [text, heading] : cases) {
    EXPECT_EQ(IsUpperCaseHeading(text, TextEncoding::kCp437), heading) << text;
    EXPECT_EQ(IsUpperCaseHeading(text, TextEncoding::kUtf8), heading) << text;
  }
}

TEST(HeadingTestsTest, AccentedCapitalsMakeHeadingsInUtf8) {
  struct Case {
    const char* text;
    bool in_utf8;
    bool in_cp437;
  };
  // Before the S of "ÉTÉS" code page 437 sees the bytes T, C3h and 89h, and only T is a capital.
  const Case cases[] = {
      {"ÉTAT DES LIEUX", true, true},  // in code page 437 the bytes of É are no letters
      {"État des lieux", false, false},
      {"ÉTAT DES LIeUX", false, false},
      {"RÉSUMÉ", true, false},  // the three before the last are "UMÉ" bytes in code page 437
      {"ÉTÉS", true, false},
      {"ΣΟΦΙΑ", true, false},
      {"ΣΟΦΙα", true, false},  // the last character is not examined
      {"ΣΟΦια", false, false},
      {"ÉTÉ", false, false},       // three characters, though five bytes
      {"中文标题", false, false},  // letters without case
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUpperCaseHeading(c.text, TextEncoding::kUtf8), c.in_utf8) << c.text;
    EXPECT_EQ(IsUpperCaseHeading(c.text, TextEncoding::kCp437), c.in_cp437) << c.text;
  }
}

}  // namespace
}  // namespace velmorax
