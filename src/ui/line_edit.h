#pragma once

#include <cstdint>

#include "platform/console.h"
#include "platform/short_string.h"

namespace velmorax {

// Edits text in place at the window-relative column and row until Enter, Esc, Up, Down or
// F1..F10. position counts the characters before the cursor; last_key is 13, 27 or the scan code.
void LineEdit(Console& console, int column, int row, int& position, int max_length,
              ShortString<80>& text, std::uint8_t& last_key);

}  // namespace velmorax
