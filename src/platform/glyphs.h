#pragma once

#include <optional>

#include "platform/screen.h"

namespace velmorax {

// The code point that shows code-page-437 byte g; 00h shows as a blank.
char32_t UnicodeOfGlyph(Glyph g);

// The code-page-437 byte that shows code point c, if there is one (U+0020 and up; 00h never).
std::optional<Glyph> GlyphOfUnicode(char32_t c);

// For a terminal that cannot show Unicode: the VT100 line-drawing character (the letter terminfo's
// acsc names, 'q' for a horizontal line) that draws frame glyph g, or 0 for other glyphs.
char LineDrawingOfGlyph(Glyph g);

// For a terminal that cannot show Unicode: a close ASCII stand-in for g (g itself for ASCII).
char AsciiOfGlyph(Glyph g);

}  // namespace velmorax
