/*
 * Switches the text cursor off and on through its start and end scan lines.
 */
#include "ui/cursor.h"

namespace velmorax {

void SetCursorShape(Console& console, std::uint8_t start, std::uint8_t end) {
  console.SetCursorShape(start, end);
}

void HideCursor(Console& console) { SetCursorShape(console, 0x63, 0x63); }

void ShowCursor(Console& console) { SetCursorShape(console, 6, 7); }

}  // namespace velmorax
