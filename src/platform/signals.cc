/*
 * Sounds tones on the console: low, high, low confirms; one low refuses.
 */
#include "platform/signals.h"

namespace velmorax {

void ConfirmTones(Console& console) {
  console.Tone(200, 200);
  console.Tone(400, 200);
  console.Tone(200, 200);
}

void RefuseBeep(Console& console) { console.Tone(200, 200); }

}  // namespace velmorax
