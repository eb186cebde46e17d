#pragma once

#include <cstdint>

#include "platform/console.h"
#include "platform/short_string.h"

namespace velmorax {

// Edits text in place at the window-relative column and row until Enter, Esc, Up, Down or
// F1..F10, and returns that key. position counts the characters before the cursor.
DosKey LineEdit(Console& console, int column, int row, int& position, int max_length,
                ShortString<80>& text);

}  // namespace velmorax
