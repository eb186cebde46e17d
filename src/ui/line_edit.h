#pragma once

#include <cstdint>

#include "platform/console.h"
#include "platform/short_string.h"

namespace velmorax {

// Edits text in place at the window-relative column and row until Enter, Esc, Up, Down or
// F1..F10, and returns that key. position counts the characters before the cursor. While typing
// is UTF-8 the text is UTF-8: the cursor steps over whole characters (a combining mark with the
// one before it) and a wide one takes two columns. The text takes at most max_length columns
// and max_length bytes, which is what a field of the annotation file keeps.
DosKey LineEdit(Console& console, int column, int row, int& position, int max_length,
                ShortString<80>& text);

}  // namespace velmorax
