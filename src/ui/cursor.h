#pragma once

#include <cstdint>

#include "platform/console.h"

namespace velmorax {

void SetCursorShape(Console& console, std::uint8_t start, std::uint8_t end);
// Start line 63h: bit 5 switches the cursor off.
void HideCursor(Console& console);
// The underline on the two bottom scan lines.
void ShowCursor(Console& console);

}  // namespace velmorax
