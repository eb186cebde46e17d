/*
 * Checks the glyph conversions in both directions, then the two fallbacks built on them. Known
 * pairs pin down the tables, and a full sweep over the bytes shows that the reverse lookup undoes
 * the forward one. The fallback tests start from bytes and pass them through UnicodeOfGlyph, so a
 * wrong table entry can fail them as well.
 */
#include "platform/glyphs.h"

#include <gtest/gtest.h>

namespace velmorax {
namespace {

TEST(GlyphsTest, KnownGlyphsShowAsTheirUnicode) {
  struct Case {
    Cp437Byte g;
    char32_t c;
  };
  const Case cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x11, U'◄'}, {0x1F, U'▼'}, {0x20, U' '}, {'A', U'A'},
      {'~', U'~'},  {0x7F, U'⌂'}, {0x80, U'Ç'}, {0xB3, U'│'}, {0xC4, U'─'}, {0xCD, U'═'},
      {0xD5, U'╒'}, {0xDA, U'┌'}, {0xDB, U'█'}, {0xE1, U'ß'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    // The int conversion prints the byte as a number; a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(UnicodeOfGlyph(c.g), c.c) << "byte " << int{c.g};
  }
}

TEST(GlyphsTest, EveryGlyphButTheBlankZeroComesBackFromItsUnicode) {
  for (int g = 1; g < 256; ++g) {
    // This also proves that no two bytes from 1 to 255 share a character, since the lookup could
    // return only one of them.
    EXPECT_EQ(GlyphOfUnicode(UnicodeOfGlyph(static_cast<Cp437Byte>(g))), g) << "byte " << g;
  }
  EXPECT_EQ(GlyphOfUnicode(U' '), 0x20);
}

TEST(GlyphsTest, CodePointsWithoutAGlyphHaveNone) {
  // Control codes and U+007F belong here because their bytes show other characters: 01h shows
  // U+263A, not U+0001.
  for (char32_t c : {U'\0', U'\x01', U'\n', U'\x7F', U'\u00C0', U'\u20AC', U'\u4E2D', U'😀'}) {
    EXPECT_EQ(GlyphOfUnicode(c), std::nullopt) << "U+" << std::hex << int(c);
  }
}

TEST(GlyphsTest, FramesFallBackToVt100LineDrawing) {
  EXPECT_EQ(LineDrawingOfGlyph(UnicodeOfGlyph(0xB3)), 'x');  // │
  EXPECT_EQ(LineDrawingOfGlyph(UnicodeOfGlyph(0xBA)), 'x');  // ║
  EXPECT_EQ(LineDrawingOfGlyph(UnicodeOfGlyph(0xC4)), 'q');  // ─
  EXPECT_EQ(LineDrawingOfGlyph(UnicodeOfGlyph(0xCD)), 'q');  // ═
  EXPECT_EQ(LineDrawingOfGlyph(UnicodeOfGlyph(0xD5)), 'l');  // ╒
  EXPECT_EQ(LineDrawingOfGlyph(UnicodeOfGlyph(0xB8)), 'k');  // ╕
  EXPECT_EQ(LineDrawingOfGlyph(UnicodeOfGlyph(0xD4)), 'm');  // ╘
  EXPECT_EQ(LineDrawingOfGlyph(UnicodeOfGlyph(0xBE)), 'j');  // ╛
  EXPECT_EQ(LineDrawingOfGlyph(UnicodeOfGlyph(0xC5)), 'n');  // ┼
  EXPECT_EQ(LineDrawingOfGlyph(UnicodeOfGlyph(0xDA)), 'l');  // ┌
  // B2h and DBh lie just outside the frame range at either end, and 'q' is a letter that must not
  // pass for the line it can draw.
  for (Cp437Byte g : {Cp437Byte{'q'}, Cp437Byte{0xB2}, Cp437Byte{0xDB}, Cp437Byte{0x11}}) {
    EXPECT_EQ(LineDrawingOfGlyph(UnicodeOfGlyph(g)), 0) << "byte " << int{g};
  }
}

TEST(GlyphsTest, AsciiStandInsArePrintableAndKeepAscii) {
  for (int g = 0; g < 256; ++g) {
    char a = AsciiOfGlyph(UnicodeOfGlyph(static_cast<Cp437Byte>(g)));
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "byte " << g;
    if (g >= 0x20 && g < 0x7F) {
      EXPECT_EQ(a, g);
    }
  }
  EXPECT_EQ(AsciiOfGlyph(UnicodeOfGlyph(0x00)), ' ');
  EXPECT_EQ(AsciiOfGlyph(UnicodeOfGlyph(0x11)), '<');  // the current-line marker
  EXPECT_EQ(AsciiOfGlyph(UnicodeOfGlyph(0x82)), 'e');  // é
  EXPECT_EQ(AsciiOfGlyph(UnicodeOfGlyph(0xB3)), '|');
  EXPECT_EQ(AsciiOfGlyph(UnicodeOfGlyph(0xC4)), '-');
  EXPECT_EQ(AsciiOfGlyph(UnicodeOfGlyph(0xCD)), '=');
  EXPECT_EQ(AsciiOfGlyph(UnicodeOfGlyph(0xDA)), '+');
  EXPECT_EQ(AsciiOfGlyph(UnicodeOfGlyph(0xFF)), ' ');
  // Characters that code page 437 has no glyph for.
  for (char32_t c : {U'\u00C0', U'\u4E2D', U'😀', U'\uFFFD'}) {
    EXPECT_EQ(AsciiOfGlyph(c), '?') << "U+" << std::hex << int(c);
  }
}

}  // namespace
}  // namespace velmorax
