#pragma once

#include <cstdint>
#include <optional>

namespace velmorax {

// A byte of code-page-437 text: what the program's own boxes and a document that is not UTF-8
// are written in.
using Cp437Byte = std::uint8_t;

// The code point that shows code-page-437 byte g; 00h shows as a blank.
char32_t UnicodeOfGlyph(Cp437Byte g);

// The code-page-437 byte that shows code point c, if there is one (U+0020 and up; 00h never).
std::optional<Cp437Byte> GlyphOfUnicode(char32_t c);

// For a terminal that cannot show Unicode: the VT100 line-drawing character (the letter terminfo's
// acsc names, 'q' for a horizontal line) that draws frame character c, or 0 for other characters.
char LineDrawingOfGlyph(char32_t c);

// For a terminal that cannot show Unicode: a close ASCII stand-in for c (c itself for ASCII, '?'
// for a character without a code-page-437 glyph).
char AsciiOfGlyph(char32_t c);

}  // namespace velmorax
