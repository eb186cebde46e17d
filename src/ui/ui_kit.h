#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/screen.h"

namespace velmorax {

// The attributes of every menu and box.
struct UiColors {
  Attr bar_color = 0x70;        // menu bar entries and the rest of row 1
  Attr box_color = 0x70;        // pull-downs, text boxes, pick lists, prompt boxes
  Attr message_color = 0x47;    // the error box
  Attr bar_title_color = 0x40;  // the title at the left of the menu bar
  Attr highlight_color = 0x1F;  // the highlighted entry of bar, pull-downs and pick lists
};

class Component;

// The UI kit's state over the console. One slot for the attribute that a menu selection, text
// box or prompt box found when it began; it is put back when it ends (boxes never interleave).
// What is open on the screen, bottom-up, is drawn again in that order whenever the screen must be.
struct UiKit {
  explicit UiKit(Console& c) : console(c) {}
  Console& console;
  UiColors colors;
  Attr saved_text_attr = Console::kStartupAttr;
  std::vector<Component*> open;
  // The line the standard line input took last, for Ctrl-D and Ctrl-F to bring back.
  std::string previous_line;
};

void SetUiColors(UiKit& ui, Attr bar, Attr box, Attr message, Attr bar_title, Attr highlight);

}  // namespace velmorax
