#pragma once

#include "ui/ui_kit.h"

namespace velmorax {

// The caution that the information is no medical advice, at column 20, row 3.
void ShowCaution(UiKit& ui);
// The viewer's keys, at column 20, row 2.
void ShowHelp(UiKit& ui);

// Both boxes close on one character: of an extended key only the 0 is read, and its scan code is
// what the next key read receives. The screen and the text attribute are put back.

}  // namespace velmorax
