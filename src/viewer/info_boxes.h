#pragma once

#include <optional>

#include "platform/keys.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Both boxes close on any key and put the screen and the text attribute back.
// The caution that the information is no medical advice, at column 20, row 3.
void ShowCaution(UiKit& ui);
// The viewer's keys, at column 20, row 2. Returns an extended key that closed it, which the
// viewer then acts on (Down there closes the box and moves down); nothing for a character.
std::optional<DosKey> ShowHelp(UiKit& ui);

}  // namespace velmorax
