#pragma once

#include "platform/console.h"

namespace velmorax {

// 200, 400, 200 Hz for 200 ms each: a stop added, a bookmark set, duplicates removed.
void ConfirmTones(Console& console);
// 200 Hz for 200 ms: a refused setting.
void RefuseBeep(Console& console);

}  // namespace velmorax
